/*
 * Recursive file search. fkt_searchfiles claims the shared searching_ flag and hands off to
 * sub_searchfolder. sub_searchfolder reads one folder, sorts its sub-folder names and matching
 * file names by upper-cased bytes, then searches each sub-folder before appending the folder's own
 * settled files. Clearing searching_ from a second call makes every level return at its next
 * check, so the running search unwinds and keeps what it found. leftOutForItsName keeps warned_,
 * so each path with a control character is warned about only once in the engine's life.
 */
#include "app/startup/automatic/search_engine.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/text/ascii_case.h"
#include "platform/text/control_characters.h"
#include "platform/held_files/own_hidden_names.h"

namespace qm::automatic {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kErrorMark = ".Error.";

// Bytes are compared unsigned after upper-casing, so the test's "a.VDS", "a1.vds" and "A2.vds"
// sort in that order ('.' is 0x2E, below '1' at 0x31), and non-ASCII bytes sort after all ASCII.
bool beforeByUpperCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(platform::upperAscii(x)) < static_cast<unsigned char>(platform::upperAscii(y));
  });
}

// Adds no second slash when the folder already ends in one. With an empty name the result is the
// folder with a trailing slash, which is the progress text shown before a folder's own files.
std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace

// When a character fails after a star, the pattern restarts just past that star and the name one
// character further on, so the star takes one more character. For "abcd" against "a*c", 'c'
// matches at index 2, 'd' is left over, the retries run out at the end of the name, and the match
// fails.
bool matchesPattern(std::string_view name, std::string_view pattern) {
  // Greedy match with one way back to the last "*".
  std::size_t n = 0, p = 0;
  // npos means no star has been seen yet, so the first mismatch fails the match at once.
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || platform::lowerAscii(pattern[p]) == platform::lowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string SearchEngine::fkt_searchfiles(const std::string& pattern, const std::string& folder,
                                          std::vector<std::string>& list, const Progress& progress) {
  bool idle = false;
  // The exchange succeeds only when no search runs. Otherwise this call clears the flag, which
  // stops the running search at its next check, and returns an empty text.
  if (!searching_.compare_exchange_strong(idle, true)) {
    searching_ = false;
    return {};
  }
  sub_searchfolder(pattern, folder, list, progress);
  searching_ = false;
  // The count covers every entry in the list, including those it held before the call.
  return std::to_string(list.size()) + " item(s) found.";
}

bool SearchEngine::leftOutForItsName(const std::string& path) {
  if (!platform::holdsControlCharacter(path)) return false;
  // Such a name could forge lines of the done-list and the logs.
  if (warned_.insert(path).second && warning_) {
    warning_("File search: a path holding a control character is left out: " + path);
  }
  return true;
}

void SearchEngine::sub_searchfolder(std::string pattern, const std::string& folder, std::vector<std::string>& list,
                                    const Progress& progress) {
  if (!searching_) return;
  // Only a '.' after the first character counts, so "report" becomes "report*" and matches
  // "REPORT1.qnd". The appended pattern is passed down, so each deeper level adds another star,
  // and consecutive stars match as one.
  if (pattern.find('.', 1) == std::string::npos) pattern += '*';

  std::vector<std::string> folders;
  std::vector<std::string> files;
  std::error_code error;
  // The first iterator error ends the loop, and the names gathered until then are still used.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // A run's, perhaps a killed one's: what lies there is on its way and goes
    // back to its name with that user's next run, never to be converted there.
    if (platform::isOwnHiddenName(name)) continue;
    std::error_code kindError;
    // symlink_status: a link to a folder is never a folder to search.
    if (fs::is_directory(entry->symlink_status(kindError))) {
      folders.push_back(name);
    } else if (name.front() != '.' && fs::is_regular_file(entry->status(kindError)) && matchesPattern(name, pattern)) {
      files.push_back(name);
    }
  }
  std::sort(folders.begin(), folders.end(), beforeByUpperCase);
  std::sort(files.begin(), files.end(), beforeByUpperCase);

  for (const auto& name : folders) {
    const std::string path = joined(folder, name);
    // Progress is reported before the stop check, so a callback that starts a second search keeps
    // this folder from being entered.
    if (progress) progress(path);
    if (!searching_) return;
    if (leftOutForItsName(path)) continue;
    sub_searchfolder(pattern, path, list, progress);
  }
  if (progress) progress(joined(folder, ""));
  // Computed once per folder. A file written later than ten seconds before this moment is skipped.
  const auto settled = now_() - kSettleTime;
  for (const auto& name : files) {
    const std::string path = joined(folder, name);
    if (name.find(kErrorMark) != std::string::npos || leftOutForItsName(path)) continue;
    std::error_code timeError;
    const auto modified = fs::last_write_time(path, timeError);
    // The file-clock time is converted to the system clock so it can be compared with now_(). If
    // the time cannot be read, the file is skipped.
    if (timeError || std::chrono::file_clock::to_sys(modified) > settled) continue;
    list.push_back(path);
  }
}

}  // namespace qm::automatic
