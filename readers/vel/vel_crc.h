// The CRC status of a Vel file: the header CRC (over everything before the
// channel records but the CRC word itself) and, when it matches, the body
// CRC (from the channel records to the last two bytes, which hold it).
#pragma once

#include <cstdint>

#include "readers/common/byte_source.h"

namespace qm::readers::vel {

// VEL_CRC_MATCH, VEL_CRC_MISMATCH, or VEL_CRC_NOT_CHECKED when the file is
// too short to hold both words or cannot be read. The header CRC word lies
// directly before `channelTableAt`.
int checkCrcs(const ByteSource& source, std::uint64_t channelTableAt);

}  // namespace qm::readers::vel
