// Asks an open Teal reader every export and every class-only query on a
// handful of indexes of each table, checking only what holds for any file,
// damaged or not: the statuses, that no run reports more than it was asked
// for, and (under the sanitizers) that no text is written past its size.
// Shared by the damage sweep and the fuzz target.
#pragma once

#include <cstdint>
#include <string>

#include "readers/teal/teal_file_access.h"

namespace qm::readers::teal::test {

// Empty when every answer was one the library may give, else what was not.
std::string walkEveryExport(std::uint32_t handle);
std::string walkEveryMember(const CDllTealFileAccess& reader);

}  // namespace qm::readers::teal::test
