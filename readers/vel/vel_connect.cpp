/*
 * Fills ConnectValues from the header alone. The first and last kept record times come from
 * headerTiming's clock.
 */
#include "readers/vel/vel_connect.h"

namespace qm::readers::vel {

ConnectValues connectValues(const VelHeader& h, const ReaderProfile& profile) {
  ConnectValues v;
  v.serial = h.serial;
  // When totalWritten equals recordsKept the ring never wrapped, so the count is 0. Otherwise a
  // word60 of 7 gives 8.
  v.wrapCount = h.totalWritten == h.recordsKept ? 0 : static_cast<std::int32_t>(h.word60 + 1);
  v.word64 = static_cast<std::int32_t>(h.word64);
  const VelClock clock = headerTiming(h, profile).clock;
  v.first = clock.record(0);
  // With 10 records kept, this is record index 9.
  v.last = clock.record(static_cast<std::int64_t>(h.recordsKept) - 1);
  v.type = h.display() ? kStandardDisplayType : kStandardEventType;
  v.timeChange = h.timeChange;
  v.startCondition = h.startCondition;
  v.divideCondition = h.divideCondition;
  return v;
}

}  // namespace qm::readers::vel
