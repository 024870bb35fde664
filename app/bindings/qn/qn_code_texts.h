// The texts of the codes in QN headers, alarm settings, samples and marks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::bindings {

// A code no table names is written "-<code>-" ("-7-", "--3-").
std::string qnFileTypeText(std::int32_t fileKind);  // "DATA" for 1, else "UNKNOWN"
std::string qnFileStatusText(std::int32_t fileStatus);
std::string qnPostText(std::int32_t postProcessing);
std::string qnStartReasonText(std::int32_t startReason);
std::string qnStopReasonText(std::int32_t stopReason);
std::string qnCreatorText(std::int32_t creator);

// Alarm type of an alarm setting, or alarm word of a sample: 0 "OFF" to
// 8 "Delay Low"; empty for any other code. Texts of static storage.
std::string_view qnAlarmTypeText(std::int32_t type);
std::string_view qnAlarmTypeShort(std::int32_t type);  // "OFF", "H", "L", "dH", ... "tL"

// The whole kind word is compared, so one that combines bits is "unknown".
std::string qnMarkKindText(std::int16_t kind);

}  // namespace qm::bindings
