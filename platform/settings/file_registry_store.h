// The registry store kept in one text file, shared by the programs of one
// user; where no file can be kept, in memory for the run only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/settings/registry_store.h"

namespace qm::platform {

class FileRegistryStore : public RegistryStore {
 public:
  // Without a file the store starts empty and keeps nothing past the run.
  explicit FileRegistryStore(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

  bool createKey(const std::string& keyPath) override;
  RegistryLookup readValue(const std::string& keyPath, const std::string& name) const override;
  bool writeValue(const std::string& keyPath, const std::string& name, const RegistryValue& value) override;
  bool deleteValue(const std::string& keyPath, const std::string& name) override;

 private:
  using Change = std::function<std::optional<std::string>(const std::string& current)>;

  std::string storedText() const;
  // `change` applied as updateFileLocked applies it, to the file or to the run's text.
  bool update(const Change& change);

  std::optional<std::filesystem::path> file_;
  std::string runOnly_;  // the store's text where it has no file
};

}  // namespace qm::platform
