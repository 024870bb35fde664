// The registry of this machine: a settings file of Quillmark's own, with the
// autostart key on an XDG autostart folder.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/settings/autostart_registry_store.h"
#include "platform/settings/file_registry_store.h"

namespace qm::platform {

class SystemRegistryStore final : public RegistryStore {
 public:
  // The user's, in the configuration folder where one may be kept
  // (configHomeToKeepIn), else in memory for the run only: nothing is read
  // from or written into a home that is missing or another user's, nor into
  // a configuration folder of another's.
  SystemRegistryStore();
  // Either given as nothing is kept for the run only.
  SystemRegistryStore(std::optional<std::filesystem::path> registryFile,
                      std::optional<std::filesystem::path> autostartFolder)
      : file_(std::move(registryFile)), autostart_(file_, std::move(autostartFolder)) {}

  bool createKey(const std::string& keyPath) override { return autostart_.createKey(keyPath); }
  RegistryLookup readValue(const std::string& keyPath, const std::string& name) const override {
    return autostart_.readValue(keyPath, name);
  }
  bool writeValue(const std::string& keyPath, const std::string& name, const RegistryValue& value) override {
    return autostart_.writeValue(keyPath, name, value);
  }
  bool deleteValue(const std::string& keyPath, const std::string& name) override {
    return autostart_.deleteValue(keyPath, name);
  }

 private:
  explicit SystemRegistryStore(const std::optional<std::filesystem::path>& configHome);

  FileRegistryStore file_;  // wrapped by the autostart store, so declared first
  AutostartRegistryStore autostart_;
};

}  // namespace qm::platform
