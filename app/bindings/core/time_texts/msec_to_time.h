// The texts of a running time of day whose date moves on at midnight, for
// sample times computed from a start and an interval.
#pragma once

#include <cstdint>
#include <string>

#include "app/bindings/core/time_texts/recorder_time_text.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::bindings {

// `msOfDay` counts from midnight of `currentDate` (a short date text). When it
// has reached a day or more, the whole days move `currentDate` on and are
// taken off `msOfDay`, so the remainder carries into the new day. The texts
// are those of the time rounded to tens of milliseconds (a time that rounds
// up to midnight shows the next day's date). A run-time error (a date text
// that cannot be read while the date must move on) is reported as
// "fkt_MsecToTime of Modul DllQNFileAccess"; the outputs then keep what they
// had and the result is false. `format` holds the regional formats, read
// once by the caller for a whole run of times.
bool fkt_MsecToTime(services::ProgramContext& context, const RecorderTimeFormat& format, std::int64_t& msOfDay,
                    std::string& currentDate, TimeTexts& texts);

}  // namespace qm::bindings
