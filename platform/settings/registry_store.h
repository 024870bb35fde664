// A hierarchical store of named values under key paths such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\Brumholt Quillmark"; key paths and value names
// are compared without regard to letter case.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace qm::platform {

using RegistryValue = std::variant<std::string, std::uint32_t>;

enum class RegistryRead { Found, NoKey, NoValue };

struct RegistryLookup {
  RegistryRead status = RegistryRead::NoKey;
  RegistryValue value;
};

class RegistryStore {
 public:
  virtual ~RegistryStore() = default;

  // Creates the key and every missing key above it; true when it exists afterwards.
  virtual bool createKey(const std::string& keyPath) = 0;
  virtual RegistryLookup readValue(const std::string& keyPath, const std::string& name) const = 0;
  // Writes into an existing key only; false when the key is missing or the store cannot be written.
  virtual bool writeValue(const std::string& keyPath, const std::string& name, const RegistryValue& value) = 0;
  // True when the value is gone afterwards.
  virtual bool deleteValue(const std::string& keyPath, const std::string& name) = 0;
};

}  // namespace qm::platform
