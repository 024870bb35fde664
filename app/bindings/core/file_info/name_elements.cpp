/*
 * Fills the target-name element fields from a split start time, a group index and a batch number,
 * padding numbers with zeros to the widths the elements call for.
 */
#include "app/bindings/core/file_info/name_elements.h"

#include <string>

#include "app/services/program/target_name_elements.h"

namespace qm::bindings {
namespace {

// At least `width` digits; a negative number only with `zerosAfterSign`,
// its zeros behind the sign.
std::string digits(std::int32_t value, std::size_t width, bool zerosAfterSign = false) {
  // The magnitude is padded on its own and the minus put in front, so -1 at width 2 gives -01.
  if (value < 0 && zerosAfterSign) return "-" + digits(static_cast<std::int32_t>(-std::int64_t{value}), width);
  std::string text = std::to_string(value);
  // Only non-negative values are padded: 7 at width 3 gives 007, 1234 stays 1234, and -1 stays -1.
  if (value >= 0 && text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

CalendarParts splitCalendar(const CalendarSplit& split, std::int32_t seconds) {
  CalendarParts parts;
  split(seconds, &parts.year, &parts.month, &parts.day, &parts.hour, &parts.minute, &parts.second);
  return parts;
}

void setStartTimeElements(services::TargetNameElements& elements, const CalendarParts& start) {
  // Year 0 marks a time the library could not split, so every element keeps its earlier value.
  if (start.year == 0) return;
  elements.ti_DD = digits(start.day, 2);
  elements.ti_MM = digits(start.month, 2);
  elements.ti_HH = digits(start.hour, 2);
  elements.ti_mm = digits(start.minute, 2);
  elements.ti_SS = digits(start.second, 2);
  elements.ti_YY = digits(start.year % 100, 2);
  // The year as the library split it, not guessed from its last two digits.
  elements.ti_YYYY = std::to_string(start.year);
}

std::string services::TargetNameElements::*groupNameElement(std::int32_t index) {
  // Elements are matched by token, the index counted from 1: index 0 looks for token "1", and no
  // match gives a null member pointer.
  const std::string token = std::to_string(index + 1);
  for (const services::TargetNameElement& element : services::kTargetNameElements) {
    if (element.token == token) return element.text;
  }
  return nullptr;
}

void setBatchNumberElements(services::TargetNameElements& elements, std::optional<std::int32_t> number,
                            bool zerosAfterSign) {
  if (!number) {
    // Without a batch, ti_L is left untouched while the padded elements become zeros.
    elements.ti_LL = "00";
    elements.ti_LLL = "000";
    elements.ti_LLLL = "0000";
    return;
  }
  elements.ti_L = std::to_string(*number);
  elements.ti_LL = digits(*number, 2, zerosAfterSign);
  elements.ti_LLL = digits(*number, 3, zerosAfterSign);
  elements.ti_LLLL = digits(*number, 4, zerosAfterSign);
}

}  // namespace qm::bindings
