// The texts the Vel binding gives for the codes of a Vel file.
#pragma once

#include <cstdint>
#include <string>

namespace qm::bindings {

// The file kind by the low 16 bits of the type code: "Event file",
// "Display File", the two extended kinds, else "NOT BRUMHOLT FILE".
std::string velFileTypeText(std::int32_t typeCode);

// The start and stop causes and conditions of a recording.
struct StartStopTexts {
  std::string startedby;
  std::string stoppedby;
  std::string startingcond;
  std::string dividingcond;
};

// GetStartStopReason: the texts of the started-by, stopped-by,
// start-condition and dividing-condition codes; a stopped-by code 0 reads by
// the dividing condition.
StartStopTexts GetStartStopReason(std::int32_t startedBy, std::int32_t stoppedBy, std::int32_t startCondition,
                                  std::int32_t dividingCondition);

// The alarm type of a code 0 to 8; empty for any other.
std::string velAlarmTypeText(std::int32_t typeCode);
// The kind of a message entry; "unknown" for a code other than 0 to 3.
std::string velMessageKindText(std::int32_t kindCode);

// The sampling interval: seconds, the decimal separator, the eighths x 125
// without leading zeros, " sec" ("1.0 sec", "0.500 sec", "2.125 sec").
std::string velSampleRateText(std::int32_t seconds, std::int32_t eighths, const std::string& decseparator);

}  // namespace qm::bindings
