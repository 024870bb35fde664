// Language files: INI files with one section per form (keys: the form's
// caption text itself, "<control>.Caption", "<control>.ToolTipText",
// "<control>(<index>).Caption", "<control>(<index>).ToolTipText") and the
// section "MSG" with the texts of the messages the program builds.
#pragma once

#include <string>
#include <string_view>

#include "app/services/ini_registry/ini_document.h"
#include "app/services/languages/message_ids.h"
#include "platform/process/program_location.h"

namespace qm::services {

struct ProgramContext;

// A file text without "/" names a file of the program folder.
std::string languageFilePath(const platform::ProgramLocation& program, const std::string& file);

// One language file, read once for the translation of a whole form.
class LanguageFile {
 public:
  // A file that is missing or cannot be read holds no texts.
  explicit LanguageFile(const std::string& path);

  // The key's text (at most 254 bytes), empty when the key is there with an
  // empty value; `current` when the section or the key is missing.
  std::string text(std::string_view section, std::string_view key, const std::string& current) const;

 private:
  IniDocument document_;
};

// The text of the message id from section "MSG" of the current language file
// (options.language); empty when the file or the id is missing.
std::string fkt_translatemsg(const ProgramContext& context, MessageId id);

}  // namespace qm::services
