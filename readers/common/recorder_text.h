// Cleans a text taken from (or going into) a recorder file, in place, under
// a 32-bit option word.
#pragma once

#include <cstdint>

#include "readers/common/reader_profile.h"
#include "readers/common/system_language.h"

namespace qm::readers {

// Option word bits.
inline constexpr std::uint32_t kTextDirectionMask = 0xF0000000;
inline constexpr std::uint32_t kTextDirectionRead = 0x00000000;   // file to program
inline constexpr std::uint32_t kTextDirectionWrite = 0x30000000;  // program to file
inline constexpr std::uint32_t kTextKeepCaret = 0x2000000;   // unconverted caret stays a caret
inline constexpr std::uint32_t kTextBlankReplacement = 0x1000000;  // else "?"
inline constexpr std::uint32_t kTextTrimTrailingBlanks = 0x100000;
inline constexpr std::uint32_t kTextCaretIsDegree = 0x100;

// The option words the readers use.
inline constexpr std::uint32_t kTextReadUsual = 0x1100100;
inline constexpr std::uint32_t kTextReadKeepCaret = 0x3100100;
inline constexpr std::uint32_t kTextReadTrimOnly = 0x100000;
// Direction 3 in the direction bits; written by the recorder tools as
// 0x3000100, which puts the 3 below the direction bits and would select reading.
inline constexpr std::uint32_t kTextWrite = 0x30000100;

// Converts the NUL-terminated text of `length` bytes. A NUL, LF or CR ends
// the walk; what follows it is left alone. A null text or a length of 0 or
// less does nothing.
void convertRecorderText(char* text, std::int32_t length, std::uint32_t optionWord,
                         const ReaderProfile& profile, SystemLanguage& language);

}  // namespace qm::readers
