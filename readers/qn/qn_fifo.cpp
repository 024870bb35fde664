/*
 * Reads the scans of one FIFO data area stored in one of two layouts. The scan-wise layout is a
 * ring of fixed-size scans, each with an optional PC time, an optional QN time, then every
 * channel's slot. The channel-wise layout instead stores whole columns: all PC times, all QN
 * times, then one slot column per channel. readWhole and readRecords fetch whole records in
 * roughly 64 KiB chunks and pass each one to a decode callback. The put helpers in those callbacks
 * scatter fields into the caller's ScanColumns arrays. forEachScan maps oldest-first scan indices
 * onto ring slots. The constructor sorts channel slots by position so channel() can binary-search.
 */
#include "readers/qn/qn_fifo.h"

#include <algorithm>

#include "readers/qn/include/DllQNFileAccess.h"

namespace qm::readers::qn {
namespace {

// Reads go through a buffer of about this size, whatever the request's length.
constexpr std::uint64_t kChunkBytes = 64 * 1024;
// A first or last scan number of -1 marks a FIFO that holds no scans.
constexpr std::int64_t kNoScanNumber = -1;

// Reads up to `n` records of `size` bytes at `offset`, as many as lie whole
// before `end`; how many were read.
std::uint64_t readWhole(const ByteSource& source, std::uint64_t end, std::uint64_t offset,
                        std::uint64_t size, std::uint64_t n, std::uint8_t* out) {
  if (offset >= end) return 0;
  // Only whole records count. With 100 bytes left before `end`, size 32 and n = 5, fit is 3. A
  // failed read reports 0.
  const std::uint64_t fit = std::min(n, (end - offset) / size);
  if (fit == 0) return 0;
  return source.read(offset, {out, static_cast<std::size_t>(fit * size)}) ? fit : 0;
}

// `count` consecutive records of `size` bytes from `offset`, each handed to
// `decode` with its index; 2 when one lies past `end`.
template <typename Decode>
int readRecords(const ByteSource& source, std::uint64_t end, std::uint64_t offset,
                std::uint64_t size, std::uint64_t count, Decode decode) {
  // With size 40 each chunk holds 1638 records. A record larger than 64 KiB is read one at a time.
  const std::uint64_t chunk = std::max<std::uint64_t>(1, kChunkBytes / size);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, chunk) * size));
  for (std::uint64_t done = 0; done < count;) {
    const std::uint64_t run = std::min(count - done, chunk);
    const std::uint64_t got = readWhole(source, end, offset + done * size, size, run, buffer.data());
    for (std::uint64_t k = 0; k < got; ++k) decode(buffer.data() + k * size, done + k);
    // Records decoded before a short read stay in the caller's arrays, so a failure can leave
    // partial output.
    if (got < run) return QN_STATUS_READ_ERROR;
    done += run;
  }
  return QN_STATUS_OK;
}

void putPcTime(const std::uint8_t* p, std::uint64_t i, Endian order, const ScanColumns& out) {
  // The stored 8 bytes are loaded unsigned, then reinterpreted as signed.
  if (out.pcTimes) out.pcTimes[i] = static_cast<std::int64_t>(loadUnsigned<std::uint64_t>(p, order));
}

void putQnTime(const std::uint8_t* p, std::uint64_t i, Endian order, const ScanColumns& out) {
  if (out.seconds) out.seconds[i] = static_cast<std::int32_t>(loadUnsigned<std::uint32_t>(p, order));
  if (out.milliseconds) {
    // A QN time is seconds in its first 4 bytes and milliseconds in the next 4.
    out.milliseconds[i] = static_cast<std::int32_t>(loadUnsigned<std::uint32_t>(p + 4, order));
  }
}

void putSlot(const std::uint8_t* slot, std::uint64_t i, Endian order, int slotSize,
             std::uint16_t* alarmWords, void* values) {
  if (alarmWords) alarmWords[i] = loadUnsigned<std::uint16_t>(slot, order);
  if (!values) return;
  const std::uint8_t* value = slot + kAlarmWordSize;
  if (slotSize == kShortSlotSize) {
    // The value follows the alarm word. A short slot yields a 16-bit integer; any other size
    // yields the 4 value bytes as a 32-bit integer.
    static_cast<std::int16_t*>(values)[i] = static_cast<std::int16_t>(loadUnsigned<std::uint16_t>(value, order));
  } else {
    static_cast<std::int32_t*>(values)[i] = static_cast<std::int32_t>(loadUnsigned<std::uint32_t>(value, order));
  }
}

bool wantsSlot(const ScanColumns& out) { return out.alarmWords || out.values; }

// Bytes of a slot that a read takes: the alarm word alone, or the whole slot.
std::uint64_t slotBytesRead(const ScanColumns& out, int slotSize) {
  return out.values ? static_cast<std::uint64_t>(slotSize) : kAlarmWordSize;
}

}  // namespace

