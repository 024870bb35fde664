// A path to a file this program holds open, for libraries that open what
// they read by path (the reader libraries): it reaches the held file
// whatever its name names by then, even once that name is gone, and it ends
// in the file's own name, since a reader tells a format by the extension. It
// is a link of that name to the file's descriptor in /proc, in a folder of
// the run's own that goes with the object (or, when the run is killed, with
// a later run: run_folder.h, and by its record, leftovers.h).
#pragma once

#include <filesystem>
#include <string>

#include "platform/held_files/private_folder.h"

namespace qm::platform {

class HeldReadPath {
 public:
  // A path named `name` to the file open as `fd`, in a new run folder in
  // `parent` (makeRunFolder). Throws std::system_error naming the file, and
  // why in words, when none can be made or the path does not reach that
  // very file (no /proc mounted).
  HeldReadPath(const std::filesystem::path& parent, const std::string& name, int fd);
  // The same with the link leading into `descriptors`, the folder that
  // holds this process's descriptors as links ("/proc/self/fd").
  HeldReadPath(const std::filesystem::path& parent, const std::string& name, int fd,
               const std::filesystem::path& descriptors);

  // The path; it reaches the file while the object and `fd` live.
  const std::string& path() const { return path_; }

 private:
  PrivateFolder folder_;
  std::string path_;
};

}  // namespace qm::platform
