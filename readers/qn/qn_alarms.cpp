// Alarm occurrences of one channel: each level's bit of the alarm word,
// followed from the oldest scan on, gives one occurrence per rise.
#include <algorithm>
#include <array>

#include "readers/qn/include/DllQNFileAccess.h"
#include "readers/qn/qn_file_access.h"

namespace qm::readers::qn {
namespace {

constexpr std::uint64_t kAlarmWordsPerRead = 16 * 1024;
constexpr std::uint16_t kLevelBits = 0xFF;  // only the low byte carries levels
constexpr int kNoneOpen = -1;

}  // namespace

int CDllQnFileAccess::GetQnFileChAlarmData(int unit, int fifoIndex, int position,
                                           std::int32_t channelId, int valueSize, int levels,
                                           const QNFileAlarmR0100* settings, QNDllAlarmData* out,
                                           int& count, int capacity) const {
  const QnFifo* f = fifo(unit, fifoIndex);
  if (!f || position < 0 || levels < 0 || static_cast<std::size_t>(levels) > kAlarmLevels ||
      (levels > 0 && !settings) || capacity < 0 || count < 0 || count > capacity ||
      (capacity > 0 && !out)) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  const QnChannelSlot* channel = f->channel(static_cast<std::uint32_t>(position));
  if (!channel || (!f->scanWise() && valueSize != kShortSlotSize && valueSize != kFloatSlotSize)) {
    return QN_STATUS_BAD_ARGUMENT;
  }
  // Scan-wise reads take the alarm word alone; the slot size matters only as
  // the stride of a channel-wise column.
  const int slotSize = f->scanWise() ? kShortSlotSize : valueSize;

  std::uint64_t n = f->scanCount();
  // A last scan stamped after the recording's PC time limit is still being written.
  if (f->scanWise() && f->hasPcTimes() && n > 0) {
    std::int64_t last = 0;
    ScanColumns lastOut;
    lastOut.pcTimes = &last;
    const int status = f->readScans(*source_, order_, nullptr, slotSize, n - 1, 1, lastOut);
    if (status != QN_STATUS_OK) return status;
    if (last > header_.fixed.pcTimeLimit) --n;
  }

  std::array<int, kAlarmLevels> open;
  open.fill(kNoneOpen);
  std::uint16_t previous = 0;
  bool dropped = false;
  std::vector<std::uint16_t> words(static_cast<std::size_t>(std::min(n, kAlarmWordsPerRead)));
  for (std::uint64_t first = 0; first < n; first += words.size()) {
    const std::uint64_t run = std::min<std::uint64_t>(words.size(), n - first);
    ScanColumns columns;
    columns.alarmWords = words.data();
    const int status = f->readScans(*source_, order_, channel, slotSize, first, run, columns);
    if (status != QN_STATUS_OK) return status;
    for (std::uint64_t k = 0; k < run; ++k) {
      const auto scan = static_cast<std::int32_t>(first + k);
      const std::uint16_t word = words[k] & kLevelBits;
      const std::uint16_t changed = word ^ previous;
      previous = word;
      for (int level = 0; level < levels; ++level) {
        if ((changed & (1u << level)) == 0) continue;
        if (word & (1u << level)) {
          if (count < capacity) {
            out[count] = {channelId, static_cast<std::int16_t>(level + 1),
                          static_cast<std::int16_t>(settings[level].alarmType), scan, -1};
            open[level] = count++;
          } else {
            dropped = true;
          }
        } else if (open[level] != kNoneOpen) {
          out[open[level]].offIndex = scan - 1;
          open[level] = kNoneOpen;
        }
      }
      // Full, and nothing left to close: the rest could only be dropped.
      if (dropped && std::all_of(open.begin(), open.end(), [](int o) { return o == kNoneOpen; })) {
        return QN_STATUS_ALARMS_FULL;
      }
    }
  }
  return dropped ? QN_STATUS_ALARMS_FULL : QN_STATUS_OK;
}

}  // namespace qm::readers::qn
