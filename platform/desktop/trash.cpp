/*
 * Puts a file into a freedesktop-style trash folder so that it can be restored later. moveToTrash
 * resolves the path and requires a regular file. It creates the trash folders as owner-only when
 * it makes them, and builds the .trashinfo record once. For each candidate name, it first reserves
 * the info file with O_EXCL, then moves the file without replacing. If the files side is taken, it
 * tries the next name.
 */
#include "platform/desktop/trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/held_files/file_moves.h"
#include "platform/text/percent_escapes.h"
#include "platform/settings/xdg_paths.h"

namespace qm::platform {
namespace {

// Applied only to folders that this call creates; existing folders keep their mode.
constexpr std::filesystem::perms kPrivateFolder = std::filesystem::perms::owner_all;
// Candidate names run from name.ext through name.10000.ext.
constexpr unsigned kMaxNameAttempts = 10000;

// Percent escapes for every byte but the unreserved ones and "/", as the
// Path key of a trash entry is written.
std::string escapedPath(const std::string& path) {
  // Example: "/home/a b/x%.txt" has its space and percent sign escaped, while every slash is kept.
  return percentEscaped(path, [](unsigned char c) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    return !plain;
  });
}

// Local time, with no zone suffix.
std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// "name.ext", then "name.2.ext", "name.3.ext", ...
std::string candidateName(const std::filesystem::path& name, unsigned attempt) {
  // Example: "report.txt" gives "report.2.txt" at attempt 1. "archive.tar.gz" gives
  // "archive.tar.2.gz", and "notes" gives "notes.2".
  if (attempt == 0) return name.string();
  return name.stem().string() + "." + std::to_string(attempt + 1) + name.extension().string();
}

// Keeps writing after short writes and EINTR until the whole text is out.
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

std::filesystem::path userTrashFolder() { return xdgDataHome() / "Trash"; }

std::error_code moveToTrash(const std::filesystem::path& file, const std::filesystem::path& trashFolder) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(file, error);
  if (error) return error;
  // is_regular_file follows symbolic links. A folder or other non-regular file that raises no
  // error still yields no_such_file_or_directory.
  if (!std::filesystem::is_regular_file(absolute, error)) {
    return error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
  }
  const auto files = trashFolder / "files";
  const auto info = trashFolder / "info";
  for (const auto& folder : {trashFolder, files, info}) {
    // create_directories reports true only when it made the folder, so an existing trash keeps its
    // permissions.
    if (std::filesystem::create_directories(folder, error)) std::filesystem::permissions(folder, kPrivateFolder, error);
    if (error) return error;
  }
  const std::string record = "[Trash Info]\nPath=" + escapedPath(absolute.string()) +
                             "\nDeletionDate=" + deletionDate() + "\n";
  for (unsigned attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    const std::string name = candidateName(absolute.filename(), attempt);
    const auto infoFile = info / (name + ".trashinfo");
    // The info file reserves the name; it is written before the file moves,
    // so the trash never holds a file it cannot restore.
    const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The name is reserved by a concurrent trasher or an earlier entry, so the next candidate is
    // tried.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {errno, std::generic_category()};
    const bool written = writeAll(fd, record);
    const bool closed = ::close(fd) == 0;
    // A partly written info file is removed, so no record is left for a file that never moved.
    if (!written || !closed) {
      ::unlink(infoFile.c_str());
      return std::make_error_code(std::errc::io_error);
    }
    const auto moved = moveNoReplace(absolute, files / name);
    if (!moved) return {};
    ::unlink(infoFile.c_str());
    if (moved != std::errc::file_exists) return moved;
  }
  // All 10000 candidate names were taken.
  return std::make_error_code(std::errc::file_exists);
}

}  // namespace qm::platform
