/*
 * Resolves language file paths against the program folder and looks up translated texts.
 * LanguageFile parses its file once into an IniDocument and answers each lookup from memory.
 * fkt_translatemsg instead reads section "MSG" of options.language afresh on every call.
 */
#include "app/services/languages/language_file.h"

#include "app/services/ini_registry/ini_file_access.h"
#include "app/services/ini_registry/ini_profile.h"
#include "app/services/program/program_context.h"

namespace qm::services {

std::string languageFilePath(const platform::ProgramLocation& program, const std::string& file) {
  // Only a "/" counts as a folder separator, so "lng/english.lng" is returned unchanged.
  return file.find('/') == std::string::npos ? program.folder + "/" + file : file;
}

LanguageFile::LanguageFile(const std::string& path) : document_(ini::readIfPresent(path)) {}

std::string LanguageFile::text(std::string_view section, std::string_view key, const std::string& current) const {
  return profileValue(document_, section, key, current);
}

std::string fkt_translatemsg(const ProgramContext& context, MessageId id) {
  return fkt_readini(context.options.language, "MSG", std::string(id.text()), {});
}

}  // namespace qm::services
