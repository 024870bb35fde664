// The reads of CDllQnFileAccess that no plain export reaches: several
// channels at once, decimated scans, alarm occurrences, PC times, the whole
// tables and the rounding of the recording's times.
#pragma once

#include <cstdint>
#include <span>

namespace qm::readers::qn::fuzz {

// Opens `bytes` from memory and, when they open, reads them through the
// class. The open status.
int readThroughClass(std::span<const std::uint8_t> bytes);

}  // namespace qm::readers::qn::fuzz
