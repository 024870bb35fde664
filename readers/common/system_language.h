// The system language that decides how recorder texts are cleaned. On this
// platform it is the language of the process locale (LC_ALL, else
// LC_MESSAGES, else LANG).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "readers/common/reader_profile.h"

namespace qm::readers {

// Language codes as the recorder libraries count them.
enum LanguageCode : int {
  kLanguageNone = 0, kJapanese, kEnglish, kFrench, kGerman, kRussian, kSpanish, kItalian,
  kPortuguese
};

// Windows-style language identifier (primary language in the low 10 bits)
// of a locale name such as "de_DE.UTF-8"; "C" and "POSIX" count as English,
// a language outside the recorders' eight gives 0.
std::uint16_t languageIdOfLocale(const std::string& localeName);

// The locale name the process runs under: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and non-empty, else "C".
std::string processLocaleName();

// One library's language detection. The first determination is kept for
// later calls that ask for the code only, as the libraries always did.
class SystemLanguage {
 public:
  // `localeOverride` replaces the process locale (tests).
  explicit SystemLanguage(const ReaderProfile& profile,
                          std::optional<std::string> localeOverride = std::nullopt)
      : profile_(profile), localeOverride_(std::move(localeOverride)) {}

  // Language code 0..8. Each output may be null: `name` receives the English
  // name of the language or "" (at most 16 bytes with the NUL), `reserved`
  // receives 0, `languageId` the full language identifier.
  int code(char* name = nullptr, std::int32_t* reserved = nullptr,
           std::int32_t* languageId = nullptr);

  bool knows(int code) const {
    return code >= profile_.knownLanguageFirst && code <= profile_.knownLanguageLast;
  }

 private:
  const ReaderProfile& profile_;
  std::optional<std::string> localeOverride_;
  int stored_ = -1;  // not determined yet
};

inline constexpr std::size_t kLanguageNameSize = 16;

}  // namespace qm::readers
