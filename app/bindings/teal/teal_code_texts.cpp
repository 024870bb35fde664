/*
 * Turns the numeric codes read from a Teal file into display texts. Index tables are looked up
 * through byCode, which answers null for a negative or too-large code, and each public function
 * then supplies its own fallback ("--", "[UNKNOWN-n]", "unknown-n"). The file-type, signature and
 * log-prefix texts come from switches or ranges instead, and the input types from a searched list
 * of code and text pairs, because their codes are not contiguous.
 */
#include "app/bindings/teal/teal_code_texts.h"

#include <array>
#include <utility>

namespace qm::bindings {
namespace {

constexpr std::int32_t kEventDataBit = 0x01;
constexpr std::int32_t kDisplayDataBit = 0x02;
constexpr std::int32_t kDataBits = kEventDataBit | kDisplayDataBit;

// Start and stop condition codes 0 to 4; "--" for any other.
constexpr std::array<const char*, 5> kStartingConditions = {"Manual", "Restart after Black Out", "Auto",
                                                            "Triggered Restart", "--"};
// Same codes as the starting table, but code 4 has its own text here, while in the starting table
// it gives "--" like an unknown code.
constexpr std::array<const char*, 5> kDividingConditions = {"Manual", "Restart after Black Out", "Auto",
                                                            "Triggered Stopped", "Sampling"};
constexpr char kNoCondition[] = "--";

// Index 1 is null because tealBatchKindText answers kind 1 before the lookup, with the user's name
// in the text.
constexpr std::array<const char*, 5> kBatchKinds = {"[KEY]", nullptr, "[REMOTE]", "[COMMUNICATION]", "[EVENT]"};
constexpr std::int32_t kKeyWithUser = 1;

// Codes 4 to 10 are not listed, so they fall through to the "unknown -<n>" text.
constexpr std::array<std::pair<std::int32_t, const char*>, 5> kInputTypes = {
    {{0, "Key operation"}, {1, "Remote control"}, {2, "User key"}, {3, "Comm. entry"}, {11, "Auto"}}};

// Sized kTealLastAction + 1 so that every action from 0 to 58 has an entry; since no entry is
// null, tealActionKnown is true exactly for that range.
constexpr std::array<const char*, kTealLastAction + 1> kActions = {
    "Login",      "Logout",     "UserLocked", "MemStart",   "MemStop",    "AlarmACK",   "Message",
    "Manual",     "Trigger",    "MathStart",  "MathStop",   "MathReset",  "MathACK",    "Snapshot",
    "MailStart",  "MailStop",   "DispSave",   "EventSave",  "DispLoad",   "EventLoad",  "ConfChng",
    "NewTime",    "TimeChg",    "TimeAdj",    "BlackOut",   "Recover",    "LdOpInf",    "Clear1",
    "Clear2",     "Clear3",     "LoginLoad",  "PowerOff",   "PowerOn",    "BatchNoSet", "LotNoSet",
    "UserLocked", "EngLoad",    "SysLoad",    "EngSet",     "SysSet",     "LoginSet",   "Log&SysSet",
    "Eng&SysSet", "Log&EngSet", "AllSet",     "CCSet##",    "CCSet##",    "EngSave",    "SysSave",
    "ErrorXXX",   "WarningXXX", "UsrLockACK", "ChgPasswd",  "ConctClose", "FileGet",    "FilePut",
    "MemorySave", "A/DCalDisp", "A/DCalExec"};

template <std::size_t N>
const char* byCode(const std::array<const char*, N>& table, std::int32_t code) {
  // The sign test comes first, so a negative code is never cast to a huge size_t index; for
  // example, code 7 in a five-entry table gives null.
  return code >= 0 && static_cast<std::size_t>(code) < N ? table[static_cast<std::size_t>(code)] : nullptr;
}

}  // namespace

std::string tealFileTypeText(std::int32_t blockMask) {
  // Only the two data bits decide; other mask bits are ignored, so 0x05 still reads "Event File",
  // while 0x03 and 0x00 read "?".
  switch (blockMask & kDataBits) {
    case kEventDataBit: return "Event File";
    case kDisplayDataBit: return "Display File";
    default: return "?";
  }
}

std::string tealStartingCondText(std::int32_t code) {
  const char* text = byCode(kStartingConditions, code);
  return text ? text : kNoCondition;
}

std::string tealDividingCondText(std::int32_t code) {
  const char* text = byCode(kDividingConditions, code);
  return text ? text : kNoCondition;
}

std::string tealBatchKindText(std::int32_t kind, const std::string& user) {
  if (kind == kKeyWithUser) return "[KEY - " + user + "]";
  const char* text = byCode(kBatchKinds, kind);
  // For example, kind 3 gives "[COMMUNICATION]" and kind 9 gives "[UNKNOWN-9]".
  return text ? text : "[UNKNOWN-" + std::to_string(kind) + "]";
}

std::string tealSignatureStatusText(std::int32_t status) {
  switch (status) {
    case -1: return "unsignin";
    case 0: return "PASS";
    case 1: return "FAIL";
    default: return "unknown";
  }
}

std::string tealLogCodePrefix(std::int32_t code) {
  if (code <= 0) return {};
  // The upper bounds are exclusive: 499 is an error, 500 to 599 a message, and 600 and above a
  // warning.
  if (code < 500) return "Error: ";
  if (code < 600) return "Message: ";
  return "Warning: ";
}

std::string tealLogInputTypeText(std::int32_t inputType) {
  for (const auto& [type, text] : kInputTypes) {
    if (type == inputType) return text;
  }
  return "unknown -" + std::to_string(inputType);
}

bool tealActionKnown(std::int32_t action) { return byCode(kActions, action) != nullptr; }

std::string tealActionText(std::int32_t action) {
  const char* text = byCode(kActions, action);
  return text ? text : "unknown-" + std::to_string(action);
}

}  // namespace qm::bindings
