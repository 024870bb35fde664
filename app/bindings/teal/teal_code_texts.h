// The texts the Teal binding gives for the codes of a Teal file. The alarm
// types, the message input types and the sample interval read as the Sorrel
// and Vel ones do (sorrelAlarmTypeTexts, sorrelEntryKindText,
// velSampleRateText).
#pragma once

#include <cstdint>
#include <string>

namespace qm::bindings {

// By the data bits of the block mask: 0x01 alone "Event File", 0x02 alone
// "Display File", otherwise "?".
std::string tealFileTypeText(std::int32_t blockMask);

std::string tealStartingCondText(std::int32_t code);
std::string tealDividingCondText(std::int32_t code);
// The started-by and stopped-by texts of a batch start or stop kind; kind 1
// names the user ("[KEY - Miller]").
std::string tealBatchKindText(std::int32_t kind, const std::string& user);

// "unsignin", "PASS", "FAIL" for -1, 0, 1; "unknown" for any other.
std::string tealSignatureStatusText(std::int32_t status);

// The operation log: the prefix of an entry's message code ("Error: ",
// "Message: ", "Warning: ", none for 0 or less), the input-type text
// ("unknown -<n>" outside the table) and the action text of an action
// number ("unknown-<n>" outside 0 to kTealLastAction).
inline constexpr std::int32_t kTealLastAction = 58;
std::string tealLogCodePrefix(std::int32_t code);
std::string tealLogInputTypeText(std::int32_t inputType);
bool tealActionKnown(std::int32_t action);
std::string tealActionText(std::int32_t action);

}  // namespace qm::bindings
