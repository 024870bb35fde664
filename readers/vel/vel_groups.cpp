/*
 * Decodes display groups from either layout and turns a group's mark positions into values on a
 * channel's scale. standardGroups reads four groups straight from the standard header and marks
 * each as in use. decodeGroupRecord reads one extended record, which carries its own in-use flag.
 * groupMark maps a position within the channel's zone onto its scale.
 */
#include "readers/vel/vel_groups.h"

#include <algorithm>
#include <cmath>

#include "readers/common/constant_tables.h"

namespace qm::readers::vel {
namespace {

// 0xFF becomes kEmptyPlace, so both layouts mark empty places alike.
constexpr std::uint8_t kEmptyStandardPlace = 0xFF;
constexpr std::size_t kStandardGroups = 4;
// Per group, the standard header keeps 4 flag bytes and 8 position bytes; only the first kMarks of
// each are read.
constexpr std::size_t kMarkFlagBytes = 4;
constexpr std::size_t kMarkPositionBytes = 8;

}  // namespace

std::int32_t VelGroup::usedPlaces() const {
  return static_cast<std::int32_t>(
      std::count_if(places.begin(), places.end(), [](std::int32_t p) { return p != kEmptyPlace; }));
}

std::vector<VelGroup> standardGroups(const ByteView& h) {
  std::vector<VelGroup> groups(kStandardGroups);
  for (std::size_t g = 0; g < kStandardGroups; ++g) {
    VelGroup& group = groups[g];
    group.inUse = true;
    group.name = fieldBytes<kTextWidth>(h, standard_at::kGroupNames + kTextWidth * g);
    for (std::size_t p = 0; p < kPlacesPerGroup; ++p) {
      const std::uint8_t number = h.u8(standard_at::kGroupPlaces + kPlacesPerGroup * g + p);
      group.places[p] = number == kEmptyStandardPlace ? kEmptyPlace : number;
    }
    for (int m = 0; m < kMarks; ++m) {
      group.marksShown[m] = h.u8(standard_at::kMarkFlags + kMarkFlagBytes * g + m) != 0;
      group.markPositions[m] = h.i16(standard_at::kMarkPositions + kMarkPositionBytes * g + 2 * m);
    }
  }
  return groups;
}

VelGroup decodeGroupRecord(const ByteView& r) {
  VelGroup group;
  group.inUse = r.u8(1) != 0;
  for (std::size_t p = 0; p < kPlacesPerGroup; ++p) group.places[p] = r.i16(2 + 2 * p);  // -1: empty
  group.name = fieldBytes<kTextWidth>(r, 22);
  for (int m = 0; m < kMarks; ++m) {
    group.marksShown[m] = r.u8(38 + m) != 0;
    group.markPositions[m] = r.i16(46 + 2 * m);
  }
  return group;
}

MarkValue groupMark(const VelGroup& group, int mark, const VelChannel& c) {
  const std::int64_t p = group.markPositions[mark];
  const std::int64_t low = c.zoneLow;
  const std::int64_t high = c.zoneHigh;
  if (!group.marksShown[mark] || low == high || p < low || p > high) return {false, 0.0};
  // The exponent is interpolated across the zone: zone 0..100, logLow -2, logHigh 2 and position
  // 25 give (-150 + 50) / 100 = -1, that is 0.1.
  if (c.logarithmic()) {
    const double exponent = (static_cast<double>(c.logLow) * static_cast<double>(high - p) +
                             static_cast<double>(c.logHigh) * static_cast<double>(p - low)) /
                            static_cast<double>(high - low);
    return {true, std::pow(10.0, exponent)};
  }
  // On integers, truncating, as the recorders place their marks.
  const std::int64_t span = static_cast<std::int64_t>(c.scaleHigh) - c.scaleLow;
  // Example: zone 0..1000, scale -500..1500 and position 333 give 333 × 2000 / 1000 - 500 = 166
  // before the decimal factor.
  const std::int64_t stored = (p - low) * span / (high - low) + c.scaleLow;
  return {true, static_cast<double>(stored) * scaleFactor(c.decimals)};
}

}  // namespace qm::readers::vel
