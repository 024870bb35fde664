// Recorder time stamps: the 8-byte calendar form (two-digit year, local wall
// clock) and the Sorrel seconds form, and their conversion to seconds since
// 1970. Results keep the recorders' 32-bit range: anything outside
// 0..2^31-1 is -1, as on the 32-bit C run time the files were made for.
#pragma once

#include <cstdint>

#include "readers/common/reader_profile.h"

namespace qm::readers {

inline constexpr std::int32_t kNoTime = -1;

// Calendar stamp byte positions.
enum CalendarByte : int {
  kCalYear = 0, kCalMonth, kCalDay, kCalHour, kCalMinute, kCalSecond, kCalFraction, kCalDaylight
};

// Whether a seconds count fits the recorders' signed 32-bit time.
constexpr bool fitsRecorderTime(long long seconds) {
  return seconds >= 0 && seconds <= 0x7FFFFFFFLL;
}

// Converts one calendar stamp to seconds since 1970, or -1. A stamp marked
// invalid by the profile gets its fraction byte set to 0xFF.
std::int32_t recorderTimeToTime(std::uint8_t (&stamp)[8], const ReaderProfile& profile);

// Sorrel: rewrites a calendar stamp in place as (i32 seconds, i32 ms), host order.
void calendarToSecondsMs(std::uint8_t (&stamp)[8]);
// Sorrel: rewrites a host-order seconds-form stamp (u32 s, u16 unit, i16
// value) in place as (i32 seconds, i32 ms).
void secondsFormToSecondsMs(std::uint8_t (&stamp)[8]);
// Sorrel write path: the reverse of the two above, in place.
void secondsMsToCalendar(std::uint8_t (&stamp)[8]);
void secondsMsToSecondsForm(std::uint8_t (&stamp)[8]);

// Milliseconds of a host-order (u16 unit, i16 value) pair: unit 1 counts
// seconds, any other unit milliseconds.
std::int32_t unitValueToMs(const std::uint8_t (&pair)[4]);
// Replaces such a pair in place by its i32 milliseconds.
void unitValueToMsInPlace(std::uint8_t (&pair)[4]);

}  // namespace qm::readers
