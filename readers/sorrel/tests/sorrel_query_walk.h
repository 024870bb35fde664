// Calls every data query of an open reader of either layout with indexes
// around each count, handing each status to a check; shared by the damage
// sweeps and the fuzz target.
#pragma once

#include <cstdint>
#include <functional>

#include "readers/sorrel/sorrel_file_access.h"

namespace qm::readers::sorrel::test {

using StatusCheck = std::function<void(const char* query, std::int32_t status)>;

// The statuses a data query of an open reader may answer.
bool allowedQueryStatus(std::int32_t status);
// The statuses opening a fixed-layout file may answer.
bool allowedOpenStatus(std::int32_t status);

void walkQueries(CDllSorrelFileAccess& reader, const StatusCheck& check);

}  // namespace qm::readers::sorrel::test
