// The office's user profile for this program run: a private folder, seeded
// once, used by one office at a time and removed when the run ends. Profiles
// of runs that have ended without removing theirs are removed by the next
// run; a profile in use is never touched.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include "fileio/file_descriptor.h"

namespace qm::platform::libreoffice {

class OfficeProfile {
 public:
  // This run's profile, made on first use; nothing, with `error` saying
  // why, when it cannot be made.
  static OfficeProfile* forThisRun(std::string& error);
  // The folder of this user's run profiles: each run's profile is
  // "run-XXXXXX/profile" in it, held by the lock file "run-XXXXXX.lock"
  // for as long as that run lives.
  static std::filesystem::path profilesFolder();
  ~OfficeProfile();

  // The folder given to the office as its user installation.
  std::filesystem::path installation() const { return run_ / "profile"; }
  // A fresh empty folder of this run (0700), for one office's temporary files.
  std::filesystem::path newTemporaryFolder();

  // One office at a time: false when an office holds the profile already.
  bool acquire();
  void release();

  // Files outside the run's folder that an office left and that go with
  // the profile when the run ends without removing them itself.
  void noteLeftover(const std::filesystem::path& file);

 private:
  OfficeProfile(std::filesystem::path run, int lock) : run_(std::move(run)), lock_(lock) {}

  const std::filesystem::path run_;
  fileio::FileDescriptor lock_;  // held for the run; frees the profile when the process ends
  std::mutex mutex_;
  bool inUse_ = false;
  int temporaryFolders_ = 0;
};

}  // namespace qm::platform::libreoffice
