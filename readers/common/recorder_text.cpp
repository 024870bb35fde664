/*
 * Cleans a recorder text in place, byte by byte, until a NUL, LF or CR or until `length` bytes
 * have been seen. The direction bits choose the substitution. Reading turns a caret into the
 * profile's degree byte or a replacement, and 0xE1..0xE7 into the replacement. Writing turns
 * degree signs back into carets and question marks into blanks. Any other direction copies the
 * bytes unchanged. While walking, the code tracks where the latest run of blanks starts, so
 * trimming can zero the blanks that reach the end of the walk.
 */
#include "readers/common/recorder_text.h"

#include <cstring>

namespace qm::readers {
namespace {

constexpr unsigned char kCaret = '^';
constexpr unsigned char kBlank = ' ';
constexpr unsigned char kQuestionMark = '?';
// Degree signs of the code pages the recorders write (0xDF in the Japanese one).
constexpr unsigned char kDegreeSigns[] = {0xB0, 0xDF};

bool endsWalk(unsigned char b) { return b == 0 || b == '\n' || b == '\r'; }

unsigned char readSubstitute(unsigned char b, std::uint32_t option, bool languageKnown,
                             const ReaderProfile& profile) {
  const unsigned char replacement = (option & kTextBlankReplacement) ? kBlank : kQuestionMark;
  if (b == kCaret) {
    if (!(option & kTextCaretIsDegree)) return b;
    if (languageKnown) return profile.degreeByte;
    // An unknown language keeps the caret only with kTextKeepCaret. For example, kTextReadUsual
    // (0x1100100) lacks that bit, so '^' becomes a blank, while kTextReadKeepCaret (0x3100100)
    // leaves '^' as it is.
    return (option & kTextKeepCaret) ? kCaret : replacement;
  }
  if (b >= 0xE1 && b <= 0xE7 && profile.replacesE1ToE7) return replacement;
  return b;
}

unsigned char writeSubstitute(unsigned char b, std::uint32_t option) {
  if ((option & kTextCaretIsDegree) && (b == kDegreeSigns[0] || b == kDegreeSigns[1])) return kCaret;
  if (b == kQuestionMark) return kBlank;
  return b;
}

}  // namespace

void convertRecorderText(char* text, std::int32_t length, std::uint32_t optionWord,
                         const ReaderProfile& profile, SystemLanguage& language) {
  if (!text || length <= 0) return;
  const bool languageKnown = language.knows(language.code());
  const std::uint32_t direction = optionWord & kTextDirectionMask;
  const bool trim = optionWord & kTextTrimTrailingBlanks;

  auto* bytes = reinterpret_cast<unsigned char*>(text);
  std::int32_t end = length;
  std::int32_t blankRun = -1;  // start of the latest run of blanks, -1 when none is open
  for (std::int32_t i = 0; i < length; ++i) {
    unsigned char b = bytes[i];
    if (endsWalk(b)) {
      end = i;
      break;
    }
    if (direction == kTextDirectionRead) {
      b = readSubstitute(b, optionWord, languageKnown, profile);
    } else if (direction == kTextDirectionWrite) {
      b = writeSubstitute(b, optionWord);
    }
    bytes[i] = b;
    if (b != kBlank) {
      blankRun = -1;
    } else if (blankRun < 0) {
      blankRun = i;
    }
  }
  // blankRun is reset by every non-blank, so only a run that reaches `end` survives. For example,
  // "AB  " of length 4 gives blankRun 2 and end 4, and bytes 2 and 3 are zeroed.
  if (trim && blankRun >= 0) std::memset(bytes + blankRun, 0, static_cast<std::size_t>(end - blankRun));
}

}  // namespace qm::readers
