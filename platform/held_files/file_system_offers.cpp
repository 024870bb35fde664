#include "platform/held_files/file_system_offers.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "fileio/file_descriptor.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {
namespace {

constexpr char kProbePrefix[] = ".qm-probe-";
// The probe's visible names where no hidden one is made: "<stem>.tmp" and
// "<stem>-link.tmp", numbered "<stem>.1.tmp" and on where taken.
constexpr char kVisibleProbeStem[] = "quillmark-probe";
constexpr char kTemporaryExtension[] = ".tmp";
constexpr int kNameAttempts = 100;
// Two modes no mount option sets both of: a fixed mode shows at most one.
constexpr mode_t kFirstMode = 0600;
constexpr mode_t kSecondMode = 0640;
// Local disks, which keep owners, modes and hard links whatever the mount
// says: never probed.
constexpr std::uint32_t kKeepingEverything[] = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC,
                                                F2FS_SUPER_MAGIC, TMPFS_MAGIC,     OVERLAYFS_SUPER_MAGIC};

bool keepsEverything(int folder) {
  struct statfs status {};
  if (::fstatfs(folder, &status) != 0) return false;
  const auto kind = static_cast<std::uint32_t>(status.f_type);
  return std::ranges::find(kKeepingEverything, kind) != std::ranges::end(kKeepingEverything);
}

bool showsMode(int fd, mode_t mode) {
  struct stat status {};
  return ::fchmod(fd, mode) == 0 && ::fstat(fd, &status) == 0 && (status.st_mode & 07777) == mode &&
         status.st_uid == ::geteuid();
}

// The probe's file, `name`, and the name `linked` its second name would
// take: hidden and in the run's record where a record finds them again;
// elsewhere visible, so that a kill leaves no hidden name for good.
fileio::FileDescriptor probeFile(int folder, std::string& name, std::string& linked) {
  if (recordHoldsIn(folder)) {
    fileio::FileDescriptor file = createRecordedFile(folder, kProbePrefix, kFirstMode, name);
    linked = name + "-link";
    return file;
  }
  struct stat taken {};
  for (int number = 0; number < kNameAttempts; ++number) {
    const std::string stem = kVisibleProbeStem + (number == 0 ? std::string() : "." + std::to_string(number));
    name = stem + kTemporaryExtension;
    linked = stem + "-link" + kTemporaryExtension;
    // Only the run that made the probe's file makes its second name.
    if (::fstatat(folder, linked.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
    fileio::FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFirstMode));
    if (file.valid() || errno != EEXIST) return file;
  }
  return fileio::FileDescriptor(-1);
}

FileSystemOffers probe(int folder) {
  FileSystemOffers offers;
  if (keepsEverything(folder)) return offers;
  std::string name;
  std::string linked;
  const fileio::FileDescriptor file = probeFile(folder, name, linked);
  if (!file.valid()) return offers;
  const EntryIdentity made = identityOf(file.get());
  offers.ownersAndModes = showsMode(file.get(), kFirstMode) && showsMode(file.get(), kSecondMode);
  recordMade(RecordedEntry::Kind::File, folder, linked, made);
  offers.hardLinks = ::linkat(folder, name.c_str(), folder, linked.c_str(), 0) == 0;
  if (!offers.hardLinks || ::unlinkat(folder, linked.c_str(), 0) == 0) recordStruck(folder, linked, made);
  if (::unlinkat(folder, name.c_str(), 0) == 0) recordStruck(folder, name, made);
  return offers;
}

}  // namespace

const FileSystemOffers& offersOf(int folder) {
  static std::mutex lock;
  static std::map<std::pair<dev_t, ino_t>, FileSystemOffers> known;
  static const FileSystemOffers everything;
  struct stat status {};
  if (::fstat(folder, &status) != 0) return everything;
  const std::lock_guard<std::mutex> guard(lock);
  const auto key = std::make_pair(status.st_dev, status.st_ino);
  auto found = known.find(key);
  if (found == known.end()) found = known.emplace(key, probe(folder)).first;
  return found->second;
}

bool timesShowRewrites(int folder, int fd) {
  struct stat status {};
  return keepsEverything(folder) && ::fstat(fd, &status) == 0 && status.st_ctim.tv_nsec != 0;
}

}  // namespace qm::platform
