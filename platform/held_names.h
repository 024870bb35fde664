// The names of a file this program holds open. In a folder that others may
// write, another program can rename a file away and put another under its
// name at any moment, so a held file is named, moved or removed as the very
// file held: never as whatever stands at its name by then.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qm::platform {

// The name `name` in the open folder `folder`, as a name of the file open as
// `fd` (a plain file, or a link opened as such with O_PATH).
struct HeldName {
  int folder = -1;
  std::string name;
  int fd = -1;
};

// The error of a step refused because the name now names another file than
// the one held (no file at all: std::errc::no_such_file_or_directory); its
// message says so in words.
std::error_code namesAnotherFile();
// The error of a rename refused because it would have to stand in for a new
// name of the held file (none can be made here: no /proc, a file system
// without them, a file this user may not link) in a folder where others may
// put a file under the name at any moment.
std::error_code noSecondName();

// Whether two statuses are of one file.
bool sameFile(const struct stat& a, const struct stat& b);

// Whether `name` in the open folder `folder` names the file open as `fd`,
// not following a link.
bool namesFile(int folder, const std::string& name, int fd);

// Gives the file open as `fd` the further name `to` in the open folder
// `toFolder`, never replacing a file (std::errc::file_exists), whatever its
// other names name now. Fails where the file system keeps no second name of
// a file or /proc is not there to reach the file by its descriptor.
std::error_code linkHeld(int fd, int toFolder, const std::string& to);

// Renames `from` to `to` in the open folder `toFolder`, never replacing a
// file, only while the name names the held file: a file put under it just
// before the rename is given its name back, and the rename refused.
std::error_code renameHeld(const HeldName& from, int toFolder, const std::string& to);

// Removes the name only while it names the held file.
std::error_code removeHeld(const HeldName& from);

// Moves the held file to the path `to`, never replacing a file: renameHeld,
// or between file systems a copy of the file open for reading as
// `content`, flushed with its folder, before the name is removed as
// removeHeld does (a file put under it meanwhile stays; the copy is the held
// file's all the same).
std::error_code moveHeld(const HeldName& from, int content, const std::filesystem::path& to);

}  // namespace qm::platform
