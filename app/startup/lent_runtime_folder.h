// While Qt makes its application object it looks into its runtime folder
// (Qt 6.4 asks whether the program runs as a Flatpak). Without
// XDG_RUNTIME_DIR, as in a run the service starts, it would make
// <temporary folder>/runtime-<user>, which stays for good, and print a
// warning. For that moment a new private folder of the run's own stands in.
#pragma once

#include <optional>

#include "platform/held_files/private_folder.h"

namespace qm::startup {

class LentRuntimeFolder {
 public:
  // Names a new private folder in the temporary folder in XDG_RUNTIME_DIR
  // when that is not set; else nothing changes.
  LentRuntimeFolder();
  // The variable unset again, the folder removed.
  ~LentRuntimeFolder();
  LentRuntimeFolder(const LentRuntimeFolder&) = delete;
  LentRuntimeFolder& operator=(const LentRuntimeFolder&) = delete;

 private:
  std::optional<platform::PrivateFolder> folder_;
};

}  // namespace qm::startup
