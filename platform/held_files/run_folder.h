// A folder of one run's own in the user's temporary or runtime folder (the
// readers' path to the held source, the runtime folder lent to Qt): a
// private folder the run holds locked for as long as it has it, so that one
// a killed run left is told from a living run's by the lock alone, and goes
// with the user's next run that makes one there, whether or not the killed
// run kept a record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/held_files/private_folder.h"

namespace qm::platform {

// A new private folder named `prefix` and random characters in `parent`,
// locked while it lives. First the folders under such names in `parent`
// that ended runs left go, with what they hold: real folders of the user's,
// mode 0700, that no run holds locked, and only where nobody else may give
// an entry of the user's such a name (a folder of the user's alone, or a
// sticky one of the user's or root's, as /tmp). Made whether or not the
// run's record can take its line (the run goes unrecorded from there); one
// that another run's sweep took before it was locked counts as a name taken.
// Nothing, with the error, when no folder can be made.
std::optional<PrivateFolder> makeRunFolder(const std::filesystem::path& parent, const std::string& prefix,
                                           std::error_code& error);

}  // namespace qm::platform
