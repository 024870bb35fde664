// The texts the Sorrel binding gives for the codes of a Sorrel file.
#pragma once

#include <cstdint>
#include <string>

namespace qm::bindings {

// By the low four bits of the device code: "Event File", "Display File", else empty.
std::string sorrelFileTypeText(std::int32_t deviceCode);
std::string sorrelStartingCondText(std::int32_t code);
std::string sorrelDividingCondText(std::int32_t code);
// The batch start and stop kinds as the header shows them ("[USER]" and
// "[AUTO]" for kind 0) and as the batch shows them ("[UNKNOWN-0]").
std::string sorrelStartedByText(std::int32_t kind);
std::string sorrelStoppedByText(std::int32_t kind);
std::string sorrelBatchActionText(std::int32_t kind);

// The interval in seconds with three decimals: 500 ms gives "0.500".
std::string sorrelSampleRateText(std::int32_t intervalMs, const std::string& decseparator);

struct SorrelAlarmTypeTexts {
  std::string type;
  std::string typeShort;
};
// Codes 0 to 8; both texts empty for any other.
SorrelAlarmTypeTexts sorrelAlarmTypeTexts(std::int32_t code);
// Level bits 1, 2, 4, 8 give 1 to 4, 16 gives 1234, anything else 0.
std::int32_t sorrelAlarmLevel(std::int32_t levelBit);
std::string sorrelAlarmStatusText(std::int32_t status);
std::string sorrelEntryKindText(std::int32_t kind);

}  // namespace qm::bindings
