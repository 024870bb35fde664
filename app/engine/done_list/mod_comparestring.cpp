#include "app/engine/done_list/mod_comparestring.h"

#include <stdexcept>
#include <string>

#include "platform/files/locked_file.h"

namespace qm::donelist {
namespace {

constexpr std::string_view kErrorSuffix = ".Error.";
constexpr std::string_view kFieldSeparator = "    ";  // between a main-program line's two fields
constexpr std::string_view kLineEnd = "\r\n";

// A field lists the name when it is the name, or the name of a failed source
// (the name, ".Error." and its extension).
bool fieldLists(std::string_view field, std::string_view name) {
  return field.starts_with(name) &&
         (field.size() == name.size() || field.substr(name.size()).starts_with(kErrorSuffix));
}

// A line is one field (an index maintenance line) or two split at the four
// blanks of a main-program line. Where names hold four blanks themselves the
// split is not unique: every split is tried, so a name written earlier is
// always found again.
bool lineLists(std::string_view line, std::string_view name) {
  if (fieldLists(line, name)) return true;
  for (auto at = line.find(kFieldSeparator); at != std::string_view::npos; at = line.find(kFieldSeparator, at + 1)) {
    if (fieldLists(line.substr(0, at), name) || fieldLists(line.substr(at + kFieldSeparator.size()), name)) {
      return true;
    }
  }
  return false;
}

// Whole fields only: "1.vds" is not listed because "R1.vds" is, nor "b.vds"
// because "a b.vds" is.
bool listsName(std::string_view text, std::string_view name) {
  if (name.empty()) return false;
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    if (lineLists(text.substr(0, end), name)) return true;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::string doneListPath(const std::string& programFolder) { return programFolder + "/" + kDoneListFileName; }

bool fkt_CompareStringInFile(const std::string& path, std::string_view name, const DoneListErrorReport& report) {
  try {
    platform::LockedFile file(path, platform::LockedFile::Access::Read);
    return listsName(file.readAll(), name);
  } catch (...) {
    if (!report) throw;
    report("fkt_CompareStringInFile of Modul mod_comparestring");
    return false;
  }
}

bool fkt_AddToFile(const std::string& path, std::string_view text, const DoneListErrorReport& report) {
  return fkt_AddToFile(path, [text] { return std::optional<std::string>(text); }, report);
}

bool fkt_AddToFile(const std::string& path, const DueLine& due, const DoneListErrorReport& report) {
  try {
    platform::LockedFile file(path, platform::LockedFile::Access::Append);
    const std::optional<std::string> text = due();
    if (!text) return true;
    // A line break inside the entry would list the pieces of a name as names of their own.
    std::string_view entry = *text;
    if (entry.ends_with(kLineEnd)) entry.remove_suffix(kLineEnd.size());
    if (entry.find_first_of("\r\n") != std::string_view::npos) {
      throw std::invalid_argument("the done-list entry \"" + std::string(entry) + "\" holds a line break");
    }
    file.append(*text);
    file.close();
    return true;
  } catch (...) {
    if (!report) throw;
    report("fkt_AddToFile of Modul mod_comparestring");
    return false;
  }
}

}  // namespace qm::donelist
