/*
 * Writes a QN file in order: OpenForWrite, then EditWriteQnFileHeader, then the unit and FIFO
 * block heads and their data. Each member converts a copy of the caller's bytes to the file's byte
 * order and appends it through write(). Each write is flushed at once. The byte order is the
 * shared state: it is taken from the byte-order byte of the header area when that header is
 * accepted, and reset to little-endian by close() and OpenForWrite. Blocks written before the
 * header therefore go out in host order. Failures return QN_STATUS_WRITE_ERROR, with an errno
 * value in `error`.
 */
#include "readers/qn/qn_file_writer.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_field_maps.h"
#include "readers/qn/qn_header_area.h"

namespace qm::readers::qn {
namespace {

constexpr std::size_t kHeaderSizeAt = offsetof(QnFixedHeader, headerSize);
constexpr std::size_t kByteOrderAt = offsetof(QnFixedHeader, byteOrder);

template <typename Record>
std::vector<std::uint8_t> bytesOf(const Record& record) {
  std::vector<std::uint8_t> bytes(sizeof(Record));
  std::memcpy(bytes.data(), &record, sizeof(Record));
  return bytes;
}

// A block size word and its header, converted in a copy.
template <typename Header>
std::vector<std::uint8_t> blockHead(std::uint32_t blockSize, const Header& header, bool bigEndian,
                                    std::span<const Field> fields) {
  // This mirrors readBlockHead: the size word is swapped as one field, then the header field by
  // field from its field map.
  std::vector<std::uint8_t> bytes(kBlockSizeWord + sizeof(Header));
  std::memcpy(bytes.data(), &blockSize, kBlockSizeWord);
  std::memcpy(bytes.data() + kBlockSizeWord, &header, sizeof(Header));
  if (bigEndian) {
    swapField(bytes.data(), kBlockSizeWord);
    swapFields(std::span(bytes).subspan(kBlockSizeWord), fields);
  }
  return bytes;
}

}  // namespace

QnFileWriter::QnFileWriter(QnFileWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), bigEndian_(other.bigEndian_) {}

QnFileWriter& QnFileWriter::operator=(QnFileWriter&& other) noexcept {
  if (this != &other) {
    // This object's own file is closed before it takes over the other one.
    close();
    file_ = std::exchange(other.file_, nullptr);
    bigEndian_ = other.bigEndian_;
  }
  return *this;
}

int QnFileWriter::OpenForWrite(const std::string& path, std::int32_t& error) {
  error = 0;
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    // errno is captured at once, before any other call can change it.
    error = errno;
    return QN_STATUS_CANNOT_OPEN;
  }
  return QN_STATUS_OK;
}

void QnFileWriter::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  bigEndian_ = false;
}

// Flushed at once, so a full disk fails the member that wrote, not a later close.
int QnFileWriter::write(std::span<const std::uint8_t> bytes, std::int32_t& error) {
  if (!file_) {
    error = EBADF;
    return QN_STATUS_WRITE_ERROR;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
    error = errno;
    return QN_STATUS_WRITE_ERROR;
  }
  return QN_STATUS_OK;
}

int QnFileWriter::EditWriteQnFileHeader(std::span<const std::uint8_t> headerArea, std::int32_t& error) {
  error = 0;
  std::uint32_t headerSize = 0;
  // The buffer must hold the fixed header before headerSize is read at its offset.
  if (headerArea.size() < sizeof(QnFixedHeader)) {
    error = EINVAL;
    return QN_STATUS_WRITE_ERROR;
  }
  // headerSize is read in host order, from the bytes as passed, before any conversion.
  std::memcpy(&headerSize, headerArea.data() + kHeaderSizeAt, sizeof(headerSize));
  std::vector<std::uint8_t> area(headerArea.begin(), headerArea.end());
  // A zero byte-order byte means big-endian, the same rule the reader uses.
  const bool bigEndian = area[kByteOrderAt] == 0;
  // The header size may not claim bytes the caller did not pass, and the
  // tables must lie inside the bytes it names: a shorter size would cut them
  // and make a file no reader opens.
  if (headerSize > area.size() ||
      !walkHeaderArea(std::span(area).first(headerSize), bigEndian ? Conversion::HostToBig : Conversion::None)) {
    error = EINVAL;
    return QN_STATUS_WRITE_ERROR;
  }
  // The byte order is set only for an accepted header, so a rejected header leaves the previous
  // order in place.
  bigEndian_ = bigEndian;
  // Only headerSize bytes are written; any passed bytes beyond them are dropped.
  return write(std::span(area).first(headerSize), error);
}

