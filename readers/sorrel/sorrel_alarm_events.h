// Per-channel, per-level lists of alarm changes and the per-sample alarm
// bits worked out from them with a cursor that only moves forward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "readers/sorrel/sorrel_sections.h"

namespace qm::readers::sorrel {

// An alarm record the reader kept: its channel index (-1: every channel).
struct KeptAlarm {
  std::int32_t channel;
  std::int64_t sampleNumber;
  std::int32_t position;  // sample number minus the first sample number, low 32 bits
  std::int16_t status;
  std::uint16_t levelBits;
  std::uint32_t record;  // index in the alarm table
};

class AlarmEvents {
 public:
  // Builds the lists of `channels` channels from the records, taken in
  // ascending sample number (a stable sort leaves files in order as they are).
  void build(const std::vector<KeptAlarm>& records, std::size_t channels);

  // One byte per position from `first`: bit k is level k+1. `initial` holds
  // the channel's bits at the first sample.
  void bits(std::size_t channel, std::uint8_t initial, std::int32_t first, std::int32_t count,
            std::uint8_t* out) const;

 private:
  struct Node {
    std::int32_t position;
    std::int16_t status;
  };
  // Lists hold ranks in nodes_. Records for every channel are kept once, in
  // every_, and merged into a channel's list when it is walked, so their
  // cost does not grow with the number of channels.
  using List = std::vector<std::uint32_t>;
  std::vector<Node> nodes_;  // in ascending sample number
  std::vector<List> own_;    // own_[channel * kAlarmLevels + level]
  List every_;
};

}  // namespace qm::readers::sorrel
