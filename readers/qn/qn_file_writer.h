// Writes a QN data file member by member in the order the reader expects: the
// header area, then for each unit its block size and header, and for each of
// its FIFOs the block size, header, times and channel columns. The caller
// supplies every size and record in host order; the writer only converts to
// big-endian when the header area asks for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "readers/qn/qn_records.h"

namespace qm::readers::qn {

class QnFileWriter {
 public:
  QnFileWriter() = default;
  ~QnFileWriter() { close(); }
  QnFileWriter(const QnFileWriter&) = delete;
  QnFileWriter& operator=(const QnFileWriter&) = delete;
  QnFileWriter(QnFileWriter&& other) noexcept;
  QnFileWriter& operator=(QnFileWriter&& other) noexcept;

  // Each member sets `error` to 0, or to the system's error code on failure.
  // Creates (or empties) the file. 0, or 1 when it cannot be created.
  int OpenForWrite(const std::string& path, std::int32_t& error);
  // The whole header area in host order; its byte-order byte decides the
  // order of the whole file. Converts a copy. 0, or 5 (write failed, or the
  // area's structure or header size does not match its length).
  int EditWriteQnFileHeader(std::span<const std::uint8_t> headerArea, std::int32_t& error);
  int EditWriteQnFileUnitDataSizeHeader(std::uint32_t blockSize, const QNFileUnitHeaderR0100& header,
                                        std::int32_t& error);
  int EditWriteQnFileFifoDataSizeHeader(std::uint32_t blockSize, const QNFileFifoHeaderR0102& header,
                                        std::int32_t& error);
  // The PC times, then the QNTimes, of `count` scans; either array may be null.
  int EditWriteQnFileFifoPCQNTimeData(std::size_t count, const std::int64_t* pcTimes,
                                      const QNTime* times, std::int32_t& error);
  // `count` value slots of `slotSize` bytes (4: two u16; 6: u16 and u32;
  // other sizes are written as they are).
  int EditWriteQnFileFifoChannelData(std::size_t count, int slotSize, const void* slots,
                                     std::int32_t& error);
  void close();

 private:
  int write(std::span<const std::uint8_t> bytes, std::int32_t& error);

  std::FILE* file_ = nullptr;
  bool bigEndian_ = false;
};

}  // namespace qm::readers::qn