// The data area is the block minus its size word and the FIFO header.
QnFifo::QnFifo(std::uint32_t blockSize, const QNFileFifoHeaderR0102& header,
               std::uint64_t dataOffset, std::vector<QnChannelSlot> channels)
    : header_(header),
      dataOffset_(dataOffset),
      dataSize_(blockSize - kBlockSizeWord - header.headerLength),
      channels_(std::move(channels)) {
  // stable_sort keeps slots with equal positions in their given order, so channel() returns the
  // first of them.
  std::stable_sort(channels_.begin(), channels_.end(),
                   [](const QnChannelSlot& a, const QnChannelSlot& b) { return a.position < b.position; });
}

std::uint32_t QnFifo::scanCount() const {
  if (header_.firstScanNumber == kNoScanNumber || header_.lastScanNumber == kNoScanNumber) return 0;
  // For example, first 10 and last 14 give 5 scans. The result is truncated to 32 bits.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(header_.lastScanNumber) -
                                    static_cast<std::uint64_t>(header_.firstScanNumber) + 1);
}

const QnChannelSlot* QnFifo::channel(std::uint32_t position) const {
  const auto it = std::lower_bound(channels_.begin(), channels_.end(), position,
                                   [](const QnChannelSlot& c, std::uint32_t p) { return c.position < p; });
  return it != channels_.end() && it->position == position ? &*it : nullptr;
}

std::span<const QnChannelSlot> QnFifo::channelsFrom(std::uint32_t position) const {
  const QnChannelSlot* first = channel(position);
  if (!first) return {};
  // The span runs from that channel to the end, in position order.
  return std::span(channels_).subspan(static_cast<std::size_t>(first - channels_.data()));
}

std::uint64_t QnFifo::timesPerScan() const {
  return (hasPcTimes() ? kTimeSize : 0) + (hasQnTimes() ? kTimeSize : 0);
}

std::uint64_t QnFifo::ringSlots() const {
  // A scan size of 0 gives 0 slots, which makes ringIntact false.
  return header_.scanSize == 0 ? 0 : dataSize_ / header_.scanSize;
}

// A ring whose slots cannot hold its scans, or whose oldest slot lies outside
// it, is damage: its reads fail, the other FIFOs stay readable.
bool QnFifo::ringIntact() const {
  const std::uint64_t slots = ringSlots();
  return slots > 0 && header_.ringStart < slots && scanCount() <= slots &&
         timesPerScan() <= header_.scanSize;
}

std::uint64_t QnFifo::dataEnd(const ByteSource& source) const {
  return std::min(dataOffset_ + dataSize_, source.size());
}

template <typename Decode>
int QnFifo::forEachScan(const ByteSource& source, std::uint64_t start, std::uint64_t count,
                        Decode decode) const {
  if (count == 0) return QN_STATUS_OK;
  const std::uint64_t size = header_.scanSize;
  // No scan is longer than the file; this also bounds the read buffer.
  if (!ringIntact() || size > source.size()) return QN_STATUS_READ_ERROR;
  const std::uint64_t slots = ringSlots();
  const std::uint64_t end = dataEnd(source);
  for (std::uint64_t done = 0; done < count;) {
    // Scan i of the oldest-first order sits in slot (ring start + i) mod slots.
    const std::uint64_t slot = (header_.ringStart + start + done) % slots;
    const std::uint64_t run = std::min(count - done, slots - slot);
    const int status = readRecords(source, end, dataOffset_ + slot * size, size, run,
                                   [&](const std::uint8_t* scan, std::uint64_t k) { decode(scan, done + k); });
    if (status != QN_STATUS_OK) return status;
    done += run;
  }
  return QN_STATUS_OK;
}

int QnFifo::readScans(const ByteSource& source, Endian order, const QnChannelSlot* channel,
                      int slotSize, std::uint64_t start, std::uint64_t count,
                      const ScanColumns& out) const {
  const bool slot = wantsSlot(out);
  // Alarm words and values need a channel; times alone can be read with a null channel.
  if (slot && !channel) return QN_STATUS_BAD_ARGUMENT;
  if (!scanWise()) return readColumns(source, order, channel, slotSize, start, count, out);

  const std::uint64_t qnAt = hasPcTimes() ? kTimeSize : 0;
  const std::uint64_t slotAt = timesPerScan() + (channel ? channel->offset : 0);
  // The requested slot bytes must lie inside one scan.
  if (slot && slotAt + slotBytesRead(out, slotSize) > header_.scanSize) return QN_STATUS_READ_ERROR;
  const bool pc = hasPcTimes();
  const bool qn = hasQnTimes();
  return forEachScan(source, start, count, [&](const std::uint8_t* scan, std::uint64_t i) {
    if (pc) putPcTime(scan, i, order, out);
    if (qn) putQnTime(scan + qnAt, i, order, out);
    if (slot) putSlot(scan + slotAt, i, order, slotSize, out.alarmWords, out.values);
  });
}

