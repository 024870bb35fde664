// The alarm types 0 ("OFF") to 8 ("Delay Low"), which the recorder families
// number alike, with their long and short texts.
#pragma once

#include <cstdint>
#include <optional>

namespace qm::bindings {

struct AlarmTypeTexts {
  const char* longText;
  const char* shortText;
};

// The texts of alarm type `code`; none for a code outside 0 to 8.
std::optional<AlarmTypeTexts> commonAlarmType(std::int32_t code);

}  // namespace qm::bindings
