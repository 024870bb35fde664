// Dates and times as the logs and alerts write them, in the user's regional
// formats.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "platform/settings/regional_profile.h"

namespace qm::services {

using Clock = std::chrono::system_clock;

// The local calendar time of a point in time.
std::tm localCalendar(Clock::time_point when);

// The date after a picture of the regional settings: d, dd (day), ddd, dddd
// (weekday name), M, MM (month), MMM, MMMM (month name), yy, yyyy (year);
// every other character stands for itself. An empty picture gives yyyy-MM-dd.
std::string shortDateText(const std::tm& when, const std::string& picture);

// Hours (0-23), minutes and seconds, two digits each, joined by the
// separator (":" when it is empty); without seconds when `withSeconds` is false.
std::string timeText(const std::tm& when, const std::string& separator, bool withSeconds);

// "<short date> <time with seconds>" in the profile's formats, as the log
// lines begin. Read from the profile itself, without telling the user of a
// failing read: the report that writes a log may be that very message.
std::string logStamp(const platform::RegionalProfile& profile, const std::tm& when);
// Hours and minutes in the profile's format.
std::string shortTimeText(const platform::RegionalProfile& profile, const std::tm& when);

}  // namespace qm::services
