// The reader libraries were built at different times and treat recorder
// times and texts slightly differently. One implementation serves them all;
// each library picks its profile here.
#pragma once

#include <cstdint>

namespace qm::readers {

// How a calendar stamp is recognised as "no time".
enum class InvalidTimeMarker {
  None,              // never (Sorrel converts every stamp)
  SecondsFF,         // seconds byte 0xFF
  SecondsFrom0x80,   // seconds byte 0x80 or above
};

// How the daylight-saving byte of a calendar stamp is applied.
enum class DaylightSaving {
  StandardMinusHour,  // convert as standard time, subtract 3600 s when the byte is set
  FlagFromByte,       // hand the byte to mktime as its daylight-saving flag
};

struct ReaderProfile {
  const char* library;
  InvalidTimeMarker invalidTime;
  DaylightSaving daylightSaving;
  bool mapsAllLanguages;  // false: only German, English, French and Japanese are recognised
  int knownLanguageFirst;  // language codes in [first, last] count as known
  int knownLanguageLast;
  std::uint8_t degreeByte;     // what a caret becomes in a known language
  bool replacesE1ToE7;         // bytes 0xE1..0xE7 become the replacement character
};

inline constexpr ReaderProfile kSorrelProfile{
    "DllSorrelFileAccess", InvalidTimeMarker::None, DaylightSaving::StandardMinusHour,
    true, 1, 8, 0xB0, false};
inline constexpr ReaderProfile kTealProfile{
    "DllTealFileAccess", InvalidTimeMarker::SecondsFF, DaylightSaving::StandardMinusHour,
    false, 1, 4, 0xB0, true};
inline constexpr ReaderProfile kLumoProfile{
    "DllLumoFileAccess", InvalidTimeMarker::SecondsFF, DaylightSaving::StandardMinusHour,
    true, 1, 8, 0xB0, true};
inline constexpr ReaderProfile kVelExtProfile{
    "DllVelExtFileAccess", InvalidTimeMarker::SecondsFrom0x80, DaylightSaving::FlagFromByte,
    true, 1, 1, 0xDF, true};
inline constexpr ReaderProfile kVelStdProfile{
    "DllVelEventDisplayFile32", InvalidTimeMarker::SecondsFrom0x80, DaylightSaving::FlagFromByte,
    true, 1, 8, 0xB0, true};

}  // namespace qm::readers
