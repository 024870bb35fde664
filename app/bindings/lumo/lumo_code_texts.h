// The texts the Lumo binding gives for the codes of a Lumo file.
#pragma once

#include <cstdint>
#include <string>

namespace qm::bindings {

// The type word in upper-case hexadecimal without leading zeros ("5010001";
// "0" for 0). Its first digit names the model, its last the file kind.
std::string lumoTypeWordText(std::int32_t typeWord);
// The model of the first digit ("Lumo1000", "Vel200P", ...); empty for any other.
std::string lumoRecorderTypeText(const std::string& typeWordText);
// "Event File", "Display File" or "TLOG File" by the last digit; empty for any other.
std::string lumoFileTypeText(const std::string& typeWordText);

std::string lumoStartingCondText(std::int32_t startReason);
std::string lumoDividingCondText(std::int32_t stopReason);
// The started-by and stopped-by texts of a batch start or stop kind.
std::string lumoBatchKindText(std::int32_t kind);

// The long and short alarm type texts; both empty for a type outside the table.
struct LumoAlarmTypeTexts {
  const char* longText;
  const char* shortText;
};
LumoAlarmTypeTexts lumoAlarmTypeTexts(std::int32_t type);
// The acknowledgement action of the alarm's record-form flag.
std::string lumoAckActionText(std::int32_t recordForm);
// The acknowledgement source of its code (-1: no acknowledgement data).
std::string lumoAckSourceText(std::int32_t source);
// The message kind of attribute C.
std::string lumoMessageKindText(std::int32_t attributeC);

// The kind of a PV or time event by event byte 2, and its type by byte 4.
std::string lumoEventKindText(std::int32_t byte2);
std::string lumoEventTypeText(std::int32_t byte4);

// The texts of a control-mode record's mode bytes; -1 and values outside
// each table give empty texts.
std::string lumoProgramRunResetText(std::int32_t mode4);
std::string lumoOffRunText(std::int32_t mode);  // program hold (5) and wait (6)
std::string lumoStopRunText(std::int32_t mode);  // mode bytes 7 and 13
std::string lumoControlStatusText(std::int32_t mode11);
std::string lumoControlSetPointText(std::int32_t mode12);
// The change mode of the whole mode word: one mode alone, else "UNKNOWN".
std::string lumoChangeModeText(std::int32_t modeWord);

// The sampling interval: whole seconds, ".", the eighths x 125 without
// leading zeros, " sec" ("1.500 sec", "1.0 sec", "0.125 sec"). Always "."
// whatever the regional settings.
std::string lumoSampleRateText(std::int32_t seconds, std::int32_t eighths);

}  // namespace qm::bindings
