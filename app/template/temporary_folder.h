// A folder of this run's own in the system's temporary folder, for files the
// office reads or writes beside the workbook: the pages to print, a copy of
// the template. Removed with what it holds when it goes.
#pragma once

#include <string>

#include "platform/held_files/private_folder.h"

namespace qm::templates {

// Throws std::system_error, naming `purpose`, when none can be made.
platform::PrivateFolder temporaryFolder(const std::string& prefix, const std::string& purpose);

}  // namespace qm::templates
