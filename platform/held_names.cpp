#include "platform/held_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/file_moves.h"

namespace qm::platform {
namespace {

// The name a held file passes through on its way out, so that only the held
// file is ever removed: a file put under its name meanwhile gets it back.
constexpr char kLeavingPrefix[] = ".qm-leaving-";
constexpr unsigned kNameAttempts = 100;

std::error_code lastError() { return {errno, std::generic_category()}; }

enum class HeldNameError { AnotherFile = 1, NoSecondName };

class HeldNameCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "held name"; }
  std::string message(int value) const override {
    switch (static_cast<HeldNameError>(value)) {
      case HeldNameError::AnotherFile:
        return "another file took the written name";
      case HeldNameError::NoSecondName:
        return "no second name can be made for the file here, and others may put a file under its name";
    }
    return "held name error " + std::to_string(value);
  }
};

const std::error_category& heldNameCategory() {
  static const HeldNameCategory category;
  return category;
}

// Why `name` does not name the held file.
std::error_code notHeld(int folder, const std::string& name) {
  struct stat named {};
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return lastError();
  return namesAnotherFile();
}

std::error_code renameToLeavingName(const HeldName& from, std::string& leaving) {
  static std::atomic<unsigned> counter{0};
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    leaving = kLeavingPrefix + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const std::error_code error = renameHeld(from, from.folder, leaving);
    if (error != std::errc::file_exists) return error;
  }
  return std::make_error_code(std::errc::file_exists);
}

}  // namespace

std::error_code namesAnotherFile() { return {static_cast<int>(HeldNameError::AnotherFile), heldNameCategory()}; }

std::error_code noSecondName() { return {static_cast<int>(HeldNameError::NoSecondName), heldNameCategory()}; }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool namesFile(int folder, const std::string& name, int fd) {
  struct stat held {};
  struct stat named {};
  return fd >= 0 && ::fstat(fd, &held) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(held, named);
}

std::error_code linkHeld(int fd, int toFolder, const std::string& to) {
  // The process's own view of its descriptors, whatever pid namespace it runs in.
  const std::string held = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, held.c_str(), toFolder, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
  return lastError();
}

std::error_code renameHeld(const HeldName& from, int toFolder, const std::string& to) {
  if (!namesFile(from.folder, from.name, from.fd)) return notHeld(from.folder, from.name);
  if (const auto error = renameNoReplaceAt(from.folder, from.name, toFolder, to)) return error;
  if (namesFile(toFolder, to, from.fd)) return {};
  // Another file took the name between the look and the rename.
  renameNoReplaceAt(toFolder, to, from.folder, from.name);
  return namesAnotherFile();
}

std::error_code removeHeld(const HeldName& from) {
  std::string leaving;
  if (const auto error = renameToLeavingName(from, leaving)) return error;
  return ::unlinkat(from.folder, leaving.c_str(), 0) == 0 ? std::error_code() : lastError();
}

std::error_code moveHeld(const HeldName& from, int content, const std::filesystem::path& to) {
  const fileio::FileDescriptor toFolder = fileio::openFolderOf(to);
  if (!toFolder.valid()) return lastError();
  const auto renamed = renameHeld(from, toFolder.get(), to.filename());
  if (renamed != std::errc::cross_device_link) return renamed;
  if (const auto copied = copyNoReplace(content, to)) return copied;
  // The copy's name reaches the disk before the original goes.
  if (!fileio::syncFile(toFolder.get())) return lastError();
  // What stands under the name now (another file, or none) is not the held file.
  const auto removed = removeHeld(from);
  return removed == namesAnotherFile() || removed == std::errc::no_such_file_or_directory ? std::error_code()
                                                                                           : removed;
}

}  // namespace qm::platform
