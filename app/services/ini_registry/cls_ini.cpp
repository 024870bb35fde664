/*
 * clsINI reads and writes one settings file per call: an explicit location is used when given,
 * otherwise the default path built from the program folder, fkt_exename and ".ini"; reads go
 * through ini::readEnsured, changes through ini::writeValue or ini::update. Section and key lists
 * come back as one text with NUL characters between names, or DefaultReturnValue_ when the list is
 * empty.
 */
#include "app/services/ini_registry/cls_ini.h"

#include "app/services/ini_registry/ini_file_access.h"
#include "app/services/program/program_name.h"

namespace qm::services {
namespace {

// The value lookup's buffer holds 700 characters with the terminator.
constexpr std::size_t kValueLimit = 699;

}  // namespace

// program_ is set in the initializer list before ResetINIFilePath reads it to build INIFile_.
clsINI::clsINI(platform::ProgramLocation program) : program_(std::move(program)) { ResetINIFilePath(); }

void clsINI::ResetINIFilePath() {
  std::string folder = program_.folder;
  // A folder without a trailing slash still joins, so /opt/qm gives /opt/qm/ followed by the name
  // and .ini.
  if (!folder.ends_with('/')) folder += '/';
  INIFile_ = folder + fkt_exename(program_, false) + ".ini";
}

std::string clsINI::chosenFile(std::string_view INIFileLoc) const {
  return INIFileLoc.empty() ? INIFile_ : std::string(INIFileLoc);
}

std::string clsINI::joinedOrDefault(const std::vector<std::string>& names) const {
  // An empty list, including one for a section that is missing, gives DefaultReturnValue_ instead
  // of an empty text.
  if (names.empty()) return DefaultReturnValue_;
  std::string joined;
  for (const auto& name : names) {
    // The separator goes only between names, so sections A and B give "A", a NUL, "B", with no NUL
    // at the end.
    if (!joined.empty()) joined += '\0';
    joined += name;
  }
  return joined;
}

bool clsINI::CreateKeyValue(std::string_view Section, std::string_view Key, std::string_view Value,
                            std::string_view INIFileLoc) const {
  return ini::writeValue(chosenFile(INIFileLoc), Section, Key, Value);
}

bool clsINI::CreateKey(std::string_view Section, std::string_view Key, std::string_view INIFileLoc) const {
  return CreateKeyValue(Section, Key, {}, INIFileLoc);
}

bool clsINI::DeleteKeyValue(std::string_view Section, std::string_view Key, std::string_view INIFileLoc) const {
  // Takes the same empty-value write as CreateKey; removing the key is DeleteKey.
  return CreateKeyValue(Section, Key, {}, INIFileLoc);
}

bool clsINI::DeleteKey(std::string_view Section, std::string_view Key, std::string_view INIFileLoc) const {
  return ini::update(chosenFile(INIFileLoc), [&](IniDocument& document) { document.removeKey(Section, Key); });
}

bool clsINI::DeleteSection(std::string_view Section, std::string_view INIFileLoc) const {
  return ini::update(chosenFile(INIFileLoc), [&](IniDocument& document) { document.removeSection(Section); });
}

std::string clsINI::GetKeyValue(std::string_view Section, std::string_view Key, std::string_view INIFileLoc,
                                std::string_view DefaultValue) const {
  const auto value = ini::readEnsured(chosenFile(INIFileLoc)).value(Section, Key);
  // A missing key and an empty value both give DefaultValue.
  if (!value || value->empty()) return std::string(DefaultValue);
  return ini::cutToBytes(*value, kValueLimit);
}

std::string clsINI::GetKeysInSection(std::string_view Section, std::string_view INIFileLoc) const {
  return joinedOrDefault(ini::readEnsured(chosenFile(INIFileLoc)).keys(Section).value_or(std::vector<std::string>{}));
}

std::string clsINI::GetSections(std::string_view INIFileLoc) const {
  return joinedOrDefault(ini::readEnsured(chosenFile(INIFileLoc)).sections());
}

bool clsINI::RenameKey(std::string_view Section, std::string_view CurrentKey, std::string_view NewKey,
                       std::string_view INIFileLoc) const {
  const std::string file = chosenFile(INIFileLoc);
  // ensureFile is called before the name checks, so it runs even when the rename is then refused
  // with false.
  ini::ensureFile(file);
  if (!ini::isWritableSection(Section) || !ini::isWritableKey(NewKey)) return false;
  return ini::update(file, [&](IniDocument& document) { document.renameKey(Section, CurrentKey, NewKey); });
}

bool clsINI::RenameSection(std::string_view CurrentSection, std::string_view NewSection,
                           std::string_view INIFileLoc) const {
  const std::string file = chosenFile(INIFileLoc);
  ini::ensureFile(file);
  if (!ini::isWritableSection(NewSection)) return false;
  return ini::update(file, [&](IniDocument& document) { document.renameSection(CurrentSection, NewSection); });
}

}  // namespace qm::services
