/*
 * Maps the numeric codes of a Sorrel file's header, batch, alarms and messages to display texts
 * and levels. An unrecognised code gives an empty text, "UNKNOWN", a bracketed "[UNKNOWN-n]" or 0,
 * depending on the function.
 */
#include "app/bindings/sorrel/sorrel_code_texts.h"

#include "app/bindings/core/alarm_types.h"

namespace qm::bindings {
namespace {

// Keeps the code itself visible: 7 gives "[UNKNOWN-7]".
std::string unknown(std::int32_t code) { return "[UNKNOWN-" + std::to_string(code) + "]"; }

// Kinds 1 to 5, common to the header's and the batch's tables.
std::string commonKind(std::int32_t kind, const char* key) {
  // Only kind 1 differs by caller, so its text is passed in: the header shows "[KEY IN]", the
  // batch "[KEY]".
  switch (kind) {
    case 1:
      return key;
    case 2:
      return "[REMOTE]";
    case 3:
      return "[COMMUNICATION]";
    case 4:
      return "[EVENT]";
    case 5:
      return "[SYSTEM IN]";
    default:
      return unknown(kind);
  }
}

// Only code 3 differs by caller: the starting condition shows a restart after black out, the
// dividing condition a plain black out.
std::string conditionText(std::int32_t code, const char* blackOut) {
  switch (code) {
    case 1:
      return "Manual";
    case 2:
      return "Auto";
    case 3:
      return blackOut;
    case 4:
      return "TRIGGER";
    case 5:
      return "INSAMPLE";
    case 20:
      return "RESERVED";
    default:
      return "UNKNOWN";
  }
}

}  // namespace

std::string sorrelFileTypeText(std::int32_t deviceCode) {
  // Only the low four bits choose the type: device code 0x21 masks to 1 and gives "Event File".
  switch (deviceCode & 0xF) {
    case 1:
      return "Event File";
    case 2:
      return "Display File";
    default:
      return {};
  }
}

std::string sorrelStartingCondText(std::int32_t code) { return conditionText(code, "Restart after Black Out"); }
std::string sorrelDividingCondText(std::int32_t code) { return conditionText(code, "Black Out"); }

std::string sorrelStartedByText(std::int32_t kind) { return kind == 0 ? "[USER]" : commonKind(kind, "[KEY IN]"); }
std::string sorrelStoppedByText(std::int32_t kind) { return kind == 0 ? "[AUTO]" : commonKind(kind, "[KEY IN]"); }
std::string sorrelBatchActionText(std::int32_t kind) { return commonKind(kind, "[KEY]"); }

std::string sorrelSampleRateText(std::int32_t intervalMs, const std::string& decseparator) {
  const std::int64_t ms = intervalMs;
  std::string fraction = std::to_string(std::abs(ms % 1000));
  // Pads the remainder to three digits: 1005 ms gives "5", then "005", and the result is "1", the
  // separator and "005".
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(ms / 1000) + decseparator + fraction;
}

SorrelAlarmTypeTexts sorrelAlarmTypeTexts(std::int32_t code) {
  const auto found = commonAlarmType(code);
  if (!found) return {};
  return {found->longText, found->shortText};
}

// The level is taken as a single bit, so a combination such as 3 (bits 1 and 2) falls to the
// default 0.
std::int32_t sorrelAlarmLevel(std::int32_t levelBit) {
  switch (levelBit) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 4:
      return 3;
    case 8:
      return 4;
    case 16:
      return 1234;  // as the recorder's own software shows it
    default:
      return 0;
  }
}

std::string sorrelAlarmStatusText(std::int32_t status) {
  switch (status) {
    case 1:
      return "ON";
    case 2:
      return "OFF";
    case 3:
      return "ACK";
    default:
      return "UNKNOWN";
  }
}

// Kinds 0 and 1 both give "Key entry"; every other kind has its own text or "unknown".
std::string sorrelEntryKindText(std::int32_t kind) {
  switch (kind) {
    case 0:
    case 1:
      return "Key entry";
    case 2:
      return "Remote entry";
    case 3:
      return "Communication entry";
    case 4:
      return "Event entry";
    default:
      return "unknown";
  }
}

}  // namespace qm::bindings
