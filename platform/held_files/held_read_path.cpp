/*
 * Builds the path HeldReadPath gives readers: a run folder made in the parent, holding a link
 * under the file's own name to the descriptor's entry. The link is noted in the run's record so a
 * later run can remove it after a kill, and then the path is followed to confirm it reaches the
 * held file. Every failure throws std::system_error naming the file.
 */
#include "platform/held_files/held_read_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/held_files/descriptor_path.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/held_names.h"
#include "platform/held_files/run_folder.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kFolderStart[] = "quillmark-reading-";

[[noreturn]] void refuse(const std::string& name, const std::string& why, int error) {
  throw std::system_error(error, std::generic_category(), "the held file " + name + " cannot be read " + why);
}

PrivateFolder folderIn(const fs::path& parent, const std::string& name) {
  std::error_code error;
  std::optional<PrivateFolder> folder = makeRunFolder(parent, kFolderStart, error);
  if (!folder) refuse(name, "through a folder of its own in " + parent.string(), error.value());
  return std::move(*folder);
}

}  // namespace

HeldReadPath::HeldReadPath(const fs::path& parent, const std::string& name, int fd)
    : HeldReadPath(parent, name, fd, kOwnDescriptors) {}

// path_ is built from folder_, so it relies on folder_ being declared first in the class.
HeldReadPath::HeldReadPath(const fs::path& parent, const std::string& name, int fd, const fs::path& descriptors)
    : folder_(folderIn(parent, name)), path_(folder_.descriptorPath(name)) {
  // For example, fd 7 with "/proc/self/fd" gives the target "/proc/self/fd/7".
  const std::string target = (descriptors / std::to_string(fd)).string();
  if (::symlinkat(target.c_str(), folder_.fd(), name.c_str()) != 0) {
    refuse(name, "through a link in " + folder_.path().string(), errno);
  }
  // Only what the record lists in the folder goes with it after a kill.
  if (const auto link = identityAt(folder_.fd(), name)) {
    recordMade(RecordedEntry::Kind::File, folder_.fd(), name, *link);
  }
  // Readers follow the link: it must end at the held file itself.
  struct stat held {};
  struct stat reached {};
  if (::fstat(fd, &held) != 0) refuse(name, "through descriptor " + std::to_string(fd), errno);
  const std::string unreachable = "through " + target + ", which does not lead to it (is /proc mounted?)";
  if (::stat(path_.c_str(), &reached) != 0) refuse(name, unreachable, errno);
  // stat succeeded but reached another file, so ESRCH stands in for the missing errno while the
  // message stays the same.
  if (!sameFile(held, reached)) refuse(name, unreachable, ESRCH);
}

}  // namespace qm::platform
