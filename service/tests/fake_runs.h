// What the runs of fake_quillmark recorded, and a socket that plays
// systemd's notification socket.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/eventually.h"

namespace qm::service {

struct FakeRun {
  pid_t pid = 0;
  pid_t group = 0;
  std::string fds;
  std::string blocked;
  std::vector<std::string> arguments;
};

// The runs recorded in the folder, oldest first.
std::vector<FakeRun> fakeRuns(const std::filesystem::path& folder);

// A datagram socket bound in the folder, as systemd offers one in NOTIFY_SOCKET.
class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& folder);
  ~NotifySocket();
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;

  const std::string& path() const { return path_; }
  // The next datagram; nothing when none came in time.
  std::optional<std::string> receive(std::chrono::milliseconds limit = testsupport::kPatience);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace qm::service
