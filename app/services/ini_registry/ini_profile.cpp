/*
 * Reads and writes single INI keys without the INI class. Reads go through readIfPresent, so a
 * missing file is not created; writes go through ini::writeValue.
 */
#include "app/services/ini_registry/ini_profile.h"

#include "app/services/ini_registry/ini_file_access.h"

namespace qm::services {
namespace {

// The lookup's buffer holds 255 characters with the terminator.
constexpr std::size_t kValueLimit = 254;

}  // namespace

std::string profileValue(const IniDocument& document, std::string_view section, std::string_view key,
                         const std::string& defaultValue) {
  const auto value = document.value(section, key);
  // A key present with an empty value returns "" rather than the default, because only a missing
  // value picks the default.
  return value ? ini::cutToBytes(*value, kValueLimit) : defaultValue;
}

std::string fkt_readini(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& defaultValue) {
  return profileValue(ini::readIfPresent(file), section, key, defaultValue);
}

bool fkt_writeini(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) {
  return ini::writeValue(file, section, key, value);
}

}  // namespace qm::services
