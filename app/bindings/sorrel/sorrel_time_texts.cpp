/*
 * Renders a Sorrel time pair as date and clock texts by passing the library's split to the
 * calendar time-text scanner.
 */
#include "app/bindings/sorrel/sorrel_time_texts.h"

namespace qm::bindings {

TimeTexts SorrelTimeText(const SorrelToDateTime& split, const RecorderTimeFormat& format, std::int32_t seconds,
                         std::int32_t milliseconds) {
  return CalendarScanTimeTexts(split, format).texts(seconds, milliseconds);
}

}  // namespace qm::bindings
