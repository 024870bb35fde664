// The current user's settings of an application, kept in the program's
// registry store under HKEY_CURRENT_USER\Software\<application>\<section>.
#pragma once

#include <string>

#include "platform/settings/registry_store.h"

namespace qm::controls {

class UserSettings {
 public:
  explicit UserSettings(platform::RegistryStore& store) : store_(store) {}

  // The stored text, or `defaultValue` when nothing text-like is stored.
  std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // False when the store cannot be written.
  bool SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                   const std::string& value);
  // True when the setting is gone afterwards.
  bool DeleteSetting(const std::string& application, const std::string& section, const std::string& key);

 private:
  platform::RegistryStore& store_;
};

}  // namespace qm::controls
