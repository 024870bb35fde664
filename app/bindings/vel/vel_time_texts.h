// VelTimeText: Vel times (seconds split by the library into local calendar
// parts, and eighths of a second) as date and clock texts.
#pragma once

#include <cstdint>
#include <type_traits>

#include "app/bindings/core/time_texts/calendar_time_texts.h"
#include "app/bindings/core/time_texts/eighths_time_texts.h"
#include "app/bindings/vel/vel_functions.h"

namespace qm::bindings {

// The date in the regional short date, the clock with the regional
// separator, "." and eighths x 125 in three digits. A time the library
// cannot split, or eighths outside 0 to 7, give empty texts. Traps nothing:
// errors go to the caller's trap.
TimeTexts VelTimeText(const VelFunctions& functions, const RecorderTimeFormat& format, std::int32_t seconds,
                      std::int32_t eighths);

// The scan keeps a reference to the table's split: it must be that very type.
static_assert(std::is_same_v<decltype(VelFunctions::DllVeltoDateTime), CalendarSplit>);

// VelTimeText for the records of a file, one after the other.
class VelScanTimeTexts : public EighthsScanTimeTexts {
 public:
  VelScanTimeTexts(const VelFunctions& functions, const RecorderTimeFormat& format)
      : EighthsScanTimeTexts(functions.DllVeltoDateTime, format, false) {}
};

}  // namespace qm::bindings
