// Names that several programs may choose at once, held by whichever program
// created the file first: the file is made under a hidden name, locked, and
// only then given its name with a rename that never replaces, so it never
// shows unheld. The lock lasts as long as the object; a file whose holder
// ended without removing or renaming it is left unheld.
#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

#include "fileio/posix_file.h"

namespace qm::platform {

class ClaimedFile {
 public:
  // A new, empty file at `path`; std::errc::file_exists when the name is
  // taken, any other error when no file can be made there.
  static std::optional<ClaimedFile> claim(const std::filesystem::path& path, std::error_code& error);

  ClaimedFile(ClaimedFile&&) noexcept = default;
  ClaimedFile& operator=(ClaimedFile&&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Takes the plain file now under the name as the one held: a program that
  // stores by writing a new file and renaming it over the name (as the
  // office does) leaves another file there. False when the name holds no
  // plain file, or one that another holder locks; the hold then stays.
  bool follow();
  // Removes the file when `path` still names it, and lets it go.
  void remove();

 private:
  ClaimedFile(std::filesystem::path path, fileio::TemporaryFile file);

  std::filesystem::path path_;
  fileio::TemporaryFile file_;  // kept: its hidden name is gone
};

// Removes the file at `path` when no program holds it (left by a program
// that was killed); false when it is held, missing or not a plain file.
bool removeAbandoned(const std::filesystem::path& path);

}  // namespace qm::platform
