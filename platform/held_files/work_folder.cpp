#include "platform/held_files/work_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/posix_file.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/held_names.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kPrivateFolder = 0700;
constexpr char kRunFolderPrefix[] = "run-";
// A run that was alone may remove the empty folder between our making and
// locking it: it is made again.
constexpr int kOpenAttempts = 3;

[[noreturn]] void refuse(const fs::path& folder, const std::string& why, int error) {
  throw std::system_error(error, std::generic_category(), "the work folder " + folder.string() + " " + why);
}

fileio::FileDescriptor openParent(const fs::path& folder) {
  fileio::FileDescriptor fd = fileio::openFolderOf(folder);
  if (!fd.valid()) refuse(folder, "cannot be made", errno);
  return fd;
}

// The folder `name` in `parent`, made private when missing and refused
// unless it is a real folder of this user's that nobody else may write; an
// invalid descriptor when it went before it could be opened.
fileio::FileDescriptor openChecked(int parent, const fs::path& folder) {
  const std::string name = folder.filename().string();
  const bool made = ::mkdirat(parent, name.c_str(), kPrivateFolder) == 0;
  if (!made && errno != EEXIST) refuse(folder, "cannot be made", errno);
  std::error_code error;
  const char* why = "";
  fileio::FileDescriptor fd = openOwnFolder(parent, name, error, why);
  if (!fd.valid() && error != std::errc::no_such_file_or_directory) refuse(folder, why, error.value());
  // A killed last run leaves it to a later one, which removes it once empty.
  if (made && fd.valid()) recordMadeFolder(RecordedEntry::Kind::Folder, parent, name, fd.get());
  return fd;
}

}  // namespace

std::string userFolderName(const std::string& stem) { return stem + "-" + std::to_string(::geteuid()); }

WorkFolder::WorkFolder(const fs::path& path) : WorkFolder(openParent(path).get(), path) {}

WorkFolder::WorkFolder(int parent, const fs::path& path)
    : path_(path), parent_(::fcntl(parent, F_DUPFD_CLOEXEC, 0)), folder_(-1) {
  if (!parent_.valid()) refuse(path, "cannot be made", errno);
  const std::string name = path.filename().string();
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    fileio::FileDescriptor folder = openChecked(parent_.get(), path);
    if (!folder.valid()) continue;
    if (!fileio::lockFile(folder.get(), fileio::LockKind::Shared)) refuse(path, "cannot be locked", errno);
    if (namesFile(parent_.get(), name, folder.get())) {
      folder_ = std::move(folder);
      return;
    }
  }
  refuse(path, "cannot be made", ENOENT);
}

WorkFolder::~WorkFolder() {
  if (!folder_.valid()) return;
  // Only the last run out, and only an empty folder: another run may be using it.
  const std::string name = path_.filename().string();
  // Known while it still has its name: NTFS tells a removed entry by nothing.
  const EntryIdentity identity = identityOf(folder_.get());
  if (fileio::lockFile(folder_.get(), fileio::LockKind::Exclusive, false) &&
      namesFile(parent_.get(), name, folder_.get())) {
    ::unlinkat(parent_.get(), name.c_str(), AT_REMOVEDIR);
  }
  // Gone, or left to the runs still using it, each of which removes it as
  // the last one out: no longer this run's to take away.
  recordStruck(parent_.get(), name, identity);
}

bool WorkFolder::holds(const std::string& name) const {
  struct stat status {};
  return ::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

PrivateFolder WorkFolder::runFolder() const {
  std::error_code error;
  auto folder = PrivateFolder::createIn(folder_.get(), path_, kRunFolderPrefix, error);
  if (!folder) refuse(path_, "takes no folder of the run", error.value());
  return std::move(*folder);
}

}  // namespace qm::platform
