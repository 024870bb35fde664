/*
 * Finds the files a scan may convert. It picks glob patterns for the chosen file kind, has the
 * search engine collect matches below the source folder once per pattern, and gives each file's
 * sub-folder relative to that folder. Just before a conversion it checks again that the file still
 * exists and is not listed as done.
 */
#include "app/startup/automatic/folder_scan.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace qm::automatic {
namespace {

// Only blanks are trimmed, not tabs. An all-blank pattern gives an empty string, which for kind 3
// is still passed to the engine.
std::string trimmedBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The folder without trailing "/"; the root stays "/".
std::string withoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  return folder;
}

// The option value is compared as a double, exactly.
constexpr double kKeepAndList = 2;  // binfilemodus: sources stay in place and are listed

}  // namespace

std::vector<std::string> scanPatterns(double filetyp, const std::string& filetypuserdef) {
  // Exact comparisons, so a value such as 1.5 matches no kind and yields no patterns.
  if (filetyp == 0) return {"*.VDS", "*.VSD", "*.VAD", "*.VBD"};
  if (filetyp == 1) return {"*.VEV", "*.VSE", "*.VAE", "*.VBE", "*.QND", "*.QNS"};
  if (filetyp == 2) return {"*.VSD", "*.VSE", "*.VDS", "*.VAD", "*.VBD", "*.QND", "*.VEV", "*.VAE", "*.VBE", "*.QNS"};
  if (filetyp == 3) return {trimmedBlanks(filetypuserdef)};
  return {};
}

bool fkt_scansourcefolder(SearchEngine& engine, double filetyp, const std::string& filetypuserdef,
                          const std::string& sourcepath, std::vector<std::string>& found) {
  found.clear();
  if (sourcepath.empty()) return false;
  const std::string folder = withoutTrailingSlashes(sourcepath);
  // The engine appends to `found` without it being cleared between patterns, so results pile up in
  // pattern order.
  for (const auto& pattern : scanPatterns(filetyp, filetypuserdef)) engine.fkt_searchfiles(pattern, folder, found);
  return !found.empty();
}

std::string fkt_readSubfolder(const std::string& file, const std::string& sourcepath) {
  std::string folder = withoutTrailingSlashes(sourcepath);
  // The root "/" already ends with "/" and gets no second one.
  if (!folder.ends_with('/')) folder += '/';
  // A file outside the folder also gives empty, the same as a file at the folder's top level.
  if (!file.starts_with(folder)) return {};
  const std::string below = file.substr(folder.size());
  const auto last = below.rfind('/');
  // "/data/src/" with "/data/src/plant1/line2/a.vds" leaves "plant1/line2/a.vds" below it, cut
  // after its last "/" to "plant1/line2/".
  return last == std::string::npos ? std::string() : below.substr(0, last + 1);
}

bool stillToConvert(const std::string& file, const std::string& doneListPath, double binfilemodus,
                    const donelist::DoneListErrorReport& report) {
  std::error_code error;
  // The error_code overload makes a missing or unreadable file give false instead of throwing.
  if (!std::filesystem::is_regular_file(file, error)) return false;
  const std::string name = std::filesystem::path(file).filename().string();
  const bool listed = donelist::fkt_CompareStringInFile(doneListPath, name, report);
  // A listed file is still converted in any mode but 2; an unlisted one always is.
  return !(listed && binfilemodus == kKeepAndList);
}

}  // namespace qm::automatic
