/*
 * PinnedTo binds the calling thread to one processor and restores its earlier mask if it pinned.
 * RealTimeWatch adds an inotify watch per folder, then starts a thread that pins itself and asks
 * for SCHED_FIFO priority 1. The thread reports through a promise whether both worked, and the
 * constructor waits for that report. The thread passes each event to onEvent until stop() signals
 * the eventfd. Intruder runs act once, for the first event whose name matches, with its watch on
 * the processor the constructing thread runs on.
 */
#include "testsupport/intruder.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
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

PinnedTo::PinnedTo(int processor) {
  // On a bad processor number or an unreadable mask nothing is pinned, so the destructor restores
  // nothing.
  if (processor < 0 || processor >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processor, &one);
  pinned_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
}

PinnedTo::~PinnedTo() {
  if (pinned_) ::sched_setaffinity(0, sizeof saved_, &saved_);
}

RealTimeWatch::RealTimeWatch(int processor, const std::vector<WatchedFolder>& folders,
                             std::function<void(const FolderEvent&)> onEvent)
    : onEvent_(std::move(onEvent)), events_(::inotify_init1(IN_CLOEXEC)), stop_(::eventfd(0, EFD_CLOEXEC)) {
  if (!events_.valid() || !stop_.valid()) throw std::system_error(errno, std::generic_category(), "cannot watch");
  for (const WatchedFolder& folder : folders) {
    watches_.push_back(::inotify_add_watch(events_.get(), folder.path.c_str(), folder.mask));
    if (watches_.back() < 0) {
      throw std::system_error(errno, std::generic_category(), "cannot watch " + folder.path.string());
    }
  }
  std::promise<bool> started;
  std::future<bool> realTime = started.get_future();
  // Capturing started by reference holds up because the constructor waits on the future right
  // after.
  thread_ = std::thread([this, processor, &started] { watch(processor, started); });
  realTime_ = realTime.get();
}

// A second stop finds the thread already joined and does nothing.
void RealTimeWatch::stop() {
  if (!thread_.joinable()) return;
  const std::uint64_t one = 1;
  if (::write(stop_.get(), &one, sizeof one) != sizeof one) {
    throw std::system_error(errno, std::generic_category(), "cannot end the watch");
  }
  thread_.join();
}

void RealTimeWatch::watch(int processor, std::promise<bool>& started) {
  const PinnedTo onProcessor(processor);
  const sched_param first{.sched_priority = 1};
  // The value is set before the loop, so the constructor never waits on events.
  started.set_value(onProcessor.pinned() && ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &first) == 0);
  alignas(inotify_event) char buffer[kBufferSize];
  pollfd waits[] = {{events_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
  for (;;) {
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A stop request wins over events still queued.
    if (waits[1].revents != 0) return;
    const ssize_t length = ::read(events_.get(), buffer, sizeof buffer);
    for (ssize_t offset = 0; offset < length;) {
      inotify_event event;
      std::memcpy(&event, buffer + offset, sizeof event);
      // Events about the watched folder itself carry no name.
      const std::string name = event.len > 0 ? buffer + offset + sizeof event : "";
      offset += static_cast<ssize_t>(sizeof event + event.len);
      for (std::size_t folder = 0; folder < watches_.size(); ++folder) {
        if (watches_[folder] == event.wd) onEvent_({folder, event.mask, name});
      }
    }
  }
}

Intruder::Intruder(const std::filesystem::path& folder, std::uint32_t mask, std::string name,
                   std::function<void()> act)
    : Intruder(folder, mask, [name = std::move(name)](const std::string& seen) { return seen == name; },
               std::move(act)) {}

Intruder::Intruder(const std::filesystem::path& folder, std::uint32_t mask,
                   std::function<bool(const std::string&)> names, std::function<void()> act)
    : pinned_(::sched_getcpu()),
      watch_(::sched_getcpu(), {{folder, mask}},
             [this, names = std::move(names), act = std::move(act)](const FolderEvent& event) {
               // acted_ keeps act to a single run even when several matching events arrive.
               if (!names(event.name) || acted_) return;
               act();
               acted_ = true;
             }) {}

}  // namespace qm::testsupport
