// The per-channel alarm lists built at the parse, and the two queries that
// walk them: the channel's alarm summary and the alarm bits of a run.
#include <algorithm>
#include <cstring>

#include "readers/common/recorder_time.h"
#include "readers/dataimage/data_image_parser.h"

namespace qm::readers::dataimage {
namespace {

// Index of the seconds byte inside an eight-byte stamp.
constexpr std::size_t kSecondsByte = 5;
// A seconds byte of 0xFF marks a stamp without time.
constexpr std::uint8_t kNoTimeByte = 0xFF;
// Only the first 28 bytes of each record are read, whatever the record stride.
constexpr std::size_t kListedBytes = 28;

}  // namespace

// Sorts each alarm record into its channel's list for its level (0–3). The on and off data indices
// are shifted down by the count of dropped records (total_ - kept_). An off index of 0 means the
// alarm is still active and becomes kept_. On filtered models, alarms released before the first
// kept record are dropped. The lists are stored and marked kept only when at least one alarm was
// listed.
void CDataImageParser::buildAlarmLists() {
  const BlockSlot& s = slots_[kAlarms];
  // A type of 0xFF means the image has no alarm block.
  if (s.type == 0xFF) return;
  const std::size_t stride = alarmRecordSize();
  const bool lumo = model_ == 0x20 || model_ == 0x21;
  // Models 0x20 and 0x21 are filtered only when the variant asks for it.
  const bool filtered = !lumo || variant_->filtersLumoAlarms;
  const ImageTime first = timeOf(0);
  const std::int64_t shift = total_ - kept_;
  std::vector<AlarmLists> lists(channels_.size());
  bool listed = false;
  for (std::int64_t i = 0; i < s.count; ++i) {
    const std::uint64_t at = s.offset + static_cast<std::uint64_t>(i) * stride;
    // Stops at the first record that does not lie wholly inside the image.
    if (!image_.has(at, stride)) break;
    const ByteView a = image_.sub(at, kListedBytes);
    const std::int32_t channel = channelIndexOf(a.i16(0));
    // Records naming no known channel are skipped.
    if (channel < 0) continue;
    if (filtered && a.u8(16 + kSecondsByte) != kNoTimeByte) {
      // Released before the first kept record: the recorder dropped its data.
      const ImageTime release = stampTime(a, 16);
      // Moves the release time back by one interval_, which is counted in eighths of a second. For
      // a release at 100 s eighth 2 with interval 20: seconds = 100 - 2 = 98 and eighths = 2 - 4 +
      // 1 = -1, which wraps to 97 s eighth 7.
      std::int64_t seconds = static_cast<std::int32_t>(release.seconds) - interval_ / 8;
      std::int64_t eighths = release.eighths - interval_ % 8 + 1;
      if (eighths < 0) {
        eighths += 8;
        seconds -= 1;
      }
      const std::int64_t firstSeconds = static_cast<std::int32_t>(first.seconds);
      if (seconds < firstSeconds || (seconds == firstSeconds && eighths < first.eighths)) continue;
    }
    const std::int8_t level = a.i8(2);
    // Only four levels have lists, so any other level is skipped.
    if (level < 0 || level > 3) continue;
    const std::uint32_t on = a.u32(12), off = a.u32(24);
    lists[static_cast<std::size_t>(channel)][static_cast<std::size_t>(level)].push_back(
        {a.i8(3), on == 0 ? 0 : on - shift, off == 0 ? kept_ : off - shift});
    listed = true;
  }
  // Leaves any earlier lists and listsKept_ unchanged when nothing was listed.
  if (!listed) return;
  alarmLists_ = std::move(lists);
  listsKept_ = true;
}

// With no kept lists, only anyAlarm and listsKept are written and types stays as the caller left
// it. Otherwise each level's type comes from its first alarm, or 0 if the level is empty.
int CDataImageParser::getChAlarmInfo(std::int32_t channel, ChannelAlarmInfo& out) const {
  if (channel < 0 || channel >= channelCount()) return kImageNoChannel;
  out.anyAlarm = 0;
  out.listsKept = listsKept_;
  if (!listsKept_) return kImageOk;
  const AlarmLists& lists = alarmLists_[static_cast<std::size_t>(channel)];
  for (std::size_t level = 0; level < lists.size(); ++level) {
    out.types[level] = lists[level].empty() ? 0 : lists[level].front().type;
    if (!lists[level].empty()) out.anyAlarm = 1;
  }
  return kImageOk;
}

// Writes one byte per data index d = first + j + 1, setting bit `level` when an alarm at that
// level has on <= d <= off. Each level keeps a cursor that only moves forward as d rises. Example:
// one level-1 alarm with on 3 and off 5, first 1 and count 6, sets 0x02 for d = 3, 4 and 5.
std::int32_t CDataImageParser::getAlarm(std::int32_t channel, std::int32_t first, std::int32_t count,
                                        std::uint8_t* bits) const {
  const std::int32_t run = runLength(channel, first, count);
  if (run == 0) return 0;
  const AlarmLists* lists = listsKept_ ? &alarmLists_[static_cast<std::size_t>(channel)] : nullptr;
  // Channels without lists, or with only empty lists, get a run of zero bytes.
  const bool none = !lists || std::all_of(lists->begin(), lists->end(), [](const auto& l) { return l.empty(); });
  if (none) {
    std::memset(bits, 0, static_cast<std::size_t>(run));
    return run;
  }
  std::array<std::size_t, 4> cursor{};
  for (std::int32_t j = 0; j < run; ++j) {
    const std::int64_t d = static_cast<std::int64_t>(first) + j + 1;
    std::uint8_t byte = 0;
    for (std::size_t level = 0; level < 4; ++level) {
      const auto& list = (*lists)[level];
      std::size_t& c = cursor[level];
      // The current alarm has not started yet, so this level cannot be set for d.
      if (c >= list.size() || d < list[c].on) continue;
      while (c < list.size() && list[c].off < d) ++c;
      if (c < list.size() && list[c].on <= d) byte |= static_cast<std::uint8_t>(1u << level);
    }
    bits[j] = byte;
  }
  return run;
}

}  // namespace qm::readers::dataimage
