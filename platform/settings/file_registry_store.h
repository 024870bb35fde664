// The registry store kept in one text file, shared by the programs of one user.
#pragma once

#include <filesystem>

#include "platform/settings/registry_store.h"

namespace qm::platform {

class FileRegistryStore : public RegistryStore {
 public:
  explicit FileRegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

  bool createKey(const std::string& keyPath) override;
  RegistryLookup readValue(const std::string& keyPath, const std::string& name) const override;
  bool writeValue(const std::string& keyPath, const std::string& name, const RegistryValue& value) override;
  bool deleteValue(const std::string& keyPath, const std::string& name) override;

 private:
  std::filesystem::path file_;
};

}  // namespace qm::platform
