// Display groups: the four kept in a standard header or the group records
// of the extended layout, and the value of a group's marks on a channel's
// scale.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "readers/common/byte_view.h"
#include "readers/vel/vel_records.h"

namespace qm::readers::vel {

inline constexpr std::int32_t kEmptyPlace = -1;
inline constexpr int kMarks = 2;

struct VelGroup {
  bool inUse = false;
  Text16 name{};
  std::array<std::int32_t, kPlacesPerGroup> places{};  // channel numbers, kEmptyPlace for none
  std::array<bool, kMarks> marksShown{};
  std::array<std::int16_t, kMarks> markPositions{};  // in the unit of the channel zones

  std::int32_t usedPlaces() const;
};

// The four groups of a standard header (a big-endian view of the whole header).
std::vector<VelGroup> standardGroups(const ByteView& header);

// One 54-byte group record of the extended layout.
VelGroup decodeGroupRecord(const ByteView& record);

struct MarkValue {
  bool shown;
  double value;
};

// Mark 0 or 1 of a group on a channel: shown when its flag is set and its
// position lies in the channel's zone. A zone with equal ends shows none.
MarkValue groupMark(const VelGroup& group, int mark, const VelChannel& channel);

}  // namespace qm::readers::vel
