#include "platform/leftovers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fileio/file_descriptor.h"
#include "platform/claimed_file.h"
#include "platform/file_moves.h"
#include "platform/folder_entries.h"
#include "platform/held_names.h"
#include "platform/passing_names.h"

namespace qm::platform {
namespace {

// Whether the process `process`, never this one, has ended.
bool ended(pid_t process) { return process != ::getpid() && ::kill(process, 0) != 0 && errno == ESRCH; }

void takeAway(int folder, const std::string& name, const PassingName& told) {
  const fileio::FileDescriptor file(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!file.valid() || ::fstat(file.get(), &status) != 0) return;
  if (told.kind == PassingName::Kind::Copy) {
    if (status.st_uid == ::geteuid()) removeHeld({folder, name, file.get()});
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
  std::vector<std::string> hidden;
  forEachName(folder, [&](const std::string& name) {
    if (name.starts_with('.')) hidden.push_back(name);
  });
  for (const auto& name : hidden) {
    if (removeAbandonedClaim(folder, name)) continue;
    const auto told = readPassingName(name);
    if (told && told->user == ::geteuid() && ended(told->process)) takeAway(folder, name, *told);
  }
}

void removeLeftovers(const std::filesystem::path& folder) {
  const fileio::FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (opened.valid()) removeLeftovers(opened.get());
}

}  // namespace qm::platform
