// The work of UPDATE apart from its window: the folder walk, then for each
// file found, in order, its name looked up in the done-list and appended
// when missing. Runs on a worker thread; reports through callbacks called
// on that thread.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace qm::indexer {

enum class RowMark { Available, Indicated, Refused };

// The text a row's "result" cell shows.
std::string_view markText(RowMark mark);

// Looks the file name of `path` (the bytes the walk found) up in the
// done-list; appends it with CR LF when it is not listed. A name holding a
// control character is refused: a line break in it would make another name
// count as listed. Done-list failures throw std::system_error.
RowMark markFile(const std::string& doneListPath, const std::string& path);

struct IndexUpdateEvents {
  std::function<void(const std::vector<std::string>& paths)> found;
  std::function<void(int row, RowMark mark)> marked;
};

struct IndexUpdateOutcome {
  int refused = 0;
  // Why the done-list failed (the system's reason); the files after the
  // failing one stay unmarked.
  std::optional<std::string> failure;
};

// Walks `sourceFolder`, reports the files found, then marks them in order.
// Stops between two files when `stop` is requested.
IndexUpdateOutcome runIndexUpdate(const std::string& sourceFolder, const std::string& doneListPath,
                                  const IndexUpdateEvents& events, const std::stop_token& stop = {});

}  // namespace qm::indexer
