// The INI file class: every read and write of the option and language files
// goes through it. Each call goes to the file; nothing is cached.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process/program_location.h"

namespace qm::services {

class clsINI {
 public:
  explicit clsINI(platform::ProgramLocation program);

  const std::string& INIFile() const { return INIFile_; }
  void setINIFile(std::string INIFileIn) { INIFile_ = std::move(INIFileIn); }
  const std::string& DefaultReturnValue() const { return DefaultReturnValue_; }
  void setDefaultReturnValue(std::string RetVal) { DefaultReturnValue_ = std::move(RetVal); }

  // INIFile := program folder + "/" + program name + ".ini".
  void ResetINIFilePath();

  // An empty INIFileLoc means INIFile. The writes return false when nothing
  // could be written: a missing folder, no access, or a name or value that
  // would change the file's layout (line breaks, "]" in a section name, "="
  // in a key name).
  bool CreateKeyValue(std::string_view Section, std::string_view Key, std::string_view Value,
                      std::string_view INIFileLoc = {}) const;
  bool CreateKey(std::string_view Section, std::string_view Key, std::string_view INIFileLoc = {}) const;
  bool DeleteKeyValue(std::string_view Section, std::string_view Key, std::string_view INIFileLoc = {}) const;
  bool DeleteKey(std::string_view Section, std::string_view Key, std::string_view INIFileLoc = {}) const;
  bool DeleteSection(std::string_view Section, std::string_view INIFileLoc = {}) const;

  // The reads and the renames create a missing file and throw
  // std::system_error when the file cannot be opened.
  //
  // The key's value (at most 699 bytes), or DefaultValue when the key is
  // missing or its value empty.
  std::string GetKeyValue(std::string_view Section, std::string_view Key, std::string_view INIFileLoc = {},
                          std::string_view DefaultValue = {}) const;
  // The names joined by NUL characters; DefaultReturnValue when there are none.
  std::string GetKeysInSection(std::string_view Section, std::string_view INIFileLoc = {}) const;
  std::string GetSections(std::string_view INIFileLoc = {}) const;

  bool RenameKey(std::string_view Section, std::string_view CurrentKey, std::string_view NewKey,
                 std::string_view INIFileLoc = {}) const;
  bool RenameSection(std::string_view CurrentSection, std::string_view NewSection,
                     std::string_view INIFileLoc = {}) const;

 private:
  std::string chosenFile(std::string_view INIFileLoc) const;
  std::string joinedOrDefault(const std::vector<std::string>& names) const;

  platform::ProgramLocation program_;
  std::string INIFile_;
  std::string DefaultReturnValue_;
};

}  // namespace qm::services
