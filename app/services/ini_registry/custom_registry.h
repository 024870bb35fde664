// Registry values named by one key path text such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\Brumholt Quillmark". Reads report failure in
// band ("" or "Error"); writes and deletions fail silently.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/services/reports/notifier.h"
#include "platform/settings/registry_store.h"

namespace qm::services {

class CustomRegistry {
 public:
  CustomRegistry(platform::RegistryStore& store, const Notifier& notifier) : store_(store), notifier_(notifier) {}

  // The predefined key of a root name (letter case counts), 0 for any other name.
  static std::uint32_t fkt_reghkey(const std::string& rootName);
  // Splits the path into root and sub-key. A path that does not begin with
  // "HKEY_" or that ends with "\" is told to the user ("Incorrect Format:")
  // and gives root 0.
  void sub_regsplitkey(std::string& path, std::uint32_t& root) const;

  void fkt_regcreatekey(const std::string& keyPath);
  void fkt_regsetstring(const std::string& keyPath, const std::string& valueName, const std::string& text);
  void fkt_regsetdword(const std::string& keyPath, const std::string& valueName, std::uint32_t number);
  // Empty when the key cannot be opened; "Error" when the value is missing
  // or longer than 254 characters; else the text without blanks at either end.
  std::string fkt_reggetvalue(const std::string& keyPath, const std::string& valueName) const;
  // fkt_reggetvalue cut before its first NUL character.
  std::string fkt_reggetstring(const std::string& keyPath, const std::string& valueName) const;
  // Nothing stands for the result "Error": no such key or no number value.
  std::optional<std::uint32_t> fkt_reggetdword(const std::string& keyPath, const std::string& valueName) const;
  void sub_regdeletevalue(std::uint32_t root, const std::string& subKey, const std::string& valueName);

 private:
  // The store's key path of a path text, or nothing for a path of no root.
  std::optional<std::string> storePath(const std::string& keyPath) const;

  platform::RegistryStore& store_;
  const Notifier& notifier_;
};

}  // namespace qm::services
