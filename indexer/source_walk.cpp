/*
 * Lists recorder data files by walking the source tree once per pattern. fkt_scansourcefolder
 * upper-cases each pattern, sub_searchpattern cuts it to the ending after the first dot, and
 * sub_findfiles recurses depth first over listFolder's sorted entries. Endings match in any letter
 * case. Results are grouped by pattern, and within a pattern they come in the order entries are
 * met. A stop request ends the recursion between entries and keeps what was already found.
 */
#include "indexer/source_walk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/text/ascii_case.h"

namespace qm::indexer {
namespace {

namespace fs = std::filesystem;

// `folded` is stored once per entry, so the sort compares without case and never re-folds a name.
struct Entry {
  std::string name;
  std::string folded;  // the name with ASCII letters in lower case
  bool folder = false;
};

// The folder's entries in name order, letter case ignored; nothing when the
// folder cannot be listed to its end. Links to folders are left out, so a
// link loop cannot recurse for ever.
std::vector<Entry> listFolder(const std::string& folder) {
  std::vector<Entry> entries;
  std::error_code error;
  fs::directory_iterator it(fs::path(folder), error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code statusError;
    const fs::file_status own = it->symlink_status(statusError);
    // An entry whose own status cannot be read is skipped; the rest of the folder is still listed.
    if (statusError) continue;
    if (fs::is_symlink(own)) {
      std::error_code targetError;
      // A link whose target cannot be read is not taken as a folder. Because `own` is the link's
      // status, such a link is listed as a file.
      if (fs::is_directory(it->status(targetError))) continue;
    }
    std::string name = it->path().filename().string();
    std::string folded = platform::lowerAsciiText(name);
    entries.push_back({std::move(name), std::move(folded), fs::is_directory(own)});
  }
  // An error partway through discards every entry, so a half-listed folder is never walked.
  if (error) return {};
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Ties in folded order fall back to byte order, e.g. "A.vds" before "a.vds", because 'A' is
    // 0x41 and 'a' is 0x61.
    return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
  });
  return entries;
}

bool hasEnding(std::string_view name, std::string_view ending) {
  // The name must be longer than the ending and hold a dot just before it. "x.vds" and ".vds"
  // match "VDS", but "vds" alone does not (3 is not > 3).
  return name.size() > ending.size() && name[name.size() - ending.size() - 1] == '.' &&
         platform::equalsIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

void sub_findfiles(std::string folder, std::string_view ending, std::vector<std::string>& list,
                   const std::stop_token& stop) {
  if (!folder.ends_with('/')) folder += '/';
  for (const Entry& entry : listFolder(folder)) {
    if (stop.stop_requested()) return;
    if (entry.folder) {
      sub_findfiles(folder + entry.name, ending, list, stop);
    } else if (hasEnding(entry.name, ending)) {
      list.push_back(folder + entry.name);
    }
  }
}

std::vector<std::string> sub_searchpattern(const std::string& sourceFolder, std::string_view pattern,
                                           const std::stop_token& stop) {
  std::string_view ending = pattern;
  if (ending.starts_with('*')) {
    const auto dot = ending.find('.');
    // A "*" pattern with no dot leaves an empty ending, which matches any name whose last
    // character is a dot.
    ending = dot == std::string_view::npos ? std::string_view() : ending.substr(dot + 1);
  }
  std::vector<std::string> list;
  sub_findfiles(sourceFolder, ending, list, stop);
  return list;
}

std::vector<std::string> fkt_scansourcefolder(const std::string& sourceFolder, const std::stop_token& stop) {
  std::vector<std::string> found;
  // Returns before the walk, because sub_findfiles would turn "" into "/" and walk the root.
  if (blank(sourceFolder)) return found;
  for (const std::string_view pattern : kSourcePatterns) {
    const std::vector<std::string> files = sub_searchpattern(sourceFolder, platform::upperAsciiText(pattern), stop);
    found.insert(found.end(), files.begin(), files.end());
  }
  return found;
}

}  // namespace qm::indexer
