// Started by the child-process tests: writes what it was given to the file
// named by PROBE_RECORD (replaced whole), then, when PROBE_WAIT is set, waits
// for a signal, at most 30 s. Lines: pid, parent, session, group, descriptors, where 0 to 2 lead, the
// blocked and ignored signal masks, then every argument ended by a NUL.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

std::string target(int fd) {
  char buffer[4096];
  const auto path = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t got = ::readlink(path.c_str(), buffer, sizeof buffer);
  return got < 0 ? "-" : std::string(buffer, static_cast<std::size_t>(got));
}

std::string statusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("PROBE_RECORD");
  if (record == nullptr) return 2;
  ::alarm(30);
  std::ostringstream text;
  text << "pid " << ::getpid() << "\nparent " << ::getppid() << "\nsession " << ::getsid(0) << "\ngroup " << ::getpgrp() << "\nfds "
       << openDescriptors() << "\nstreams " << target(0) << ' ' << target(1) << ' ' << target(2) << "\nblocked "
       << statusField("SigBlk") << "\nignored " << statusField("SigIgn") << '\n';
  for (int i = 1; i < argc; ++i) text << argv[i] << '\0';
  const std::string temporary = std::string(record) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text.str();
    if (!out.flush()) return 2;
  }
  if (std::rename(temporary.c_str(), record) != 0) return 2;
  if (std::getenv("PROBE_WAIT") != nullptr) ::pause();
  return 0;
}
