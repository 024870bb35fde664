#include "app/engine/done_list/mod_comparestring.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/file_descriptor.h"

namespace qm::donelist {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
constexpr std::string_view kErrorSuffix = ".Error.";
constexpr std::size_t kReadChunk = 64 * 1024;

[[noreturn]] void throwSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int openDoneList(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, kNewFileMode);
  if (fd < 0) throwSystemError("the done-list cannot be opened");
  return fd;
}

// Held until the file is closed.
void lock(const platform::FileDescriptor& file, int lockKind) {
  int locked;
  do {
    locked = ::flock(file.get(), lockKind);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) throwSystemError("the done-list cannot be locked");
}

std::string readAll(const platform::FileDescriptor& file) {
  std::string text;
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    if (count == 0) return text;
    if (count < 0) {
      if (errno == EINTR) continue;
      throwSystemError("the done-list cannot be read");
    }
    text.append(chunk, static_cast<std::size_t>(count));
  }
}

void writeAll(const platform::FileDescriptor& file, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(file.get(), text.data(), text.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      throwSystemError("the done-list cannot be written");
    }
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

bool startsName(char before) { return before == '\r' || before == '\n' || before == ' '; }

bool endsName(std::string_view after) {
  return after.empty() || after.front() == '\r' || after.front() == '\n' || after.front() == ' ' ||
         after.starts_with(kErrorSuffix);
}

// Whole names only: "1.vds" must not count as listed because "R1.vds" is.
bool listsName(std::string_view text, std::string_view name) {
  if (name.empty()) return false;
  for (auto at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    if ((at == 0 || startsName(text[at - 1])) && endsName(text.substr(at + name.size()))) return true;
  }
  return false;
}

}  // namespace

std::string doneListPath(const std::string& programFolder) { return programFolder + "/" + kDoneListFileName; }

bool fkt_CompareStringInFile(const std::string& path, std::string_view name, const DoneListErrorReport& report) {
  try {
    const platform::FileDescriptor file(openDoneList(path, O_RDONLY));
    lock(file, LOCK_SH);
    return listsName(readAll(file), name);
  } catch (...) {
    if (!report) throw;
    report("fkt_CompareStringInFile of Modul mod_comparestring");
    return false;
  }
}

void fkt_AddToFile(const std::string& path, std::string_view text, const DoneListErrorReport& report) {
  try {
    platform::FileDescriptor file(openDoneList(path, O_WRONLY | O_APPEND));
    lock(file, LOCK_EX);
    writeAll(file, text);
    if (!file.close()) throwSystemError("the done-list cannot be closed");
  } catch (...) {
    if (!report) throw;
    report("fkt_AddToFile of Modul mod_comparestring");
  }
}

}  // namespace qm::donelist
