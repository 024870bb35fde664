// The recursive file search of the folder scan: one search at a time, and a
// call made while one runs stops it instead.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qm::automatic {

// Files modified more recently than this may still be being written.
inline constexpr std::chrono::seconds kSettleTime{10};

// Whether the name matches the pattern: "*" any run of characters, "?" one,
// ASCII letters in any case, every other byte itself.
bool matchesPattern(std::string_view name, std::string_view pattern);

class SearchEngine {
 public:
  using Clock = std::chrono::system_clock;
  // Shows the folder being searched (a label or status bar of a window).
  using Progress = std::function<void(const std::string& text)>;
  // Writes a warning to the system log.
  using Warning = std::function<void(const std::string& text)>;

  explicit SearchEngine(Warning warning, std::function<Clock::time_point()> now = Clock::now)
      : warning_(std::move(warning)), now_(std::move(now)) {}

  // Searches `folder` and every folder below it for files matching the
  // pattern and appends their full paths to `list`. Returns the number of
  // entries the list then holds (earlier ones too) and " item(s) found.", or,
  // called while a search runs, stops that search (it keeps what it found so
  // far) and returns an empty text without searching.
  std::string fkt_searchfiles(const std::string& pattern, const std::string& folder, std::vector<std::string>& list,
                              const Progress& progress = {});

  // One folder: first, each sub-folder in name order, searched whole (links
  // to folders are never followed); then the folder's own matching files in
  // name order. Names are ordered by their upper-cased bytes; names starting
  // with "." are files passed over and folders searched, but the program's
  // own hidden names (platform::isOwnHiddenName) are never entered. Files
  // modified less than kSettleTime ago, names holding ".Error." (failed
  // sources) and paths holding a control character are left out; the last
  // are warned about once per path in the life of the engine. A pattern with
  // no "." after its first character gets a "*" appended. Errors are passed
  // over.
  void sub_searchfolder(std::string pattern, const std::string& folder, std::vector<std::string>& list,
                        const Progress& progress);

 private:
  bool leftOutForItsName(const std::string& path);

  std::atomic<bool> searching_{false};
  Warning warning_;
  std::function<Clock::time_point()> now_;
  std::set<std::string> warned_;
};

}  // namespace qm::automatic
