// One FIFO block of a QN file: where its data area lies, how its scans are
// laid out (a ring of scan slots, or one column per channel) and the bounded
// reads of times, alarm words and values from it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "readers/common/byte_order.h"
#include "readers/common/byte_source.h"
#include "readers/qn/qn_records.h"

namespace qm::readers::qn {

// A channel of the FIFO: its position number and where its value slot
// starts among the scan's value slots.
struct QnChannelSlot {
  std::uint32_t position;
  std::uint64_t offset;
};

// Outputs of a FIFO read, one entry per scan; each may be null.
struct ScanColumns {
  std::int64_t* pcTimes = nullptr;
  std::int32_t* seconds = nullptr;
  std::int32_t* milliseconds = nullptr;
  std::uint16_t* alarmWords = nullptr;
  void* values = nullptr;  // std::int16_t[] for short slots, std::int32_t[] for float slots
};

// One channel of a multi-channel read (class interface).
struct QNDllChReadBuffer {
  int valueSize;               // kShortSlotSize or kFloatSlotSize
  std::uint16_t* alarmWords;   // may be null
  void* values;                // may be null; as in ScanColumns
};

class QnFifo {
 public:
  // `channels` are the FIFO's channels; `dataOffset` the file offset of its data area.
  QnFifo(std::uint32_t blockSize, const QNFileFifoHeaderR0102& header, std::uint64_t dataOffset,
         std::vector<QnChannelSlot> channels);

  const QNFileFifoHeaderR0102& header() const { return header_; }
  // Last scan number - first scan number + 1 (low 32 bits); 0 when either is -1.
  std::uint32_t scanCount() const;
  bool scanWise() const { return (header_.flags & kFifoScanWise) != 0; }
  bool hasPcTimes() const { return (header_.flags & kFifoPcTimes) != 0; }
  bool hasQnTimes() const { return (header_.flags & kFifoQnTimes) != 0; }
  // The channel with this position number, or nullptr.
  const QnChannelSlot* channel(std::uint32_t position) const;
  // The channels from the one with `position` on, in position order.
  std::span<const QnChannelSlot> channelsFrom(std::uint32_t position) const;

  // Scans [start, start + count), counted from the oldest. The caller has
  // checked the range against scanCount(). `channel` may be null when no
  // alarm word or value is asked for. 0, or 2 when the data area is damaged
  // or truncated (the scans before the damage are delivered).
  int readScans(const ByteSource& source, Endian order, const QnChannelSlot* channel,
                int slotSize, std::uint64_t start, std::uint64_t count,
                const ScanColumns& out) const;

  // Scan-wise only: `count` scans from the physical slots base + (start + i) x step.
  // -1 when a slot lies beyond the ring.
  int readSlots(const ByteSource& source, Endian order, const QnChannelSlot& channel,
                int slotSize, std::uint64_t base, std::uint64_t start, std::uint64_t step,
                std::uint64_t count, const ScanColumns& out) const;

  // Scan-wise only: the value slots of consecutive channels, from `first`,
  // for the oldest `count` scans.
  int readChannels(const ByteSource& source, Endian order, const QnChannelSlot& first,
                   std::uint64_t count, std::span<const QNDllChReadBuffer> buffers) const;

 private:
  std::uint64_t timesPerScan() const;
  std::uint64_t ringSlots() const;
  bool ringIntact() const;
  std::uint64_t dataEnd(const ByteSource& source) const;
  template <typename Decode>
  int forEachScan(const ByteSource& source, std::uint64_t start, std::uint64_t count,
                  Decode decode) const;
  int readColumns(const ByteSource& source, Endian order, const QnChannelSlot* channel,
                  int slotSize, std::uint64_t start, std::uint64_t count,
                  const ScanColumns& out) const;

  QNFileFifoHeaderR0102 header_;
  std::uint64_t dataOffset_;
  std::uint64_t dataSize_;
  std::vector<QnChannelSlot> channels_;  // sorted by position
};

}  // namespace qm::readers::qn
