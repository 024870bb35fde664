/*
 * Turns QN library codes into display texts. Most codes go through ordered maps built once, on
 * first use. An unlisted code comes back framed by dashes, so 7 gives "-7-". Mark kinds fall back
 * to "unknown", and alarm types come from the shared common alarm table, with an empty text when
 * not found.
 */
#include "app/bindings/qn/qn_code_texts.h"

#include <map>

#include "app/bindings/core/alarm_types.h"

namespace qm::bindings {
namespace {

using CodeTable = std::map<std::int32_t, const char*>;

std::string lookup(const CodeTable& table, std::int32_t code) {
  const auto found = table.find(code);
  // Unlisted codes keep their value visible, for example -3 gives "--3-".
  return found != table.end() ? found->second : "-" + std::to_string(code) + "-";
}

}  // namespace

// Only kind 1 is named; any other value gives "UNKNOWN".
std::string qnFileTypeText(std::int32_t fileKind) { return fileKind == 1 ? "DATA" : "UNKNOWN"; }

std::string qnFileStatusText(std::int32_t fileStatus) {
  static const CodeTable table{{0, "Normal"}, {1, "Recovered"}, {2, "Loss"}};
  return lookup(table, fileStatus);
}

std::string qnPostText(std::int32_t postProcessing) {
  static const CodeTable table{{0, "None"}, {1, "Synchronized "}, {2, "Combined"}};
  return lookup(table, postProcessing);
}

std::string qnStartReasonText(std::int32_t startReason) {
  static const CodeTable table{{0, "Unknown"}, {1, "first start"}, {2, "Continue"}};
  return lookup(table, startReason);
}

std::string qnStopReasonText(std::int32_t stopReason) {
  static const CodeTable table{
      {0, "Unknown"}, {1, "completely stopped"}, {2, "Continue"}, {4, "Incomplete"}, {8, "Error"}};
  return lookup(table, stopReason);
}

std::string qnCreatorText(std::int32_t creator) {
  static const CodeTable table{{0, "Unknown"},    {1, "QN100"},       {2, "QN100 Standard"}, {3, "QNKEEPER"},
                               {4, "Sheafmaker"}, {5, "Glimmerdeck"}, {6, "Wexa100"}};
  return lookup(table, creator);
}

std::string_view qnAlarmTypeText(std::int32_t type) {
  const auto found = commonAlarmType(type);
  // An empty view when the shared table has no entry for the type.
  return found ? found->longText : "";
}

std::string_view qnAlarmTypeShort(std::int32_t type) {
  const auto found = commonAlarmType(type);
  return found ? found->shortText : "";
}

std::string qnMarkKindText(std::int16_t kind) {
  static const std::map<std::int16_t, const char*> table{
      {0, "None"},         {1, "Left"},       {2, "Right"},    {3, "Center"},  {4, "Flag"},
      {15, "TypeMask"},    {128, "DispTime"}, {256, "Math"},   {512, "Monitor"}, {768, "Viewer"},
      {3584, "Unit"},      {3840, "CreatorMask"}, {-32768, "Trigger"}};
  const auto found = table.find(kind);
  // Only exact matches are named: a combination such as 5 (Left plus Flag) is not split and gives
  // "unknown".
  return found != table.end() ? found->second : "unknown";
}

}  // namespace qm::bindings
