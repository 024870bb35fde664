#include "platform/held_files/file_system_offers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "fileio/file_descriptor.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/random_name.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {
namespace {

constexpr char kProbePrefix[] = ".qm-probe-";
constexpr int kNameAttempts = 100;
// Two modes no mount option sets both of: a fixed mode shows at most one.
constexpr mode_t kFirstMode = 0600;
constexpr mode_t kSecondMode = 0640;

bool showsMode(int fd, mode_t mode) {
  struct stat status {};
  return ::fchmod(fd, mode) == 0 && ::fstat(fd, &status) == 0 && (status.st_mode & 07777) == mode &&
         status.st_uid == ::geteuid();
}

// The probe's file, in the run's record where a record finds it again;
// elsewhere under its random name alone, for the few calls it lives.
fileio::FileDescriptor probeFile(int folder, std::string& name) {
  if (recordHoldsIn(folder)) return createRecordedFile(folder, kProbePrefix, kFirstMode, name);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = randomName(kProbePrefix);
    fileio::FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFirstMode));
    if (file.valid() || errno != EEXIST) return file;
  }
  return fileio::FileDescriptor(-1);
}

FileSystemOffers probe(int folder) {
  FileSystemOffers offers;
  std::string name;
  const fileio::FileDescriptor file = probeFile(folder, name);
  if (!file.valid()) return offers;
  const EntryIdentity made = identityOf(file.get());
  offers.ownersAndModes = showsMode(file.get(), kFirstMode) && showsMode(file.get(), kSecondMode);
  const std::string linked = name + "-link";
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

}  // namespace qm::platform
