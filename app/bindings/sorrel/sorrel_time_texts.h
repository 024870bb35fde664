// SorrelTimeText: a Sorrel time pair (seconds since 1970 split by the
// library into local calendar parts, milliseconds 0 to 999) as date and
// clock texts with exact milliseconds in three digits. A time the library
// cannot split gives empty texts. Traps nothing: errors go to the caller's
// trap. Takes the library's split alone, so other families' texts can use it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "app/bindings/core/time_texts/calendar_time_texts.h"
#include "app/bindings/sorrel/sorrel_functions.h"

namespace qm::bindings {

static_assert(std::is_same_v<SorrelToDateTime, CalendarSplit>);

TimeTexts SorrelTimeText(const SorrelToDateTime& split, const RecorderTimeFormat& format, std::int32_t seconds,
                         std::int32_t milliseconds);

}  // namespace qm::bindings
