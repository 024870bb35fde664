/*
 * Collects every decimal digit of a channel name into one number, skipping all other characters.
 */
#include "app/bindings/core/channel_number.h"

#include <limits>

namespace qm::bindings {

std::int16_t channelNumberOf(const std::string& name) {
  std::int32_t number = 0;
  bool any = false;
  for (const char c : name) {
    if (c < '0' || c > '9') continue;
    any = true;
    number = number * 10 + (c - '0');
    // Checked after each digit while number is still at most 32767, so the int32 never overflows;
    // "CH40000" gives 0.
    if (number > std::numeric_limits<std::int16_t>::max()) return 0;
  }
  return any ? static_cast<std::int16_t>(number) : 0;
}

}  // namespace qm::bindings
