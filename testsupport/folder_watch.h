// How names arrived in one folder while a test ran, as a program watching
// the folder with inotify sees them.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "fileio/file_descriptor.h"

namespace qm::testsupport {

struct Arrivals {
  std::set<std::string> movedTo;  // IN_MOVED_TO: renamed into the folder
  std::set<std::string> created;  // IN_CREATE: made there, a further name too
};

class FolderWatch {
 public:
  // Watches the folder from now on; throws std::system_error when it cannot.
  explicit FolderWatch(const std::filesystem::path& folder);

  // Everything seen since the watch began.
  const Arrivals& arrivals();

 private:
  fileio::FileDescriptor watch_;
  Arrivals seen_;
};

}  // namespace qm::testsupport
