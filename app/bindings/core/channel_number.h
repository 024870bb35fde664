// The channel number that a reader library's channel name carries.
#pragma once

#include <cstdint>
#include <string>

namespace qm::bindings {

// All digits of the name read as one number ("CH012" gives 12, "CH112"
// 112); 0 when it has none or they do not fit 16 bits.
std::int16_t channelNumberOf(const std::string& name);

}  // namespace qm::bindings