int QnFileWriter::EditWriteQnFileUnitDataSizeHeader(std::uint32_t blockSize,
                                                    const QNFileUnitHeaderR0100& header,
                                                    std::int32_t& error) {
  error = 0;
  return write(blockHead(blockSize, header, bigEndian_, kUnitHeaderFields), error);
}

int QnFileWriter::EditWriteQnFileFifoDataSizeHeader(std::uint32_t blockSize,
                                                    const QNFileFifoHeaderR0102& header,
                                                    std::int32_t& error) {
  error = 0;
  return write(blockHead(blockSize, header, bigEndian_, kFifoHeaderFields), error);
}

int QnFileWriter::EditWriteQnFileFifoPCQNTimeData(std::size_t count, const std::int64_t* pcTimes,
                                                  const QNTime* times, std::int32_t& error) {
  error = 0;
  int status = QN_STATUS_OK;
  if (pcTimes) {
    std::vector<std::uint8_t> bytes(count * kTimeSize);
    std::memcpy(bytes.data(), pcTimes, bytes.size());
    if (bigEndian_) {
      // Each PC time is swapped as one 8-byte field.
      for (std::size_t i = 0; i < count; ++i) swapField(bytes.data() + i * kTimeSize, kTimeSize);
    }
    status = write(bytes, error);
  }
  // The times are written even after failed PC times, as the reader's
  // offsets count both columns.
  if (times) {
    std::vector<std::uint8_t> bytes(count * kTimeSize);
    std::memcpy(bytes.data(), times, bytes.size());
    if (bigEndian_) {
      // Each QNTime is swapped as two 4-byte halves, giving 2 × count fields.
      for (std::size_t i = 0; i < 2 * count; ++i) swapField(bytes.data() + i * 4, 4);
    }
    std::int32_t timesError = 0;
    // The first failure's error is kept. A times error is reported only when the PC times were
    // written.
    if (write(bytes, timesError) != QN_STATUS_OK && status == QN_STATUS_OK) {
      status = QN_STATUS_WRITE_ERROR;
      error = timesError;
    }
  }
  return status;
}

int QnFileWriter::EditWriteQnFileFifoChannelData(std::size_t count, int slotSize, const void* slots,
                                                 std::int32_t& error) {
  error = 0;
  // A negative slot size, or data with no pointer, is rejected. With count 0 a null pointer is
  // accepted, because no copy is made.
  if (slotSize < 0 || (count > 0 && !slots)) {
    error = EINVAL;
    return QN_STATUS_WRITE_ERROR;
  }
  const auto size = static_cast<std::size_t>(slotSize);
  std::vector<std::uint8_t> bytes(count * size);
  if (!bytes.empty()) std::memcpy(bytes.data(), slots, bytes.size());
  // Only the two known slot sizes are converted: the alarm word and then the value, each as one
  // field. Any other size is written as given.
  if (bigEndian_ && (slotSize == kShortSlotSize || slotSize == kFloatSlotSize)) {
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t* slot = bytes.data() + i * size;
      swapField(slot, kAlarmWordSize);
      swapField(slot + kAlarmWordSize, size - kAlarmWordSize);
    }
  }
  return write(bytes, error);
}

}  // namespace qm::readers::qn