// Channel-wise: the PC times of all scans, then their QNTimes, then one
// column of value slots per channel in position order.
int QnFifo::readColumns(const ByteSource& source, Endian order, const QnChannelSlot* channel,
                        int slotSize, std::uint64_t start, std::uint64_t count,
                        const ScanColumns& out) const {
  // Columns are sized by the scan count, not by the ring.
  const std::uint64_t n = scanCount();
  const std::uint64_t end = dataEnd(source);
  std::uint64_t at = dataOffset_;
  if (hasPcTimes()) {
    if (out.pcTimes) {
      const int status = readRecords(source, end, at + start * kTimeSize, kTimeSize, count,
                                     [&](const std::uint8_t* p, std::uint64_t i) { putPcTime(p, i, order, out); });
      if (status != QN_STATUS_OK) return status;
    }
    // The whole PC time column is skipped even when it was not read.
    at += n * kTimeSize;
  }
  if (hasQnTimes()) {
    if (out.seconds || out.milliseconds) {
      const int status = readRecords(source, end, at + start * kTimeSize, kTimeSize, count,
                                     [&](const std::uint8_t* p, std::uint64_t i) { putQnTime(p, i, order, out); });
      if (status != QN_STATUS_OK) return status;
    }
    at += n * kTimeSize;
  }
  // Returning here means `channel` is dereferenced below only when slot data is wanted, and
  // readScans has already rejected that case without a channel.
  if (!wantsSlot(out)) return QN_STATUS_OK;
  // Earlier channels each hold a full column of n slots, so a channel at offset o starts o × n
  // bytes into the slot area.
  at += n * channel->offset;
  const auto size = static_cast<std::uint64_t>(slotSize);
  return readRecords(source, end, at + start * size, size, count,
                     [&](const std::uint8_t* p, std::uint64_t i) {
                       putSlot(p, i, order, slotSize, out.alarmWords, out.values);
                     });
}

int QnFifo::readSlots(const ByteSource& source, Endian order, const QnChannelSlot& channel,
                      int slotSize, std::uint64_t base, std::uint64_t start, std::uint64_t step,
                      std::uint64_t count, const ScanColumns& out) const {
  if (!scanWise()) return QN_STATUS_BAD_ARGUMENT;
  if (count == 0) return QN_STATUS_OK;
  if (!ringIntact() || header_.scanSize > source.size()) return QN_STATUS_READ_ERROR;
  // Reads physical slots directly, ignoring the ring start. For example, base 2, start 1, step 3
  // and count 2 read slots 5 and 8, and the last slot index must be below ringSlots.
  if (base + (start + count - 1) * step >= ringSlots()) return QN_STATUS_BAD_ARGUMENT;
  const std::uint64_t qnAt = hasPcTimes() ? kTimeSize : 0;
  const std::uint64_t slotAt = timesPerScan() + channel.offset;
  const bool slot = wantsSlot(out);
  if (slot && slotAt + slotBytesRead(out, slotSize) > header_.scanSize) return QN_STATUS_READ_ERROR;
  const std::uint64_t size = header_.scanSize;
  for (std::uint64_t j = 0; j < count; ++j) {
    // Output element j receives the scan at slot base + (start + j) × step.
    const std::uint64_t offset = dataOffset_ + (base + (start + j) * step) * size;
    const int status = readRecords(source, dataEnd(source), offset, size, 1,
                                   [&](const std::uint8_t* scan, std::uint64_t) {
                                     if (hasPcTimes()) putPcTime(scan, j, order, out);
                                     if (hasQnTimes()) putQnTime(scan + qnAt, j, order, out);
                                     if (slot) putSlot(scan + slotAt, j, order, slotSize, out.alarmWords, out.values);
                                   });
    if (status != QN_STATUS_OK) return status;
  }
  return QN_STATUS_OK;
}

int QnFifo::readChannels(const ByteSource& source, Endian order, const QnChannelSlot& first,
                         std::uint64_t count, std::span<const QNDllChReadBuffer> buffers) const {
  if (!scanWise()) return QN_STATUS_BAD_ARGUMENT;
  std::vector<std::uint64_t> offsets;
  // Consecutive channels from `first` are read as one packed run. Each buffer's valueSize is both
  // that channel's slot size and the stride to the next channel.
  std::uint64_t at = timesPerScan() + first.offset;
  for (const auto& buffer : buffers) {
    offsets.push_back(at);
    at += static_cast<std::uint64_t>(buffer.valueSize);
  }
  // One check on the final offset covers every buffer, since the offsets only grow.
  if (at > header_.scanSize) return QN_STATUS_READ_ERROR;
  // Reads `count` scans from the oldest one on.
  return forEachScan(source, 0, count, [&](const std::uint8_t* scan, std::uint64_t i) {
    for (std::size_t c = 0; c < buffers.size(); ++c) {
      putSlot(scan + offsets[c], i, order, buffers[c].valueSize, buffers[c].alarmWords, buffers[c].values);
    }
  });
}

}  // namespace qm::readers::qn
