// Comparing the time texts of data rows with the time window of the options.
#pragma once

#include <optional>
#include <string>

namespace qm::services {

enum TimeOrder : int { kSameTime = 0, kSecondEarlier = 1, kSecondLater = 2 };

// Orders two time texts "hh:mm:ss" (":" or "." between the parts), each
// optionally followed by a blank and "AM" or "PM", by their seconds of the
// day: 12 AM is hour 0, 12 PM hour 12, a text without suffix counts 24 hours.
// Parts that are not numbers count 0; a suffix other than AM or PM gives no order.
std::optional<TimeOrder> fkt_comparetime(const std::string& time1, const std::string& time2);

// Inside when the time is not before the start and before the stop, or equal
// to the stop; no order counts as the same time.
void sub_checktimewindow(const std::string& time, const std::string& start, const std::string& stop, bool& inside);

}  // namespace qm::services
