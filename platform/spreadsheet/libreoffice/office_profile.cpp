#include "platform/spreadsheet/libreoffice/office_profile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "fileio/posix_file.h"
#include "platform/settings/xdg_paths.h"

namespace qm::platform::libreoffice {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockSuffix = ".lock";
constexpr const char* kLeftovers = "leftovers";

// Makes the office take this profile as one it has run before, so that it
// skips the checks of a first start after an upgrade.
constexpr const char* kSeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
    "<value>" QM_OFFICE_VERSION "</value></prop></item>\n"
    "</oor:items>\n";

// The folder that holds every run's profile of this user: ours alone.
bool ownFolder(const fs::path& folder, std::string& error) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat s {};
  if (::lstat(folder.c_str(), &s) != 0 || !S_ISDIR(s.st_mode) || s.st_uid != ::getuid() ||
      (s.st_mode & 077) != 0) {
    error = folder.string() + " is not a private folder of this user";
    return false;
  }
  return true;
}

// Removes the files a run listed, when they are still this user's sockets.
void removeLeftovers(const fs::path& list) {
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) {
    struct stat s {};
    if (::lstat(line.c_str(), &s) == 0 && S_ISSOCK(s.st_mode) && s.st_uid == ::getuid()) ::unlink(line.c_str());
  }
}

// Removes the profiles of runs whose lock is free: those runs have ended.
void removeEndedRuns(const fs::path& parent) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(parent, ignored)) {
    const fs::path lockPath = entry.path();
    if (lockPath.extension() != kLockSuffix) continue;
    const fileio::FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!lock.valid() || !fileio::lockFile(lock.get(), fileio::LockKind::Exclusive, false)) continue;
    const fs::path run = fs::path(lockPath).replace_extension();
    removeLeftovers(run / kLeftovers);
    fs::remove_all(run, ignored);
    ::unlink(lockPath.c_str());
  }
}

}  // namespace

OfficeProfile* OfficeProfile::forThisRun(std::string& error) {
  static std::mutex making;
  static std::unique_ptr<OfficeProfile> profile;
  std::lock_guard lock(making);
  if (profile) return profile.get();

  const fs::path parent = profilesFolder();
  if (!ownFolder(parent, error)) return nullptr;
  removeEndedRuns(parent);

  // The lock is taken under a name the clean-up passes over and renamed
  // once held, so no other run can take a profile being made for one ended.
  std::string lockTemplate = (parent / "making-XXXXXX").string();
  fileio::FileDescriptor lockFd(::mkostemp(lockTemplate.data(), O_CLOEXEC));
  if (!lockFd.valid() || !fileio::lockFile(lockFd.get(), fileio::LockKind::Exclusive, false)) {
    error = "cannot make a profile lock in " + parent.string() + ": " + std::strerror(errno);
    if (lockFd.valid()) ::unlink(lockTemplate.c_str());
    return nullptr;
  }
  std::string runTemplate = (parent / "run-XXXXXX").string();
  if (!::mkdtemp(runTemplate.data())) {
    error = "cannot make a profile in " + parent.string() + ": " + std::strerror(errno);
    ::unlink(lockTemplate.c_str());
    return nullptr;
  }
  const fs::path run = runTemplate;
  std::error_code failed;
  fs::create_directories(run / "profile" / "user", failed);
  std::ofstream(run / "profile" / "user" / "registrymodifications.xcu") << kSeed;
  if (failed || ::rename(lockTemplate.c_str(), (run.string() + kLockSuffix).c_str()) != 0) {
    error = "cannot set up the profile " + run.string();
    ::unlink(lockTemplate.c_str());
    fs::remove_all(run, failed);
    return nullptr;
  }
  profile.reset(new OfficeProfile(run, lockFd.release()));
  return profile.get();
}

fs::path OfficeProfile::profilesFolder() {
  return temporaryFolder() / ("quillmark-office-" + std::to_string(::getuid()));
}

OfficeProfile::~OfficeProfile() {
  std::error_code ignored;
  removeLeftovers(run_ / kLeftovers);
  fs::remove_all(run_, ignored);
  ::unlink((run_.string() + kLockSuffix).c_str());
}

fs::path OfficeProfile::newTemporaryFolder() {
  std::lock_guard lock(mutex_);
  const fs::path folder = run_ / ("tmp-" + std::to_string(++temporaryFolders_));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (::mkdir(folder.c_str(), 0700) != 0) return {};
  return folder;
}

bool OfficeProfile::acquire() {
  std::lock_guard lock(mutex_);
  if (inUse_) return false;
  inUse_ = true;
  return true;
}

void OfficeProfile::release() {
  std::lock_guard lock(mutex_);
  inUse_ = false;
}

void OfficeProfile::noteLeftover(const fs::path& file) {
  std::lock_guard lock(mutex_);
  std::ofstream(run_ / kLeftovers, std::ios::app) << file.string() << '\n';
}

}  // namespace qm::platform::libreoffice
