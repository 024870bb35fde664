// Plays the main program for the service's tests. Each run writes a record
// into the folder FAKE_QUILLMARK_RECORD, as the file "run-<start ns>-<pid>"
// (replaced whole): lines "pid", "group", "fds" (the open descriptors),
// "blocked" (the blocked-signal mask), then every argument ended by a NUL.
// FAKE_QUILLMARK_GRANDCHILD names a file that gets the pid of a grandchild
// started to sleep 60 s; FAKE_QUILLMARK_SLEEP_MS makes the run sleep that
// long before it ends with 0.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string openDescriptors() {
  std::string list;
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return "?";
  const int own = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    list += std::string(list.empty() ? "" : " ") + entry->d_name;
  }
  ::closedir(folder);
  return list;
}

std::string blockedSignals() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 7));
  }
  return "?";
}

bool writeReplacing(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* grandchildFile = std::getenv("FAKE_QUILLMARK_GRANDCHILD")) {
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      std::this_thread::sleep_for(std::chrono::seconds(60));
      ::_exit(0);
    }
    if (grandchild < 0 || !writeReplacing(grandchildFile, std::to_string(grandchild))) return 2;
  }
  if (const char* folder = std::getenv("FAKE_QUILLMARK_RECORD")) {
    std::ostringstream text;
    text << "pid " << ::getpid() << "\ngroup " << ::getpgrp() << "\nfds " << openDescriptors() << "\nblocked "
         << blockedSignals() << '\n';
    for (int i = 1; i < argc; ++i) text << argv[i] << '\0';
    const auto started = std::chrono::system_clock::now().time_since_epoch().count();
    if (!writeReplacing(std::string(folder) + "/run-" + std::to_string(started) + "-" + std::to_string(::getpid()),
                        text.str())) {
      return 2;
    }
  }
  if (const char* sleep = std::getenv("FAKE_QUILLMARK_SLEEP_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoll(sleep)));
  }
  return 0;
}
