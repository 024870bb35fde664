// The per-record outputs of the Lumo binding. Every procedure resets its
// record first, so a read that fails leaves it empty, never holding values of
// an earlier record or file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/bindings/data_image/data_image_channel_head.h"
#include "app/bindings/data_image/table_read.h"

namespace qm::bindings {

// The digits of the name are the file's channel number + 1.
using LumoChannelHead = DataImageChannelHead;

// One alarm. The clocks carry milliseconds; a moment without a time has
// empty texts.
struct LumoAlarm {
  std::int32_t channel = 0;  // channel index + 1; 0 for none
  std::int32_t onRecord = 0;
  std::string onDate;
  std::string onClock;
  std::string typeText;
  std::string typeShortText;
  std::int32_t level = 0;
  std::string action;  // nothing in the file fills it
  std::int32_t offRecord = 0;
  std::string offDate;
  std::string offClock;
  std::int32_t ackRecord = 0;  // 0 without acknowledgement
  std::string ackDate;
  std::string ackClock;
  std::string ackAction;
  std::string ackSource;
  std::string ackUser;
};

// One message. The clock carries milliseconds.
struct LumoMessage {
  std::int32_t record = 0;
  std::string date;
  std::string clock;
  std::string kindText;
  std::int32_t number = 0;  // attribute B + 1
  std::string text;         // 16 characters kept, trimmed
  std::string user;         // 16 characters kept, trimmed
  std::int32_t group = 0;   // attribute A, 0 when not above 0
};

// One PV or time event. The clocks carry milliseconds.
struct LumoEvent {
  std::int32_t onRecord = 0;  // 0 when not above 0
  std::string onDate;
  std::string onClock;
  std::int32_t offRecord = 0;  // 0 when not above 0 (not yet off)
  std::string offDate;
  std::string offClock;
  std::string kindText;
  std::int32_t level = 0;  // event byte 3 + 1
  std::int32_t number = 0;
  std::string typeText;
};

// One control-mode change of a loop or of the program. The clock carries
// milliseconds.
struct LumoControlMode {
  std::int32_t record = 0;  // 0 when not above 0
  std::string date;
  std::string clock;
  std::string programRunReset;
  std::string programHold;
  std::string programWait;
  std::string runStop;  // mode byte 7
  std::int32_t loop = 0;  // -1: the program
  std::string controlRunStop;
  std::string changeMode;
  std::string controlStatus;
  std::string loopName;     // "Program" for the program
  std::string loopComment;
  std::string controlSetPoint;
};

using LumoTableRead = TableRead;

// What LumoGetMeasData reads: the channels at table positions 0 to
// Decimals.size() - 1, as the caller took them from LumoGetChDataInfo.
struct LumoMeasRequest {
  std::vector<std::int32_t> Decimals;  // per channel position
  std::int32_t Count = 0;              // records: validdatacount
  bool EventFile = true;               // one value per channel; else two
  bool AlarmStates = false;            // the alarm-level bits of every record too
};

// One block of records: time texts per record; values (raw / 10^decimals)
// and, when asked for, alarm-level bits per record and channel, row after row.
struct LumoMeasBlock {
  std::size_t rows = 0;
  std::size_t positions = 0;
  std::vector<std::string> DateTexts;
  std::vector<std::string> ClockTexts;  // with milliseconds
  std::vector<std::string> ClockTextsNoMs;
  std::vector<double> Values;        // event value or a display file's first value
  std::vector<double> SecondValues;  // a display file's second value, shaped like Values
  std::vector<std::uint8_t> AlarmBits;  // bits 1, 2, 4, 8: alarm levels 1 to 4; empty unless asked for
  double value(std::size_t position, std::size_t row) const { return Values[row * positions + position]; }
  double secondValue(std::size_t position, std::size_t row) const {
    return SecondValues[row * positions + position];
  }
  std::uint8_t alarmBits(std::size_t position, std::size_t row) const { return AlarmBits[row * positions + position]; }
};

}  // namespace qm::bindings
