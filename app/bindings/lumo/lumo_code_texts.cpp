/*
 * Turns the numeric codes and the type word of a Lumo file into display texts. Each kind of code
 * has a constant table of pairs that lookup searches in order. lookup gives null for an unknown
 * key, so each public function picks its own fallback ("UNKNOWN", "[UNKNOWN]", "unknown" or
 * empty). The type word is first printed as upper-case hex, and the model and file kind are then
 * read from its first and last digit. Control-mode bytes index short lists by position. Alarm
 * types try the common table before the Lumo-only one.
 */
#include "app/bindings/lumo/lumo_code_texts.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "app/bindings/core/alarm_types.h"

namespace qm::bindings {
namespace {

// Keyed by a hex digit character, not a number, because digitText looks up one character of the
// hex text; 'A' to 'D' carry the models past 9.
constexpr std::array<std::pair<char, const char*>, 13> kModels = {{{'1', "Vel100"},
                                                                   {'2', "Vel200"},
                                                                   {'3', "Nimb100"},
                                                                   {'4', "Nimb200"},
                                                                   {'5', "Lumo1000"},
                                                                   {'6', "Lumo2000"},
                                                                   {'7', "Vel100P"},
                                                                   {'8', "Vel200P"},
                                                                   {'9', "Brisk100"},
                                                                   {'A', "Vel1000"},
                                                                   {'B', "Vel2000"},
                                                                   {'C', "Nimb1000"},
                                                                   {'D', "Nimb2000"}}};

// Keyed by the last hex digit, so "5010001" ends in '1' and reads "Event File", while a word
// ending in '4' gives an empty text.
constexpr std::array<std::pair<char, const char*>, 3> kFileKinds = {
    {{'1', "Event File"}, {'2', "Display File"}, {'3', "TLOG File"}}};

// Codes 4 and 6 to 15 are not listed and read "UNKNOWN".
constexpr std::array<std::pair<std::int32_t, const char*>, 6> kStartConditions = {{{0, "Manual"},
                                                                                   {1, "Restart after Black Out"},
                                                                                   {2, "Auto"},
                                                                                   {3, "TRIGGER"},
                                                                                   {5, "[Over]"},
                                                                                   {16, "[Power]"}}};

// An unlisted stop reason gives "[UNKNOWN]", bracketed unlike the start fallback.
constexpr std::array<std::pair<std::int32_t, const char*>, 6> kDividingConditions = {
    {{0, "Manual"}, {1, "Black out"}, {2, "Auto"}, {3, "TRIGGER"}, {4, "Sampling"}, {16, "Power"}}};

// Kinds 4 to 7 all read "[-]", and -1 has its own entry.
constexpr std::array<std::pair<std::int32_t, const char*>, 10> kBatchKinds = {{{-1, "[UNKNOWN]"},
                                                                               {0, "[KEY]"},
                                                                               {1, "[USER]"},
                                                                               {2, "[REMOTE]"},
                                                                               {3, "[COMMUNICATION]"},
                                                                               {4, "[-]"},
                                                                               {5, "[-]"},
                                                                               {6, "[-]"},
                                                                               {7, "[-]"},
                                                                               {8, "[SERIAL COMMUNICATION]"}}};

// Pairs a type code with both its long and short texts, so one scan yields both.
struct AlarmType {
  std::int32_t type;
  LumoAlarmTypeTexts texts;
};

// The alarm types only Lumo files carry, beside the common ones.
constexpr std::array<AlarmType, 11> kAlarmTypes = {{{21, {"PV high-limit", "PVH"}},
                                                    {22, {"PV low-limit", "PVL"}},
                                                    {23, {"deviation high-limit", "DH"}},
                                                    {24, {"deviation low-limit", "DL"}},
                                                    {25, {"deviation high & low limit", "DHL"}},
                                                    {26, {"deviation within high & low limits", "DwHL"}},
                                                    {27, {"SP high-limit", "SPH"}},
                                                    {28, {"SP low-limit", "SPL"}},
                                                    {29, {"output high-limit", "MVH"}},
                                                    {30, {"output low-limit", "MVL"}},
                                                    {31, {"other", ""}}}};

// Any flag other than 0 to 3 reads "UNKNOWN".
constexpr std::array<std::pair<std::int32_t, const char*>, 4> kAckActions = {
    {{0, "OFF"}, {1, "ON"}, {2, "onCom"}, {3, "onKey"}}};

// -1 is listed, so an alarm without acknowledgement data still gets a text.
constexpr std::array<std::pair<std::int32_t, const char*>, 10> kAckSources = {{{-1, "Unknown"},
                                                                               {0, "Key in"},
                                                                               {1, "Key in user"},
                                                                               {2, "Remote"},
                                                                               {3, "Communication"},
                                                                               {4, "Communication Monitor"},
                                                                               {5, "FTPserver"},
                                                                               {6, "Diag.Setting"},
                                                                               {7, "Diag.Monitor"},
                                                                               {8, "Serial Communication"}}};

// Codes 0 and 1 share the text "Key entry".
constexpr std::array<std::pair<std::int32_t, const char*>, 5> kMessageKinds = {
    {{0, "Key entry"}, {1, "Key entry"}, {2, "Remote entry"}, {3, "Communication entry"}, {4, "Event entry"}}};

// Codes 21 to 30 repeat the long texts of the Lumo alarm types; 2 to 20 and 31 fall back to
// "unknown".
constexpr std::array<std::pair<std::int32_t, const char*>, 12> kEventTypes = {
    {{0, "Off"},
     {1, "time"},
     {21, "PV high-limit"},
     {22, "PV low-limit"},
     {23, "deviation high-limit"},
     {24, "deviation low-limit"},
     {25, "deviation high & low limit"},
     {26, "deviation within high & low limits"},
     {27, "SP high-limit"},
     {28, "SP low-limit"},
     {29, "output high-limit"},
     {30, "output low-limit"}}};

// Each key is a single bit and lookup needs an exact match, so a word with two bits set gives
// "UNKNOWN": for example 3, which is PROGRAM plus HOLD.
constexpr std::array<std::pair<std::int32_t, const char*>, 6> kChangeModes = {
    {{1, "PROGRAM"}, {2, "HOLD"}, {4, "WAIT"}, {32, "CONTROL"}, {64, "REMOTE"}, {128, "RUN"}}};

// Searches the table in order and returns the first text whose key matches, or nullptr when none
// does, leaving the fallback to the caller.
template <typename Key, std::size_t N>
const char* lookup(const std::array<std::pair<Key, const char*>, N>& table, Key key) {
  for (const auto& [k, text] : table) {
    if (k == key) return text;
  }
  return nullptr;
}

// Picks the first or last character of the hex text and looks it up; an unlisted digit gives an
// empty string rather than null.
template <std::size_t N>
std::string digitText(const std::array<std::pair<char, const char*>, N>& table, const std::string& typeWordText,
                      bool first) {
  // Keeps front() and back() off an empty string, where they are undefined.
  if (typeWordText.empty()) return {};
  const char* text = lookup(table, first ? typeWordText.front() : typeWordText.back());
  return text ? text : "";
}

}  // namespace

// Nine bytes hold the at most eight hex digits of a 32-bit word plus the terminating null, so
// snprintf never truncates.
std::string lumoTypeWordText(std::int32_t typeWord) {
  char text[9];
  // The cast to unsigned prints a negative word as its bits: -1 gives "FFFFFFFF", whose 'F' digits
  // then name no model and no file kind.
  std::snprintf(text, sizeof text, "%X", static_cast<std::uint32_t>(typeWord));
  return text;
}

// For "5010001" the first digit '5' gives "Lumo1000".
std::string lumoRecorderTypeText(const std::string& typeWordText) { return digitText(kModels, typeWordText, true); }

std::string lumoFileTypeText(const std::string& typeWordText) { return digitText(kFileKinds, typeWordText, false); }

std::string lumoStartingCondText(std::int32_t startReason) {
  const char* text = lookup(kStartConditions, startReason);
  return text ? text : "UNKNOWN";
}

std::string lumoDividingCondText(std::int32_t stopReason) {
  const char* text = lookup(kDividingConditions, stopReason);
  return text ? text : "[UNKNOWN]";
}

std::string lumoBatchKindText(std::int32_t kind) {
  const char* text = lookup(kBatchKinds, kind);
  // An unknown kind keeps its number, so 9 reads "[UNKNOWN-9]".
  return text ? text : "[UNKNOWN-" + std::to_string(kind) + "]";
}

LumoAlarmTypeTexts lumoAlarmTypeTexts(std::int32_t type) {
  // commonAlarmType is asked first, and only when it gives nothing is the Lumo-only table
  // searched. A type in neither table gives two empty texts, never null pointers.
  if (const auto common = commonAlarmType(type)) return {common->longText, common->shortText};
  for (const AlarmType& a : kAlarmTypes) {
    if (a.type == type) return a.texts;
  }
  return {"", ""};
}

std::string lumoAckActionText(std::int32_t recordForm) {
  const char* text = lookup(kAckActions, recordForm);
  return text ? text : "UNKNOWN";
}

std::string lumoAckSourceText(std::int32_t source) {
  const char* text = lookup(kAckSources, source);
  return text ? text : "UNKNOWN";
}

std::string lumoMessageKindText(std::int32_t attributeC) {
  const char* text = lookup(kMessageKinds, attributeC);
  return text ? text : "unknown";
}

std::string lumoEventKindText(std::int32_t byte2) {
  return byte2 == 0 ? "PV event" : byte2 == 1 ? "Time event" : "unknown";
}

std::string lumoEventTypeText(std::int32_t byte4) {
  const char* text = lookup(kEventTypes, byte4);
  return text ? text : "unknown";
}

namespace {

// The text of mode values 0, 1 and 2 from `texts`; empty for any other.
std::string modeText(std::int32_t mode, std::initializer_list<const char*> texts) {
  // The bounds check keeps negative values such as -1, and values past the list, from indexing
  // outside it; they give an empty text.
  if (mode < 0 || mode >= static_cast<std::int32_t>(texts.size())) return {};
  // The mode is the position in the list, so lumoControlStatusText(1) gives "MAN".
  return *(texts.begin() + mode);
}

}  // namespace

// These lists have two entries, so mode 2 gives an empty text here but "CAS" or "PROGRAM" in the
// three-entry lists below.
std::string lumoProgramRunResetText(std::int32_t mode4) { return modeText(mode4, {"RESET", "RUN"}); }
std::string lumoOffRunText(std::int32_t mode) { return modeText(mode, {"OFF", "RUN"}); }
std::string lumoStopRunText(std::int32_t mode) { return modeText(mode, {"STOP", "RUN"}); }
std::string lumoControlStatusText(std::int32_t mode11) { return modeText(mode11, {"AUTO", "MAN", "CAS"}); }
std::string lumoControlSetPointText(std::int32_t mode12) { return modeText(mode12, {"LOCAL", "REMOTE", "PROGRAM"}); }

std::string lumoChangeModeText(std::int32_t modeWord) {
  const char* text = lookup(kChangeModes, modeWord);
  return text ? text : "UNKNOWN";
}

std::string lumoSampleRateText(std::int32_t seconds, std::int32_t eighths) {
  // Multiplying by 125 turns eighths into milliseconds: 2 seconds and 3 eighths give "2" + "." +
  // "375", read as "2.375 sec".
  return std::to_string(seconds) + "." + std::to_string(eighths * 125) + " sec";
}

}  // namespace qm::bindings
