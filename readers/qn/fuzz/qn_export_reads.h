// Every plain export of DllQNFileAccess on an open handle, with the indexes
// the header announces and with bad ones, into heap buffers of exactly the
// published sizes so that any overrun is caught.
#pragma once

#include <cstdint>

namespace qm::readers::qn::fuzz {

// The FIFO reads take at most this many scans, from both ends of each FIFO.
inline constexpr std::int32_t kScansPerRead = 24;

void readThroughExports(std::uint32_t handle);

// Every export with a handle that names no open file.
void readWithDeadHandle(std::uint32_t handle);

}  // namespace qm::readers::qn::fuzz
