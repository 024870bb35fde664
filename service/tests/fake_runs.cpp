/*
 * Reads back the records fake_quillmark leaves, one file per run, into FakeRun values in file-name
 * order. Also binds a Unix datagram socket that collects what a service sends to NOTIFY_SOCKET,
 * with a time limit for each message.
 */
#include "service/tests/fake_runs.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/files/file_replace.h"

namespace qm::service {

namespace fs = std::filesystem;

std::vector<FakeRun> fakeRuns(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // A record still being written sits under its .tmp name, so only whole records are read.
    if (name.starts_with("run-") && !name.ends_with(".tmp")) files.push_back(entry.path());
  }
  // Names hold the start time in ns after "run-", so name order is start order while those numbers
  // have equal digit counts.
  std::sort(files.begin(), files.end());
  std::vector<FakeRun> runs;
  for (const auto& file : files) {
    const auto text = platform::readWholeFile(file).value_or("");
    FakeRun run;
    std::size_t at = 0;
    // Each header line is "<name> <value>": the value starts after the name and its blank and runs
    // to the newline, and at moves past it.
    const auto field = [&](const std::string& name) {
      const auto end = text.find('\n', at);
      std::string value = text.substr(at + name.size() + 1, end - at - name.size() - 1);
      at = end + 1;
      return value;
    };
    run.pid = std::stoi(field("pid"));
    run.group = std::stoi(field("group"));
    run.fds = field("fds");
    run.blocked = field("blocked");
    // After the four header lines, each argument ends with a NUL; the loop stops when no NUL is
    // left.
    for (auto end = text.find('\0', at); end != std::string::npos; end = text.find('\0', at)) {
      run.arguments.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    runs.push_back(run);
  }
  return runs;
}

NotifySocket::NotifySocket(const fs::path& folder) : path_((folder / "notify").string()) {
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

NotifySocket::~NotifySocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> NotifySocket::receive(std::chrono::milliseconds limit) {
  if (fd_ < 0) return std::nullopt;
  pollfd ready{fd_, POLLIN, 0};
  // A timeout or a poll error gives nothing rather than blocking in recv.
  if (::poll(&ready, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
  char buffer[4096];
  const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
  if (got < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(got));
}

}  // namespace qm::service
