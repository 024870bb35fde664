// CDllQnFileAccess: reads a QN data file. Opening reads the header area and
// the unit and FIFO headers; the FIFO readers then read times, alarm words
// and values from the unit blocks on demand. A failed read fails only its
// call: the file stays open, so the intact FIFOs of a damaged file stay
// readable.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "readers/common/byte_source.h"
#include "readers/qn/qn_fifo.h"
#include "readers/qn/qn_header_area.h"
#include "readers/qn/qn_records.h"

namespace qm::readers::qn {

// One alarm occurrence of a channel (class interface).
struct QNDllAlarmData {
  std::int32_t channelId;
  std::int16_t level;      // 1 to 4
  std::int16_t alarmType;  // of the level's alarm setting
  std::int32_t onIndex;    // scan index, counted from the oldest scan
  std::int32_t offIndex;   // last scan index with the alarm on; -1 while it is on
};
static_assert(sizeof(QNDllAlarmData) == 16);

struct QnUnit {
  std::uint32_t blockSize;
  QNFileUnitHeaderR0100 header;
  std::vector<QnFifo> fifos;
};

class CDllQnFileAccess {
 public:
  CDllQnFileAccess() = default;
  CDllQnFileAccess(const CDllQnFileAccess&) = delete;
  CDllQnFileAccess& operator=(const CDllQnFileAccess&) = delete;
  CDllQnFileAccess(CDllQnFileAccess&&) = default;
  CDllQnFileAccess& operator=(CDllQnFileAccess&&) = default;

  // 0, or 1 (cannot open), 2 (short or damaged), 4 (magic), 13 (version), 14 (type).
  int openReadFileInfo(const std::string& path);
  // The same for an image held elsewhere (memory, tests).
  int openReadFileInfo(std::unique_ptr<ByteSource> source);
  void close();

  std::uint32_t GetQnFileVersion() const { return header_.fixed.version; }
  const QnHeaderArea& GetQnFileHeader() const { return header_; }
  const std::vector<QnUnit>& units() const { return units_; }
  // Fills `length` bytes: the comment (at most its stored length), then
  // zeros; no terminator is added.
  void GetQnFileComment(char* buffer, std::size_t length) const;

  // Table getters: 0; 3 when the table has no records; -1 for an index
  // outside it.
  int GetQnFileChannelInfo(int channel, QNFileChannelR0102& out) const;
  int GetQnFileConstants(std::vector<QNFileConstantR0100>& out) const;
  int GetQnFileTimers(std::vector<QNFileTimerR0100>& out) const;
  int GetQnFileMathChExpression(int index, QNFileMathR0100& out) const;
  int GetQnFileGroupName(int group, char (&name)[32]) const;
  int GetQnFileGroupChInfo(int group, int entry, QNFileDispChR0100& out) const;
  int GetQnFileGroupInfo(std::vector<QnGroup>& out) const;
  int GetQnFileMarkData(int index, QNFileMarkR0100& out) const;
  int GetQnFileRefFileNo(int index, std::int64_t& out) const;
  int GetQnFileUnitDataHeader(int unit, QNFileUnitHeaderR0100& out) const;
  int GetQnFileFifoHeader(int unit, int fifo, QNFileFifoHeaderR0102& out) const;

  // `count` scans from scan index `start` (0 = oldest) of the channel at
  // `position`, value slots of `valueSize` (4 or 6). 0; -1 for an unknown
  // unit or FIFO, a range beyond the scans, or a position naming no channel
  // when alarm words or values are asked for (nothing written); 2 when the
  // data is damaged or truncated.
  int GetQnFileFifoData(int unit, int fifo, int position, const ScanColumns& out, int count,
                        int valueSize, int start) const;
  int GetQnFileFifoDataByIndex(int unit, int fifo, int position, const ScanColumns& out,
                               int count, int valueSize, int start) const {
    return GetQnFileFifoData(unit, fifo, position, out, count, valueSize, start);
  }
  // Scan-wise FIFOs: the slots of buffers.size() consecutive channels from
  // `firstPosition`, for the oldest `count` scans. -1 for a channel-wise FIFO.
  int GetQnFileFifoData(int unit, int fifo, int firstPosition, int count,
                        std::span<const QNDllChReadBuffer> buffers) const;
  // Scan-wise FIFOs: every step-th physical slot, slot base + (start + i) x step.
  int GetQnCfFileFifoScanDataByIndex(int unit, int fifo, int position, const ScanColumns& out,
                                     int count, int valueSize, int start, int step,
                                     int base) const;
  // The PC times of the oldest `count` scans.
  int GetQnFileFifoPCTime(int unit, int fifo, std::int64_t* pcTimes, int count) const;
  // The PC time of scan n - 1 (0 when the FIFO records none).
  int GetQnFileFifoScanDataEndPCTime(int unit, int fifo, int n, std::int64_t& pcTime) const;
  // The last PC time of the FIFO with the most scans x u32 at 48 x interval; 0 when none.
  std::int64_t GetLastDataPCTime() const;
  std::uint32_t GetQNFileMaxFifoDataNum() const;

  // Alarm occurrences of the channel at `position`, appended to out[count..capacity).
  // `valueSize` is the slot size of a channel-wise FIFO. 0; 18 when an
  // occurrence did not fit; -1 for bad arguments; 2 when the data is damaged.
  int GetQnFileChAlarmData(int unit, int fifo, int position, std::int32_t channelId,
                           int valueSize, int levels, const QNFileAlarmR0100* settings,
                           QNDllAlarmData* out, int& count, int capacity) const;

  // Rounds start up and end down to the grid of the smallest sampling
  // interval of the file (at most 1000 ms).
  void GetRoundStartEndTime(QNTime& start, QNTime& end) const;

 private:
  const QnFifo* fifo(int unit, int fifo) const;
  int readUnitFifoHeaders();

  std::unique_ptr<ByteSource> source_;
  Endian order_ = Endian::Little;
  QnHeaderArea header_;
  std::vector<QnUnit> units_;
};

}  // namespace qm::readers::qn
