/*
 * Maps an alarm-type code to its long and short texts by indexing a fixed table of nine pairs.
 */
#include "app/bindings/core/alarm_types.h"

#include <array>
#include <cstddef>

namespace qm::bindings {

std::optional<AlarmTypeTexts> commonAlarmType(std::int32_t code) {
  static constexpr std::array<AlarmTypeTexts, 9> kTypes = {{{"OFF", "OFF"},
                                                            {"Absolute value High", "H"},
                                                            {"Absolute value Low", "L"},
                                                            {"Difference High", "dH"},
                                                            {"Difference Low", "dL"},
                                                            {"Rate of change High", "rH"},
                                                            {"Rate of change Low", "rL"},
                                                            {"Delay High", "tH"},
                                                            {"Delay Low", "tL"}}};
  // The range check runs in signed 32 bits before the cast, so a negative code such as -1 is
  // refused instead of wrapping to a huge size_t index.
  if (code < 0 || code >= static_cast<std::int32_t>(kTypes.size())) return std::nullopt;
  return kTypes[static_cast<std::size_t>(code)];
}

}  // namespace qm::bindings
