#include "platform/held_files/records_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/held_files/descriptor_path.h"
#include "platform/held_files/random_name.h"
#include "platform/held_files/record_lines.h"
#include "platform/settings/xdg_paths.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kRecordEnd[] = ".run";
// Where no record can be made without a name, it is made under this end
// and gets kRecordEnd once locked and still under it.
constexpr char kUnusedEnd[] = ".new";
// A record the program cannot finish (lines it cannot read, more entries
// than it takes) is kept for the user under this end, and read no more.
constexpr char kSetAsideEnd[] = ".kept";
constexpr int kNameAttempts = 100;
constexpr mode_t kPrivate = 0700;

// The records folder `levels` below the open folder `root`, each level made
// where missing when `make`, the last one checked: a real folder of this
// user's, 0700. A file system that fixes owners and modes at its mount shows
// that only where it lets nobody else in. Learnt without a file made there,
// and without a record.
fileio::FileDescriptor openLevels(fileio::FileDescriptor root, const std::vector<const char*>& levels, bool make,
                                  std::string& why) {
  fileio::FileDescriptor folder = std::move(root);
  for (const char* level : levels) {
    if (make) ::mkdirat(folder.get(), level, kPrivate);
    folder = fileio::FileDescriptor(::openat(folder.get(), level, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
      why = errno == ENOENT ? "does not exist" : errno == ELOOP || errno == ENOTDIR ? "is a link or no folder"
                                                                                    : "cannot be opened";
      return folder;
    }
  }
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) {
    why = "cannot be opened";
  } else if (status.st_uid != ::geteuid()) {
    why = "belongs to another user";
  } else if ((status.st_mode & 07777) != kPrivate) {
    why = "is not the user's alone (mode 0700)";
  } else {
    return folder;
  }
  return fileio::FileDescriptor(-1);
}

}  // namespace

std::vector<RecordsPlace> recordsPlaces() {
  std::vector<RecordsPlace> places;
  // The state folder the service manager gives a service's account (and
  // the runs it starts): theirs whatever their home.
  if (const char* given = std::getenv("STATE_DIRECTORY"); given && given[0] == '/') {
    const std::string first = std::string(given).substr(0, std::string(given).find(':'));
    places.push_back({fs::path(first) / "runs", first, {"runs"}});
  }
  const fs::path state = xdgStateHome();
  if (state == homeFolder() / ".local" / "state") {
    places.push_back({state / "quillmark" / "runs", homeFolder(), {".local", "state", "quillmark", "runs"}});
  } else {
    places.push_back({state / "quillmark" / "runs", state, {"quillmark", "runs"}});
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    places.push_back({fs::path(runtime) / "quillmark" / "runs", runtime, {"quillmark", "runs"}});
  }
  return places;
}

fileio::FileDescriptor openRecordsPlace(const RecordsPlace& place, bool make, std::string& why) {
  fileio::FileDescriptor root(::open(place.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!root.valid()) {
    why = "has no folder " + place.root.string() + " to lie in";
  } else if (::fstat(root.get(), &status) != 0 || status.st_uid != ::geteuid()) {
    // Another's home (root's run with a user's HOME): nothing is made there.
    why = "would lie in " + place.root.string() + ", which is not the user's own";
  } else {
    return openLevels(std::move(root), place.levels, make, why);
  }
  return fileio::FileDescriptor(-1);
}

fileio::FileDescriptor openRecordsFolder(bool make, std::string& why) {
  for (const RecordsPlace& place : recordsPlaces()) {
    std::string refused;
    fileio::FileDescriptor folder = openRecordsPlace(place, make, refused);
    if (folder.valid()) return folder;
    why += (why.empty() ? "" : ", ") + place.path.string() + " " + refused;
  }
  if (why.empty()) why = "no folder for them is known";
  return fileio::FileDescriptor(-1);
}

namespace {

// A record made without a name and locked before it gets one: no sweep
// ever sees it unlocked. Invalid where the file system or a missing /proc
// (the link goes through the descriptor's own entry there) allows no such file.
fileio::FileDescriptor newNamelessRecord(int folder, std::string& name) {
  fileio::FileDescriptor file(::openat(folder, ".", O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600));
  if (!file.valid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return fileio::FileDescriptor(-1);
  const std::string held = ownDescriptorPath(file.get());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = randomName("", 16) + kRecordEnd;
    if (::linkat(AT_FDCWD, held.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return file;
    if (errno != EEXIST) break;
  }
  return fileio::FileDescriptor(-1);
}

// A record made under an unused name, locked, and named a record only while
// that name still names it: a sweep that took the unlocked file for an ended
// run's first has it, and another name is tried.
fileio::FileDescriptor newNamedRecord(int folder, std::string& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string stem = randomName("", 16);
    const std::string unused = stem + kUnusedEnd;
    fileio::FileDescriptor file(
        ::openat(folder, unused.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid() && errno == EEXIST) continue;
    if (!file.valid()) break;
    const bool locked = ::flock(file.get(), LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno != EWOULDBLOCK) {
      ::unlinkat(folder, unused.c_str(), 0);
      break;
    }
    struct stat held {};
    struct stat named {};
    if (!locked || ::fstat(file.get(), &held) != 0 ||
        ::fstatat(folder, unused.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
      continue;
    }
    // Its random name is the run's alone, so where the file system refuses
    // the no-replace rename, a plain one serves.
    name = stem + kRecordEnd;
    bool renamed = ::renameat2(folder, unused.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0;
    if (!renamed && (errno == EINVAL || errno == ENOSYS) &&
        ::faccessat(folder, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
      renamed = ::renameat(folder, unused.c_str(), folder, name.c_str()) == 0;
    }
    if (renamed) return file;
    const bool taken = errno == EEXIST;
    ::unlinkat(folder, unused.c_str(), 0);
    if (taken) continue;
    break;
  }
  return fileio::FileDescriptor(-1);
}

}  // namespace

fileio::FileDescriptor newRecord(int folder, std::string& name) {
  fileio::FileDescriptor file = newNamelessRecord(folder, name);
  return file.valid() ? std::move(file) : newNamedRecord(folder, name);
}

bool isRecordName(const std::string& name) { return name.ends_with(kRecordEnd) || name.ends_with(kUnusedEnd); }

bool isUnusedRecordName(const std::string& name) { return name.ends_with(kUnusedEnd); }

std::optional<std::filesystem::path> setAsideRecord(int folder, const std::string& name) {
  const std::string kept = name.substr(0, name.size() - std::strlen(kRecordEnd)) + kSetAsideEnd;
  if (!name.ends_with(kRecordEnd) || ::renameat(folder, name.c_str(), folder, kept.c_str()) != 0) return std::nullopt;
  const auto place = placeOf(folder);
  return place ? place->path / kept : std::filesystem::path(kept);
}

}  // namespace qm::platform
