// The connection values of a Vel file, from its header alone: serial
// number, wrap count, the times of the first and the last kept record, the
// type code by kind and the three condition bytes.
#pragma once

#include <array>
#include <cstdint>

#include "readers/common/reader_profile.h"
#include "readers/vel/vel_clock.h"
#include "readers/vel/vel_header.h"

namespace qm::readers::vel {

struct ConnectValues {
  std::array<std::uint8_t, kSerialWidth> serial{};
  std::int32_t wrapCount = 0;  // 0 when no record was lost, else the header word at 60 plus 1
  std::int32_t word64 = 0;
  VelTime first = kNoVelTime;
  VelTime last = kNoVelTime;
  std::int32_t type = 0;  // 48 event file, 49 display file
  std::int32_t timeChange = 0;
  std::int32_t startCondition = 0;
  std::int32_t divideCondition = 0;
};

ConnectValues connectValues(const VelHeader& header, const ReaderProfile& profile);

}  // namespace qm::readers::vel
