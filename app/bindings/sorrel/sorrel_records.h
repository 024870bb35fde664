// The per-record outputs of the Sorrel binding. Every procedure resets its
// record first, so a read that fails leaves it empty, never holding values
// of an earlier record or file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::bindings {

// The numbers behind the header texts, for the converter and the data read.
struct SorrelHeaderNumbers {
  std::int32_t startSeconds = 0;
  std::int32_t startMs = 0;
  std::int32_t intervalMs = 0;
  std::int32_t dataCount = 0;
  std::int32_t channelCount = 0;  // every channel: measured, math and external
  std::int32_t deviceCode = 0;
};

// One channel head. Tag and unit keep the blanks of their padding.
struct SorrelChannelHead {
  std::int16_t number = 0;  // the digits of the identifier (CH007 gives 7)
  std::string identifier;
  std::string tag;   // 32 characters
  std::string unit;  // 6 characters
  std::int32_t kind = 0;  // 0 measured, 1 math, 2 external
  std::int32_t decimals = 0;
  std::int32_t colour = 0;
  double scaleLow = 0;
  double scaleHigh = 0;
  std::int32_t logFlag = 0;
  std::int32_t scaleKind = 0;
  std::int32_t logLow = 0;
  std::int32_t logHigh = 0;
  std::int32_t valueType = 0;  // 0: 16-bit samples; SORREL_VALUE_TYPE_NONE: none handed out; else 32-bit
};

// One alarm record. The clock carries milliseconds.
struct SorrelAlarm {
  std::int32_t channel = 0;  // from 1; 0 for an alarm of every channel
  std::int32_t position = 0;
  std::string date;
  std::string clock;
  std::string type;
  std::string typeShort;
  std::int32_t level = 0;
  std::string status;
};

// One message. The clocks carry milliseconds; the first pair is the one the
// library hands out first (the sample time of a fixed-layout file, the
// stored time of a block file).
struct SorrelMessage {
  std::int32_t position = 0;
  std::string date;
  std::string clock;
  std::string kindText;
  std::int32_t number = 0;  // from 1
  std::int32_t kind = 0;
  std::string text;  // at most 32 characters, trimmed
  std::string user;  // at most 20 characters, trimmed
  std::string storedDate;
  std::string storedClock;
};


// What SorrelGetMeasData reads: the channels in the library's table order
// (position p is library channel index p), as the caller took them from
// SorrelGetChDataInfo, and the numbers of the header read.
struct SorrelMeasRequest {
  std::vector<std::int32_t> Decimals;    // per channel
  std::vector<std::int32_t> ValueTypes;  // per channel: the head's value type; 0 where none is given
  std::int32_t Count = 0;              // samples per channel: the data count
  bool SingleValue = true;             // event files; display files hold value indexes 0 and 1
  SorrelHeaderNumbers Header;          // start and interval for computed sample times
};

// One block of samples: time texts per sample, values and alarm bytes per
// sample and channel, values scaled by the channel's decimals. A channel
// the library hands out no values for has none in any row.
struct SorrelMeasBlock {
  std::size_t rows = 0;
  std::size_t positions = 0;
  std::vector<std::string> DateTexts;
  std::vector<std::string> ClockTexts;  // with milliseconds
  std::vector<std::string> ClockTextsNoMs;
  std::vector<std::string> MsTexts;
  std::vector<double> Values;        // value index 0, row after row
  std::vector<double> SecondValues;  // value index 1 of display files, shaped like Values
  std::vector<std::uint8_t> Alarms;  // bit j: alarm level j + 1 active; shaped like Values
  std::vector<bool> Valueless;       // per position: no values; its cells in Values hold nothing

  std::optional<double> value(std::size_t position, std::size_t row) const {
    return cell(Values, position, row);
  }
  std::optional<double> second(std::size_t position, std::size_t row) const {
    return cell(SecondValues, position, row);
  }
  std::uint8_t alarms(std::size_t position, std::size_t row) const { return Alarms[row * positions + position]; }

 private:
  std::optional<double> cell(const std::vector<double>& table, std::size_t position, std::size_t row) const {
    if (Valueless[position]) return std::nullopt;
    return table[row * positions + position];
  }
};

}  // namespace qm::bindings
