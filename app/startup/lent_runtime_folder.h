// While Qt makes its application object it looks into its runtime folder
// (Qt 6.4 asks whether the program runs as a Flatpak). Where XDG_RUNTIME_DIR
// names no folder of the user's alone (not set, as in a run the service
// starts; another user's, as `sudo -E` passes it; one others may enter), Qt
// would make <temporary folder>/runtime-<user>, which stays for good, and
// print a warning. For that moment a new folder of the run's own stands in.
#pragma once

#include <optional>

#include <QByteArray>

#include "platform/held_files/private_folder.h"

namespace qm::startup {

class LentRuntimeFolder {
 public:
  // Names a new run folder (platform::makeRunFolder) in the temporary
  // folder in XDG_RUNTIME_DIR where it names no runtime folder of the
  // user's own (platform::ownRuntimeFolder); else nothing changes.
  LentRuntimeFolder();
  // The variable as it was again, the folder removed.
  ~LentRuntimeFolder();
  LentRuntimeFolder(const LentRuntimeFolder&) = delete;
  LentRuntimeFolder& operator=(const LentRuntimeFolder&) = delete;

 private:
  std::optional<QByteArray> given_;  // the variable's value before; nothing where it was not set
  std::optional<platform::PrivateFolder> folder_;
};

}  // namespace qm::startup
