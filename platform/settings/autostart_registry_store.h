// The registry store with the autostart key mapped onto XDG autostart
// entries: a string value <name> under the key "SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
// of the machine or the user is the desktop entry <autostart folder>/<name>.desktop
// that starts the quoted program path. Every other key goes to the wrapped
// store, and without an autostart folder the autostart key too.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/settings/registry_store.h"

namespace qm::platform {

class AutostartRegistryStore : public RegistryStore {
 public:
  AutostartRegistryStore(RegistryStore& other, std::optional<std::filesystem::path> autostartFolder)
      : other_(other), folder_(std::move(autostartFolder)) {}

  bool createKey(const std::string& keyPath) override;
  RegistryLookup readValue(const std::string& keyPath, const std::string& name) const override;
  bool writeValue(const std::string& keyPath, const std::string& name, const RegistryValue& value) override;
  bool deleteValue(const std::string& keyPath, const std::string& name) override;

 private:
  // True for the autostart key where it has its folder.
  bool isEntryKey(const std::string& keyPath) const;
  // The entry's file, or nothing when the name cannot be a file name.
  std::optional<std::filesystem::path> entryFile(const std::string& name) const;

  RegistryStore& other_;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace qm::platform
