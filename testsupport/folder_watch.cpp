#include "testsupport/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

namespace qm::testsupport {
namespace {

// Room for many events of the longest name at once.
constexpr std::size_t kBufferSize = 64 * (sizeof(inotify_event) + NAME_MAX + 1);

}  // namespace

FolderWatch::FolderWatch(const std::filesystem::path& folder) : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (!watch_.valid() || ::inotify_add_watch(watch_.get(), folder.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot watch " + folder.string());
  }
}

const Arrivals& FolderWatch::arrivals() {
  // The kernel queues every event until it is read: the watch never waits.
  alignas(inotify_event) char buffer[kBufferSize];
  for (ssize_t length; (length = ::read(watch_.get(), buffer, sizeof buffer)) > 0;) {
    for (ssize_t offset = 0; offset < length;) {
      inotify_event event;
      std::memcpy(&event, buffer + offset, sizeof event);
      const std::string name(buffer + offset + sizeof event);
      if ((event.mask & IN_MOVED_TO) != 0) seen_.movedTo.insert(name);
      if ((event.mask & IN_CREATE) != 0) seen_.created.insert(name);
      offset += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  return seen_;
}

}  // namespace qm::testsupport
