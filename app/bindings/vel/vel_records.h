// The per-record outputs of the Vel binding. Every procedure resets its
// record first, so a read that fails leaves it empty, never holding values of
// an earlier record or file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::bindings {

// One alarm. The clocks carry milliseconds.
struct VelAlarm {
  std::int32_t channel = 0;  // from 1
  std::int32_t onRecord = 0;
  std::string onDate;
  std::string onClock;
  std::int32_t offRecord = 0;  // 0, with empty texts, for an alarm not released
  std::string offDate;
  std::string offClock;
  std::string typeText;
  std::int32_t level = 0;  // from 1
};

// One message entry. The clock carries milliseconds.
struct VelMessage {
  std::int32_t record = 0;
  std::string date;
  std::string clock;
  std::string kindText;
  std::int32_t number = 0;  // from 1
  std::int32_t kindCode = 0;
  std::string text;
  std::string user;
};

// One channel head.
struct VelChannelHead {
  std::int16_t number = 0;  // the whole number after "CH" in the name
  std::string name;
  std::string tag;
  std::string unit;
  bool math = false;  // computation channel: 32-bit values
  std::int32_t decimals = 0;
  std::int32_t colour = 0;
  double scaleLow = 0;
  double scaleHigh = 0;
  std::int32_t logScale = 0;
  std::int32_t scaleKind = 0;
  std::int32_t logLow = 0;
  std::int32_t logHigh = 0;
};

// What VelGetMeasData reads: the channels in the file's table order, as the
// caller took them from VelGetChDataInfo.
struct VelMeasRequest {
  std::vector<std::int32_t> Decimals;  // per channel position
  std::vector<bool> Math;              // per channel position: the head's computation flag
  std::int32_t Count = 0;              // records: validdatacount
  bool EventFile = true;               // one value per channel; else minimum and maximum
};

// One block of records: time texts per record, values per record and
// channel, scaled by the channel's decimals.
struct VelMeasBlock {
  std::size_t rows = 0;
  std::size_t positions = 0;
  std::vector<std::string> DateTexts;
  std::vector<std::string> ClockTexts;  // with milliseconds
  std::vector<std::string> ClockTextsNoMs;
  std::vector<double> Values;   // event value or display minimum, row after row
  std::vector<double> Maximum;  // display maximum, shaped like Values

  double value(std::size_t position, std::size_t row) const { return Values[row * positions + position]; }
  double maximum(std::size_t position, std::size_t row) const { return Maximum[row * positions + position]; }
};

}  // namespace qm::bindings
