#include "platform/leftovers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "fileio/file_descriptor.h"
#include "platform/claimed_file.h"
#include "platform/file_moves.h"
#include "platform/file_system_offers.h"
#include "platform/folder_entries.h"
#include "platform/held_names.h"
#include "platform/passing_names.h"
#include "platform/private_folder.h"

namespace qm::platform {
namespace {

// Whether the name tells a run of this user that has ended, never this process.
bool ofEndedRun(const PassingName& told) {
  return told.user == ::geteuid() && told.process != ::getpid() && ::kill(told.process, 0) != 0 && errno == ESRCH;
}

// The names in the folder that `wanted` takes, read before any is acted on:
// a name given or taken meanwhile does not disturb the walk.
std::vector<std::string> namesIn(int folder, const std::function<bool(const std::string&)>& wanted) {
  std::vector<std::string> found;
  forEachName(folder, [&](const std::string& name) {
    if (wanted(name)) found.push_back(name);
  });
  return found;
}

// The folder `name` in `folder` when it is a real folder of this user's that
// nobody else may write; otherwise an invalid descriptor.
fileio::FileDescriptor openOwn(int folder, const std::string& name) {
  std::error_code error;
  const char* why = nullptr;
  return openOwnFolder(folder, name, error, why);
}

// Removes the folder `name` when it still names the folder open as `opened`
// and is empty.
void removeEmptied(int folder, const std::string& name, int opened) {
  if (namesFile(folder, name, opened)) ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

// What a passing folder holds back in `folder` under its own names, never
// over a name taken; the folder goes once nothing is left in it.
void giveBack(int folder, const std::string& name) {
  const fileio::FileDescriptor passing = openOwn(folder, name);
  if (!passing.valid()) return;
  for (const auto& entry : namesIn(passing.get(), [](const std::string&) { return true; })) {
    renameNoReplaceAt(passing.get(), entry, folder, entry);
  }
  removeEmptied(folder, name, passing.get());
}

// A folder of an ended run's own and what it holds.
void removeFolder(int folder, const std::string& name) {
  const fileio::FileDescriptor left = openOwn(folder, name);
  if (!left.valid()) return;
  removeContents(left.get());
  removeEmptied(folder, name, left.get());
}

void takeAway(int folder, const std::string& name, const PassingName& told) {
  if (told.kind == PassingName::Kind::Folder) {
    giveBack(folder, name);
    return;
  }
  // Outputs of a run that ended before it delivered them.
  if (told.kind == PassingName::Kind::ArrivingFolder) {
    removeFolder(folder, name);
    return;
  }
  const fileio::FileDescriptor file(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!file.valid() || ::fstat(file.get(), &status) != 0) return;
  if (told.kind == PassingName::Kind::Copy) {
    if (status.st_uid == ::geteuid() || !offersOf(folder).ownersAndModes) removeHeld({folder, name, file.get()});
    return;
  }
  // A run passes a name on its way out only after what it wrote was in place.
  if (status.st_ino == told.inode) {
    removeHeld({folder, name, file.get()});
    return;
  }
  // A file put under the name just before it passed, caught there.
  if (!told.name.empty()) renameNoReplaceAt(folder, name, folder, told.name);
}

}  // namespace

void removeLeftovers(int folder) {
  for (const auto& name : namesIn(folder, [](const std::string& name) { return name.starts_with('.'); })) {
    if (removeAbandonedClaim(folder, name)) continue;
    const auto told = readPassingName(name);
    if (told && ofEndedRun(*told)) takeAway(folder, name, *told);
  }
}

void removeLeftovers(const std::filesystem::path& folder) {
  const fileio::FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (opened.valid()) removeLeftovers(opened.get());
}

void removeLeftoverFolders(const std::filesystem::path& folder, const std::string& start) {
  const fileio::FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) return;
  for (const auto& name : namesIn(opened.get(), [&](const std::string& name) { return name.starts_with(start); })) {
    const auto told = readRunFolderName(start, name);
    if (told && ofEndedRun(*told)) removeFolder(opened.get(), name);
  }
}

}  // namespace qm::platform
