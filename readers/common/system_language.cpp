/*
 * Maps the process locale, or a test override, to a Windows-style language identifier and then to
 * the recorder libraries' language code, using one table of eight languages. SystemLanguage::code
 * resolves the locale name and looks up its primary id. It drops languages outside the
 * four-language set when the profile does not map all of them, fills the optional outputs and
 * caches the code in stored_. Only a call with all three outputs null reuses the cache; any other
 * call detects the language again and overwrites the cache.
 */
#include "readers/common/system_language.h"

#include <cstdlib>
#include <cstring>

namespace qm::readers {
namespace {

struct Language {
  const char* iso;          // ISO 639-1 code as in locale names
  std::uint16_t primaryId;  // Windows primary language identifier
  LanguageCode code;
  const char* englishName;
  bool fourLanguageSet;     // recognised by the libraries that know only four
};

constexpr Language kLanguages[] = {
    {"de", 0x07, kGerman, "German", true},      {"en", 0x09, kEnglish, "English", true},
    {"es", 0x0A, kSpanish, "Spanish", false},   {"fr", 0x0C, kFrench, "French", true},
    {"it", 0x10, kItalian, "Italian", false},   {"ja", 0x11, kJapanese, "Japanese", true},
    {"pt", 0x16, kPortuguese, "Portuguese", false}, {"ru", 0x19, kRussian, "Russian", false},
};

constexpr std::uint16_t kPrimaryMask = 0x3FF;
constexpr std::uint16_t kSublangDefault = 0x01 << 10;
constexpr std::uint16_t kEnglishId = 0x09 | kSublangDefault;

const Language* byPrimaryId(std::uint16_t id) {
  for (const auto& l : kLanguages) {
    if (l.primaryId == (id & kPrimaryMask)) return &l;
  }
  return nullptr;
}

}  // namespace

std::uint16_t languageIdOfLocale(const std::string& localeName) {
  if (localeName.empty() || localeName == "C" || localeName.rfind("C.", 0) == 0 ||
      localeName == "POSIX") {
    return kEnglishId;
  }
  // The ISO code is the text before the first '_', '.' or '@'. For example, "de_DE.UTF-8" gives
  // "de", which maps to 0x07 | 0x400 = 0x407.
  const std::string iso = localeName.substr(0, localeName.find_first_of("_.@"));
  for (const auto& l : kLanguages) {
    if (iso == l.iso) return static_cast<std::uint16_t>(l.primaryId | kSublangDefault);
  }
  return 0;
}

std::string processLocaleName() {
  // The order POSIX gives for the language of messages.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

int SystemLanguage::code(char* name, std::int32_t* reserved, std::int32_t* languageId) {
  if (!name && !reserved && !languageId && stored_ >= 0) return stored_;

  const std::uint16_t id = languageIdOfLocale(localeOverride_ ? *localeOverride_ : processLocaleName());
  const Language* language = byPrimaryId(id);
  // Under the Teal profile, "es_ES" is dropped here: the code becomes 0 and the name empty, while
  // languageId still receives 0x40A.
  if (language && !profile_.mapsAllLanguages && !language->fourLanguageSet) language = nullptr;

  if (name) {
    const char* text = language ? language->englishName : "";
    std::memcpy(name, text, std::strlen(text) + 1);  // every name fits kLanguageNameSize
  }
  if (reserved) *reserved = 0;
  if (languageId) *languageId = id;
  stored_ = language ? language->code : kLanguageNone;
  return stored_;
}

}  // namespace qm::readers
