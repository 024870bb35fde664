/*
 * Reads the ini file once at construction and answers ReadWert from that copy. WriteToIni and
 * DeleteAbschnitt change the file on disk through services::ini, so this object's later reads do
 * not see those changes.
 */
#include "launcher/launchet_ini.h"

#include "app/services/ini_registry/ini_file_access.h"

namespace qm::launchet {

// `document_` is read from `path_`, so `path_` must be declared before it, as it is.
LaunchetIni::LaunchetIni(std::string path)
    : path_(std::move(path)), document_(services::ini::readIfPresent(path_)) {}

std::string LaunchetIni::ReadWert(std::string_view section, std::string_view key, std::string_view fallback) const {
  return document_.value(section, key).value_or(std::string(fallback));
}

bool LaunchetIni::WriteToIni(std::string_view section, std::string_view key, std::string_view value) const {
  return services::ini::writeValue(path_, section, key, value);
}

bool LaunchetIni::DeleteAbschnitt(std::string_view section) const {
  return services::ini::update(path_, [&](services::IniDocument& document) { document.removeSection(section); });
}

}  // namespace qm::launchet
