// Single reads and writes of INI keys for the language files, where a key
// with an empty value is a text of its own.
#pragma once

#include <string>
#include <string_view>

#include "app/services/ini_registry/ini_document.h"

namespace qm::services {

// The key's value (at most 254 bytes), empty when the key is present but
// empty; the default when the file, the section or the key is missing. A
// missing file is not created.
std::string fkt_readini(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& defaultValue);

// fkt_readini on a document already read.
std::string profileValue(const IniDocument& document, std::string_view section, std::string_view key,
                         const std::string& defaultValue);

// Key = value into [section]; true when it was written.
bool fkt_writeini(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value);

}  // namespace qm::services
