/*
 * Loads, saves and deletes whole-number values in one of two stores chosen by saveIn: a section of
 * an INI file, or the user-settings store under a fixed application name. Values are written as
 * decimal text and read back with half-to-even rounding. Every failure, including an empty key and
 * a thrown exception, is passed to the error sink instead of being returned, so callers go on with
 * the default.
 */
#include "app/controls/extender/persistent_values.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "app/controls/common/user_settings.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/options/option_values.h"
#include "platform/text/ascii_case.h"

namespace qm::controls {
namespace {

constexpr const char* kSection = "ReriFormPersistents";
constexpr const char* kApplication = "Quillmark";

// The number a stored text begins with, rounded half to even; a number
// beyond the 32-bit range is a failure, as a conversion overflow is.
std::int32_t storedNumber(const std::string& text) {
  // Example: a stored "12.5" loads as 12 and "13.5" loads as 14.
  const double value = std::nearbyint(services::optionNumber(text));
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    // The exception is caught in PersistentValueLoad, reported as kReriLoadValueFailed, and the
    // default is returned.
    throw std::overflow_error("Overflow");
  }
  return static_cast<std::int32_t>(value);
}

// The INI class for a file given by path; its own default path is never used.
services::clsINI iniFile() { return services::clsINI(platform::ProgramLocation{}); }

// The keys come as one string separated by NUL characters; each piece is compared with the key
// without regard to case. Example: "Main-FormPosX\0Main-FormPosY" matches "main-formposy".
bool sectionHasKey(const std::string& keys, const std::string& key) {
  std::size_t start = 0;
  while (start <= keys.size()) {
    const std::size_t end = std::min(keys.find('\0', start), keys.size());
    if (platform::equalsIgnoringCase(std::string_view(keys).substr(start, end - start), key)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::int32_t PersistentValues::loadFromIni(const std::string& key, std::int32_t defaultValue) const {
  const services::clsINI ini = iniFile();
  const std::string text = ini.GetKeyValue(kSection, key, environment_.iniStorePath);
  // A non-empty value is parsed; an empty one may mean the key is missing or that it is there with
  // no text.
  if (!text.empty()) return storedNumber(text);
  // Only a key that is present but empty is reported; a missing key quietly gives the default.
  if (sectionHasKey(ini.GetKeysInSection(kSection, environment_.iniStorePath), key)) {
    error_(reriFormError(kReriEmptyIniValue, "Cannot read value (" + key + ") from INI file", "PersistentValueLoad"));
  }
  return defaultValue;
}

std::int32_t PersistentValues::PersistentValueLoad(std::int32_t saveIn, const std::string& key,
                                                   std::int32_t defaultValue) const {
  // An empty key is reported and yields 0, not the default.
  if (key.empty()) {
    error_(emptyKeyError("PersistentValueLoad"));
    return 0;
  }
  try {
    switch (saveIn) {
      case kSaveInIniFile:
        return loadFromIni(key, defaultValue);
      case kSaveInUserSettings:
        // The default goes in as text, so a missing setting parses back to the default itself.
        return storedNumber(UserSettings(environment_.userStore)
                                .GetSetting(kApplication, kSection, key, std::to_string(defaultValue)));
      default:
        // Any other saveIn reads nothing.
        return defaultValue;
    }
  } catch (const std::exception& failure) {
    error_(reriFormError(kReriLoadValueFailed, failure.what(), "PersistentValueLoad"));
    return defaultValue;
  }
}

void PersistentValues::PersistentValueSave(std::int32_t saveIn, const std::string& key, std::int32_t value) const {
  if (key.empty()) {
    error_(emptyKeyError("PersistentValueSave"));
    return;
  }
  const std::string text = std::to_string(value);
  try {
    // Only the store that saveIn names is written. A failed write is reported; any other saveIn
    // writes nowhere and reports nothing.
    if (saveIn == kSaveInIniFile && !iniFile().CreateKeyValue(kSection, key, text, environment_.iniStorePath)) {
      error_(reriFormError(kReriIniWriteFailed, "Cannot write value '" + key + "' to INI file", "PersistentValueSave"));
    } else if (saveIn == kSaveInUserSettings &&
               !UserSettings(environment_.userStore).SaveSetting(kApplication, kSection, key, text)) {
      error_(reriFormError(kReriSaveFailed, "Cannot save setting '" + key + "'", "PersistentValueSave"));
    }
  } catch (const std::exception& failure) {
    error_(reriFormError(kReriSaveFailed, failure.what(), "PersistentValueSave"));
  }
}

void PersistentValues::PersistentValueDelete(std::int32_t saveIn, const std::string& key) const {
  if (key.empty()) {
    error_(emptyKeyError("PersistentValueDelete"));
    return;
  }
  try {
    // A delete that the INI class reports as failed is reported with the INI-write number.
    if (saveIn == kSaveInIniFile && !iniFile().DeleteKey(kSection, key, environment_.iniStorePath)) {
      error_(reriFormError(kReriIniWriteFailed, "Cannot delete key '" + key + "' from INI file",
                           "PersistentValueDelete"));
    } else if (saveIn == kSaveInUserSettings &&
               !UserSettings(environment_.userStore).DeleteSetting(kApplication, kSection, key)) {
      error_(reriFormError(kReriDeleteFailed, "Cannot delete setting '" + key + "'", "PersistentValueDelete"));
    }
  } catch (const std::exception& failure) {
    error_(reriFormError(kReriDeleteFailed, failure.what(), "PersistentValueDelete"));
  }
}

}  // namespace qm::controls
