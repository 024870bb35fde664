// One input through a core library instance, from memory: the type test
// and the connection query on the bytes, the open, every handle query on
// the open file, the close and every query with the stale handle.
#pragma once

#include <cstdint>
#include <span>

#include "readers/vel/vel_library.h"

namespace qm::readers::vel::fuzz {

void fuzzLibrary(VelLibrary& library, const VelLayout& layout, std::span<const std::uint8_t> bytes);

}  // namespace qm::readers::vel::fuzz
