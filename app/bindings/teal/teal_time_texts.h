// TealTimeText: Teal times (seconds split into local calendar parts by the
// Sorrel library's DllSorreltoDateTime, and eighths of a second) as date and
// clock texts.
#pragma once

#include <cstdint>

#include "app/bindings/core/time_texts/eighths_time_texts.h"
#include "app/bindings/sorrel/sorrel_functions.h"

namespace qm::bindings {

// The date in the regional short date, the clock with the regional
// separator, "." and eighths x 125 in three digits (3 eighths give 375). A
// time of 0 or less (no time recorded), one the library cannot split, or
// eighths outside 0 to 7 give empty texts. Traps nothing: errors (a missing
// Sorrel library) go to the caller's trap.
TimeTexts TealTimeText(const SorrelToDateTime& split, const RecorderTimeFormat& format, std::int32_t seconds,
                       std::int32_t eighths);

// TealTimeText for the records of a file, one after the other.
class TealScanTimeTexts : public EighthsScanTimeTexts {
 public:
  TealScanTimeTexts(const SorrelToDateTime& split, const RecorderTimeFormat& format)
      : EighthsScanTimeTexts(split, format, true) {}
};

}  // namespace qm::bindings
