// The alarm intervals of a file per channel and level, with record numbers
// made relative to the oldest kept record (1 = the oldest), and the alarm
// bits of a run of records.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "readers/vel/vel_layout.h"

namespace qm::readers::vel {

class AlarmTable {
 public:
  struct Interval {
    std::int8_t type;
    std::int64_t on;   // first record with the alarm on, counted from 1
    std::int64_t off;  // last record with the alarm on
  };

  // Lists an interval of a channel (by table index) and level 0 to 3.
  void add(std::int32_t channel, int level, std::int8_t type, std::int64_t on, std::int64_t off);
  // Prepares the bit runs once every interval is listed.
  void seal();

  // Whether any interval was listed: files without one have no alarm table.
  bool present() const { return !channels_.empty(); }

  // The type of the first interval of each level in file order (0 where a
  // level has none); false when the channel has no interval.
  bool firstTypes(std::int32_t channel, std::array<std::int32_t, kAlarmLevels>& types) const;

  // One byte per record index start .. start + count - 1: bit j set when an
  // interval of level j covers the record.
  void bits(std::int32_t channel, std::int64_t start, std::int64_t count, std::uint8_t* out) const;

 private:
  struct Range {
    std::int64_t first;
    std::int64_t last;
  };
  struct Level {
    std::vector<Interval> intervals;  // file order
    std::vector<Range> covered;       // sorted, disjoint
  };
  using Channel = std::array<Level, kAlarmLevels>;

  std::map<std::int32_t, Channel> channels_;
};

}  // namespace qm::readers::vel
