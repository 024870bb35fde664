// The per-record outputs of the Sorrel binding. Every procedure resets its
// record first, so a read that fails leaves it empty, never holding values
// of an earlier record or file.
#pragma once

#include <cstdint>
#include <string>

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
  std::int32_t valueType = 0;  // 0: 16-bit samples, else 32-bit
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

}  // namespace qm::bindings
