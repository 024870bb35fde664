/*
 * Joins application and section into one registry key path, then reads, writes or deletes a single
 * named value there through the RegistryStore.
 */
#include "app/controls/common/user_settings.h"

namespace qm::controls {
namespace {

std::string keyPath(const std::string& application, const std::string& section) {
  // Application "Tool" and section "View" give HKEY_CURRENT_USER\Software\Tool\View.
  return "HKEY_CURRENT_USER\\Software\\" + application + "\\" + section;
}

}  // namespace

std::string UserSettings::GetSetting(const std::string& application, const std::string& section,
                                     const std::string& key, const std::string& defaultValue) const {
  const platform::RegistryLookup lookup = store_.readValue(keyPath(application, section), key);
  const auto* text = std::get_if<std::string>(&lookup.value);
  // A value that is found but is not a string falls back to defaultValue. So does any status other
  // than Found.
  return lookup.status == platform::RegistryRead::Found && text ? *text : defaultValue;
}

bool UserSettings::SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                               const std::string& value) {
  const std::string path = keyPath(application, section);
  // The key is created before the write. If creation fails, && skips the write and the result is
  // false.
  return store_.createKey(path) && store_.writeValue(path, key, value);
}

bool UserSettings::DeleteSetting(const std::string& application, const std::string& section,
                                 const std::string& key) {
  return store_.deleteValue(keyPath(application, section), key);
}

}  // namespace qm::controls
