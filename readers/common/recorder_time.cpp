/*
 * Converts 8-byte recorder stamps between the calendar form, the Sorrel seconds form and an
 * in-place (i32 seconds, i32 ms) pair. Calendar stamps go through brokenDownTime into a std::tm
 * and then through mktime in local time. The profile decides which stamps count as invalid and how
 * the daylight byte applies. Results outside the recorders' 32-bit range become kNoTime. The get
 * and put helpers read and write host-order fields with memcpy, so no alignment is assumed. The
 * write path reverses the conversion with localtime_r, rewriting the same buffer.
 */
#include "readers/common/recorder_time.h"

#include <cstring>
#include <ctime>

namespace qm::readers {
namespace {

constexpr int kSecondsPerHour = 3600;
constexpr int kMillisecondsPerFractionUnit = 5;  // Sorrel reads the fraction byte as 5 ms steps
constexpr std::uint16_t kUnitSeconds = 1;
constexpr std::uint16_t kUnitMilliseconds = 1000;

// The two-digit year: 80.. is 19xx, ..37 (negatives included) is 20xx, and
// the years in between cannot be stored and land on 1970.
int tmYearOf(std::int8_t year) {
  // Examples: 95 stays 95 (1995), 50 becomes 70 (1970), and 5 becomes 105 (2005).
  if (year >= 80) return year;
  if (year >= 38) return 70;
  return year + 100;
}

std::tm brokenDownTime(const std::uint8_t (&stamp)[8]) {
  std::tm t{};
  t.tm_year = tmYearOf(static_cast<std::int8_t>(stamp[kCalYear]));
  // Fields are passed as signed bytes without range checks, and mktime normalises out-of-range
  // values such as a month of 13.
  t.tm_mon = static_cast<std::int8_t>(stamp[kCalMonth]) - 1;
  t.tm_mday = static_cast<std::int8_t>(stamp[kCalDay]);
  t.tm_hour = static_cast<std::int8_t>(stamp[kCalHour]);
  t.tm_min = static_cast<std::int8_t>(stamp[kCalMinute]);
  t.tm_sec = static_cast<std::int8_t>(stamp[kCalSecond]);
  return t;
}

// Converts as standard time and takes an hour off a daylight-saving stamp.
std::int32_t standardMinusHour(const std::uint8_t (&stamp)[8]) {
  std::tm t = brokenDownTime(stamp);
  t.tm_isdst = 0;
  const std::time_t converted = std::mktime(&t);
  if (converted == static_cast<std::time_t>(-1)) return kNoTime;
  // The subtraction is done in long long, so a result pushed below 0 is caught by
  // fitsRecorderTime. For example, 1000000000 with the daylight byte set gives 999996400.
  const long long seconds = static_cast<long long>(converted) - (stamp[kCalDaylight] ? kSecondsPerHour : 0);
  return fitsRecorderTime(seconds) ? static_cast<std::int32_t>(seconds) : kNoTime;
}

// Lets mktime apply the stamp's daylight-saving byte (negative: mktime decides).
std::int32_t flagFromByte(const std::uint8_t (&stamp)[8]) {
  std::tm t = brokenDownTime(stamp);
  t.tm_isdst = static_cast<std::int8_t>(stamp[kCalDaylight]);
  const std::time_t converted = std::mktime(&t);
  if (converted == static_cast<std::time_t>(-1)) return kNoTime;
  return fitsRecorderTime(converted) ? static_cast<std::int32_t>(converted) : kNoTime;
}

bool markedInvalid(const std::uint8_t (&stamp)[8], InvalidTimeMarker marker) {
  switch (marker) {
    case InvalidTimeMarker::None: return false;
    case InvalidTimeMarker::SecondsFF: return stamp[kCalSecond] == 0xFF;
    case InvalidTimeMarker::SecondsFrom0x80: return stamp[kCalSecond] >= 0x80;
  }
  return false;
}

template <typename T>
T get(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void put(std::uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

void putSecondsMs(std::uint8_t (&stamp)[8], std::int32_t seconds, std::int32_t ms) {
  put(stamp, seconds);
  put(stamp + 4, ms);
}

std::int32_t msOf(std::uint16_t unit, std::int16_t value) {
  return unit == kUnitSeconds ? value * 1000 : value;
}

}  // namespace

std::int32_t recorderTimeToTime(std::uint8_t (&stamp)[8], const ReaderProfile& profile) {
  if (markedInvalid(stamp, profile.invalidTime)) {
    stamp[kCalFraction] = 0xFF;
    return kNoTime;
  }
  return profile.daylightSaving == DaylightSaving::StandardMinusHour ? standardMinusHour(stamp)
                                                                     : flagFromByte(stamp);
}

void calendarToSecondsMs(std::uint8_t (&stamp)[8]) {
  // The fraction byte counts 5 ms steps, so 40 gives 200 ms. It and the seconds are both read
  // before putSecondsMs overwrites the stamp.
  const std::int32_t ms = stamp[kCalFraction] * kMillisecondsPerFractionUnit;
  putSecondsMs(stamp, standardMinusHour(stamp), ms);
}

void secondsFormToSecondsMs(std::uint8_t (&stamp)[8]) {
  // All three fields are read before anything is written back. Unit 1 with value 3 gives 3000 ms,
  // and unit 1000 with value 250 gives 250 ms.
  const auto seconds = get<std::int32_t>(stamp);
  const auto unit = get<std::uint16_t>(stamp + 4);
  const auto value = get<std::int16_t>(stamp + 6);
  putSecondsMs(stamp, seconds, msOf(unit, value));
}

void secondsMsToCalendar(std::uint8_t (&stamp)[8]) {
  const auto seconds = get<std::int32_t>(stamp);
  const auto ms = get<std::int32_t>(stamp + 4);
  std::tm t{};
  const std::time_t time = seconds;
  if (seconds < 0 || !localtime_r(&time, &t)) {
    // A time before 1970 has no calendar stamp the recorders could read back.
    std::memset(stamp, 0, sizeof stamp);
    return;
  }
  // Only two year digits are stored: 2005 becomes 5, which tmYearOf maps back to 105.
  stamp[kCalYear] = static_cast<std::uint8_t>((t.tm_year + 1900) % 100);
  stamp[kCalMonth] = static_cast<std::uint8_t>(t.tm_mon + 1);
  stamp[kCalDay] = static_cast<std::uint8_t>(t.tm_mday);
  stamp[kCalHour] = static_cast<std::uint8_t>(t.tm_hour);
  stamp[kCalMinute] = static_cast<std::uint8_t>(t.tm_min);
  stamp[kCalSecond] = static_cast<std::uint8_t>(t.tm_sec);
  // The division truncates, so 999 ms becomes fraction 199.
  stamp[kCalFraction] = static_cast<std::uint8_t>(ms / kMillisecondsPerFractionUnit);
  stamp[kCalDaylight] = t.tm_isdst > 0 ? 1 : 0;
}

void secondsMsToSecondsForm(std::uint8_t (&stamp)[8]) {
  // Seconds in bytes 0..3 are left as they are. Only the low 16 bits of the milliseconds are kept,
  // so 70000 ms is stored as 4464.
  const auto ms = get<std::int32_t>(stamp + 4);
  put(stamp + 4, kUnitMilliseconds);
  put(stamp + 6, static_cast<std::int16_t>(ms & 0xFFFF));
}

std::int32_t unitValueToMs(const std::uint8_t (&pair)[4]) {
  return msOf(get<std::uint16_t>(pair), get<std::int16_t>(pair + 2));
}

// unitValueToMs reads both fields before put overwrites all four bytes with the i32 result.
void unitValueToMsInPlace(std::uint8_t (&pair)[4]) { put(pair, unitValueToMs(pair)); }

}  // namespace qm::readers
