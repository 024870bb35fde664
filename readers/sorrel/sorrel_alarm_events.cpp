/*
 * Turns alarm records into per-channel, per-level lists of on/off changes, then into one byte of
 * level bits per sample. build must run before bits: it sorts the records by sample number, drops
 * acknowledged ones, and stores each remaining change once in nodes_. The change's rank is listed
 * under its channel's level in own_, or in every_ when the record is for every channel. bits
 * merges one level's own list with every_ into ascending ranks, which is sample order. It then
 * walks the merged changes with a cursor that only moves forward as positions rise.
 */
#include "readers/sorrel/sorrel_alarm_events.h"

#include <algorithm>
#include <iterator>

namespace qm::readers::sorrel {
namespace {

constexpr std::uint16_t kLevelMask = 0xF;
constexpr std::uint16_t kEveryLevel = 0xF;

// The list a record's level bits choose; -1 for none, kAlarmLevels for all.
int levelOf(std::uint16_t levelBits) {
  // Only the low four bits choose. A single bit picks that level and all four bits pick every
  // level; any other mix, such as 3, gives -1 and the record is dropped.
  switch (levelBits & kLevelMask) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case kEveryLevel: return static_cast<int>(kAlarmLevels);
    default: return -1;
  }
}

// Only the on status sets a bit; off, and any other status that reaches here, leaves it clear.
bool isSet(std::int16_t status) { return status == alarm::kOn; }

}  // namespace

void AlarmEvents::build(const std::vector<KeptAlarm>& records, std::size_t channels) {
  // Every list is rebuilt empty at channels × kAlarmLevels entries, so a second build forgets the
  // first.
  own_.assign(channels * kAlarmLevels, {});
  every_.clear();
  nodes_.clear();
  std::vector<const KeptAlarm*> sorted;
  for (const KeptAlarm& r : records) sorted.push_back(&r);
  // The sort is stable, so changes at the same sample keep their file order, and the last of them
  // decides the state after that sample.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const KeptAlarm* a, const KeptAlarm* b) { return a->sampleNumber < b->sampleNumber; });
  for (const KeptAlarm* r : sorted) {
    if (r->status == alarm::kAcknowledged) continue;
    // The rank is taken before the push, so it is the new node's index. Ranks rise with sample
    // number, which keeps every list sorted for the std::merge in bits.
    const auto rank = static_cast<std::uint32_t>(nodes_.size());
    if (r->channel < 0) {
      nodes_.push_back({r->position, r->status});
      every_.push_back(rank);
      continue;
    }
    const int level = levelOf(r->levelBits);
    // A record with unrecognised level bits takes no rank and affects no list.
    if (level < 0) continue;
    nodes_.push_back({r->position, r->status});
    const std::size_t base = static_cast<std::size_t>(r->channel) * kAlarmLevels;
    if (level == static_cast<int>(kAlarmLevels)) {
      // A record for every level goes into all four lists of its channel.
      for (std::size_t k = 0; k < kAlarmLevels; ++k) own_[base + k].push_back(rank);
    } else {
      own_[base + static_cast<std::size_t>(level)].push_back(rank);
    }
  }
}

void AlarmEvents::bits(std::size_t channel, std::uint8_t initial, std::int32_t first, std::int32_t count,
                       std::uint8_t* out) const {
  // The output is cleared first, because each level only ORs in its own bit.
  for (std::int32_t i = 0; i < count; ++i) out[i] = 0;
  List merged;
  for (std::size_t k = 0; k < kAlarmLevels; ++k) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << k);
    const bool initialSet = (initial & bit) != 0;
    const std::size_t at = channel * kAlarmLevels + k;
    const List empty;
    // A channel beyond the built lists uses an empty list, so only the every-channel changes apply
    // to it.
    const List& own = at < own_.size() ? own_[at] : empty;
    merged.clear();
    std::merge(own.begin(), own.end(), every_.begin(), every_.end(), std::back_inserter(merged));
    // With no changes, the initial state holds for the whole range.
    if (merged.empty()) {
      if (initialSet) {
        for (std::int32_t i = 0; i < count; ++i) out[i] |= bit;
      }
      continue;
    }
    const auto node = [&](std::size_t n) -> const Node& { return nodes_[merged[n]]; };
    std::size_t cursor = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int64_t p = std::int64_t{first} + i;
      while (cursor < merged.size() && node(cursor).position < p) ++cursor;
      bool set;
      if (cursor == merged.size()) {
        set = isSet(node(merged.size() - 1).status);  // past the last change: its state holds
      } else if (node(cursor).position == p) {
        set = false;
        while (true) {
          set = set || isSet(node(cursor).status);
          if (cursor + 1 == merged.size() || node(cursor + 1).position != p) break;
          ++cursor;
        }
      } else {
        // Before the first change the initial bits hold; between changes the latest change before
        // p holds.
        set = cursor == 0 ? initialSet : isSet(node(cursor - 1).status);
      }
      if (set) out[i] |= bit;
    }
  }
}

}  // namespace qm::readers::sorrel
