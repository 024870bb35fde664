// Splits a recorder time into local calendar parts; the body of every
// library's exported toDateTime.
#pragma once

#include <cstdint>

namespace qm::readers {

// Each non-null output receives its part (full year, month 1-12, day, hour,
// minute, second) in the machine's time zone. A negative time, or one the
// zone rules cannot split, writes 0 to every non-null output.
void toDateTime(std::int32_t seconds, std::int32_t* year, std::int32_t* month, std::int32_t* day,
                std::int32_t* hour, std::int32_t* minute, std::int32_t* second);

}  // namespace qm::readers
