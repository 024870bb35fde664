// Another user of a folder, who acts on an entry the moment it changes,
// before the program that changed it takes its next step: the intruder's
// thread runs at a real-time priority on the processor of the program's
// thread, so the kernel hands it that processor as soon as the change's
// inotify event wakes it.
#pragma once

#include <sched.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fileio/file_descriptor.h"

namespace qm::testsupport {

// Keeps the calling thread, and the threads and processes it starts
// meanwhile, on one processor.
class PinnedTo {
 public:
  explicit PinnedTo(int processor);
  ~PinnedTo();
  PinnedTo(const PinnedTo&) = delete;
  PinnedTo& operator=(const PinnedTo&) = delete;

  bool pinned() const { return pinned_; }

 private:
  cpu_set_t saved_{};
  bool pinned_ = false;
};

// A folder to watch and the inotify events of it to pass on.
struct WatchedFolder {
  std::filesystem::path path;
  std::uint32_t mask;
};

// One inotify event: the index of its folder among those watched, its mask
// and the name of the entry ("" for the folder itself).
struct FolderEvent {
  std::size_t folder;
  std::uint32_t mask;
  std::string name;
};

// A thread on one processor, at a real-time priority where it may have one,
// that passes each event of the watched folders to `onEvent` as it arrives.
class RealTimeWatch {
 public:
  // Watches the folders from now on; throws std::system_error when it cannot.
  RealTimeWatch(int processor, const std::vector<WatchedFolder>& folders,
                std::function<void(const FolderEvent&)> onEvent);
  ~RealTimeWatch() { stop(); }
  RealTimeWatch(const RealTimeWatch&) = delete;
  RealTimeWatch& operator=(const RealTimeWatch&) = delete;

  // Whether the thread runs on the processor at the real-time priority.
  bool realTime() const { return realTime_; }
  // Ends the watch: `onEvent` is not called once it returns.
  void stop();

 private:
  void watch(int processor, std::promise<bool>& started);

  std::function<void(const FolderEvent&)> onEvent_;
  fileio::FileDescriptor events_;
  fileio::FileDescriptor stop_;
  std::vector<int> watches_;
  bool realTime_ = false;
  std::thread thread_;
};

// Acts once, on the first event of `mask` for `name` in `folder`, before the
// next step of the thread that made it: that thread stays on its processor
// while the intruder lasts.
class Intruder {
 public:
  Intruder(const std::filesystem::path& folder, std::uint32_t mask, std::string name, std::function<void()> act);
  // The same for the first name that `names` takes: a name made with a
  // random part.
  Intruder(const std::filesystem::path& folder, std::uint32_t mask, std::function<bool(const std::string&)> names,
           std::function<void()> act);

  // Whether it acts before the next step of the thread that made it.
  bool ready() const { return pinned_.pinned() && watch_.realTime(); }
  bool acted() const { return acted_; }

 private:
  PinnedTo pinned_;
  std::atomic<bool> acted_{false};
  RealTimeWatch watch_;
};

}  // namespace qm::testsupport
