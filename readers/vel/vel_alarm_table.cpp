/*
 * Collects alarm intervals per channel and level, then merges them into sorted, disjoint record
 * ranges so bits() can fill a run of alarm bytes in one forward walk per level. add may be called
 * in any order. seal must follow the last add, because bits reads only the merged ranges.
 * firstTypes reads the raw intervals in the order they were added.
 */
#include "readers/vel/vel_alarm_table.h"

#include <algorithm>
#include <cstring>

namespace qm::readers::vel {

void AlarmTable::add(std::int32_t channel, int level, std::int8_t type, std::int64_t on, std::int64_t off) {
  // The channel's entry is created on first use. The level must lie in 0 .. kAlarmLevels - 1.
  channels_[channel][static_cast<std::size_t>(level)].intervals.push_back({type, on, off});
}

// The covered records as sorted disjoint ranges, so a run of bits is one
// forward walk whatever order the file lists its alarms in.
void AlarmTable::seal() {
  for (auto& [number, levels] : channels_) {
    for (Level& l : levels) {
      std::vector<Range> ranges;
      for (const Interval& i : l.intervals) {
        // An interval with on > off adds no range, but it stays in `intervals` for firstTypes.
        if (i.on <= i.off) ranges.push_back({i.on, i.off});
      }
      std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
      // Clearing first lets seal run again after more adds without doubling ranges.
      l.covered.clear();
      for (const Range& r : ranges) {
        // Touching ranges merge too. 18-20 and 21-22 become 18-22 because 21 <= 20 + 1, while
        // 18-20 and 23-24 stay apart.
        if (!l.covered.empty() && r.first <= l.covered.back().last + 1) {
          l.covered.back().last = std::max(l.covered.back().last, r.last);
        } else {
          l.covered.push_back(r);
        }
      }
    }
  }
}

bool AlarmTable::firstTypes(std::int32_t channel, std::array<std::int32_t, kAlarmLevels>& types) const {
  // Filled before the lookup, so a false return leaves every type 0.
  types.fill(0);
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return false;
  for (std::size_t j = 0; j < kAlarmLevels; ++j) {
    if (!found->second[j].intervals.empty()) types[j] = found->second[j].intervals.front().type;
  }
  return true;
}

void AlarmTable::bits(std::int32_t channel, std::int64_t start, std::int64_t count, std::uint8_t* out) const {
  // Clearing comes first, so an unknown channel gives all-zero bytes. `out` must hold `count`
  // bytes.
  std::memset(out, 0, static_cast<std::size_t>(count));
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return;
  for (std::size_t j = 0; j < kAlarmLevels; ++j) {
    const auto& covered = found->second[j].covered;
    const auto bit = static_cast<std::uint8_t>(1u << j);
    // Record index k is record number k + 1.
    auto range = std::lower_bound(covered.begin(), covered.end(), start + 1,
                                  [](const Range& r, std::int64_t number) { return r.last < number; });
    for (; range != covered.end() && range->first <= start + count; ++range) {
      // With start 15 and count 10 (numbers 16..25), range 18-20 maps to indices 17..19 and sets
      // out[2..4].
      const std::int64_t from = std::max(range->first - 1, start);
      const std::int64_t to = std::min(range->last - 1, start + count - 1);
      for (std::int64_t k = from; k <= to; ++k) out[k - start] |= bit;
    }
  }
}

}  // namespace qm::readers::vel
