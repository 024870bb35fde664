/*
 * Turns the numeric codes of a Vel file header into display texts: the file kind, the start and
 * stop causes and conditions, the alarm type, the message kind and the sampling interval. Codes
 * with no known text become a bracketed or dashed number, "unknown", an empty text or the
 * not-a-file text, depending on the function.
 */
#include "app/bindings/vel/vel_code_texts.h"

#include <array>

#include "app/bindings/core/alarm_types.h"

namespace qm::bindings {
namespace {

// These are the fallback forms for unknown codes; for example, 7 gives "[7]" and 9 gives "-9-".
std::string bracketed(std::int32_t code) { return "[" + std::to_string(code) + "]"; }
std::string dashed(std::int32_t code) { return "-" + std::to_string(code) + "-"; }

// The texts of started-by and stopped-by codes other than 0.
std::string causeText(std::int32_t code) {
  // Code 0 is left out here because its text depends on whether it is a start cause or a stop
  // cause.
  switch (code) {
    case -1: return "[None]";
    case 2: return "[Remote In]";
    case 3: return "[Comm. In]";
    default: return bracketed(code);
  }
}

}  // namespace

std::string velFileTypeText(std::int32_t typeCode) {
  // Only the low 16 bits decide the kind, so 0x10030 (65584) reads as 48, an event file.
  switch (typeCode & 0xFFFF) {
    case 48: return "Event file";
    case 49: return "Display File";
    case 64: return "Event file extended";
    case 65: return "Display file extended";
    default: return "NOT BRUMHOLT FILE";
  }
}

StartStopTexts GetStartStopReason(std::int32_t startedBy, std::int32_t stoppedBy, std::int32_t startCondition,
                                  std::int32_t dividingCondition) {
  StartStopTexts texts;
  texts.startedby = startedBy == 0 ? "[Key In]" : causeText(startedBy);
  if (stoppedBy == 0) {
    // A stop with no cause follows the dividing condition: stoppedBy 0 with dividingCondition 3
    // gives "[Data Count]".
    texts.stoppedby = dividingCondition == 2 ? "[Running]" : dividingCondition == 3 ? "[Data Count]" : "[Key In]";
  } else {
    texts.stoppedby = causeText(stoppedBy);
  }
  static const std::array<const char*, 4> kStartConditions = {"Manual", "Restart after Black Out", "Auto",
                                                              "Triggered Restart"};
  static const std::array<const char*, 4> kDividingConditions = {"Manual", "Restart after Black Out", "Auto",
                                                                 "Data Count"};
  // Out-of-range conditions such as 4 or -1 give "-4-" or "-1-" instead of indexing past the
  // table.
  texts.startingcond = startCondition >= 0 && startCondition < 4 ? kStartConditions[startCondition]
                                                                 : dashed(startCondition);
  texts.dividingcond = dividingCondition >= 0 && dividingCondition < 4 ? kDividingConditions[dividingCondition]
                                                                       : dashed(dividingCondition);
  return texts;
}

std::string velAlarmTypeText(std::int32_t typeCode) {
  const auto found = commonAlarmType(typeCode);
  return found ? found->longText : "";
}

std::string velMessageKindText(std::int32_t kindCode) {
  switch (kindCode) {
    case 0:
    case 1: return "Key entry";
    case 2: return "Remote entry";
    case 3: return "Communication entry";
    default: return "unknown";
  }
}

std::string velSampleRateText(std::int32_t seconds, std::int32_t eighths, const std::string& decseparator) {
  // Each eighth is 125 ms, so eighths 1 to 7 give three digits (4 gives "0.500 sec") and 0 gives
  // one ("1.0 sec").
  return std::to_string(seconds) + decseparator + std::to_string(eighths * 125) + " sec";
}

}  // namespace qm::bindings
