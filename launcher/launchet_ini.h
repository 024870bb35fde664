// Launchet.ini, read once: the launcher's reads are look-ups in what was read.
#pragma once

#include <string>
#include <string_view>

#include "app/services/ini_registry/ini_document.h"

namespace qm::launchet {

class LaunchetIni {
 public:
  // A file that is missing or cannot be read reads as one without keys.
  explicit LaunchetIni(std::string path);

  // The value of the key, or `fallback` when the section or key is missing.
  std::string ReadWert(std::string_view section, std::string_view key, std::string_view fallback) const;
  // Write into the file itself; what was read stays as it was. False when the
  // text or the file cannot be written.
  bool WriteToIni(std::string_view section, std::string_view key, std::string_view value) const;
  bool DeleteAbschnitt(std::string_view section) const;

 private:
  std::string path_;
  services::IniDocument document_;
};

}  // namespace qm::launchet
