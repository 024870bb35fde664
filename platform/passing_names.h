// The hidden names a run passes its own files through: a held file on its
// way out, a backup copy made under a name before it gets its own, and a
// folder of the run's own that a file passes on its way to a new name; and
// the names of the folders a run keeps in a shared folder while it runs.
// Each tells whose run made it, so that a later run of the same user can
// take away what a killed run left, and nothing else.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace qm::platform {

// The name the file of inode `inode` passes through on its way out of the
// name `name`: this user, this process, a number of this process's own, the
// inode and the name it bore, left out when the whole does not fit in
// `limit` bytes.
std::string leavingName(ino_t inode, const std::string& name, std::size_t limit);

// The start of the name of a copy made before it has its own name, for
// fileio::createUniqueFile, which adds this process's id and a number.
std::string copyPrefix();

// The start of the name of a folder of this run's own: `start`, this user
// and this process, for PrivateFolder, which adds random characters.
std::string runFolderPrefix(const std::string& start);

// runFolderPrefix of the hidden folder a file passes through on its way to
// a new name in the folder it lies in.
std::string passingFolderPrefix();

// runFolderPrefix of the hidden folder through which the outputs of a run
// arrive at their final names.
std::string arrivingFolderPrefix();

// What a hidden name tells of the run that made it.
struct PassingName {
  // Folder: a passing folder, whose files go back; ArrivingFolder: one whose
  // outputs were never delivered.
  enum class Kind { Leaving, Copy, Folder, ArrivingFolder };
  Kind kind = Kind::Leaving;
  uid_t user = 0;
  pid_t process = 0;
  // A leaving name's file and the name it bore (empty: not told).
  ino_t inode = 0;
  std::string name;
};

// What `name` tells when it is a name leavingName, copyPrefix,
// passingFolderPrefix or arrivingFolderPrefix made.
std::optional<PassingName> readPassingName(const std::string& name);

// What `name` tells, as a Kind::Folder, when runFolderPrefix(start) and
// random characters made it.
std::optional<PassingName> readRunFolderName(const std::string& start, const std::string& name);

}  // namespace qm::platform
