// A Sorrel file as the Sorrel reader library would hand it out, behind a
// function table of fakes: what the binding asks of the library and how the
// library answers, without a file.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/bindings/sorrel/sorrel_functions.h"

namespace qm::bindings::test {

struct FakeSorrelGroup {
  std::string name;
  std::int32_t channels = 0;
  bool valid = true;
};

struct FakeSorrelChannel {
  std::int32_t kind = 0, valueType = 0;
  std::string identifier = "CH001", tag{}, unit{};
  std::int32_t decimals = 0, colour = 0;
  double scaleLow = 0, scaleHigh = 100;
  std::int32_t logFlag = 0, scaleKind = 1, logLow = 0, logHigh = 0;
  std::vector<std::int32_t> values{};        // value index 0, per sample
  std::vector<std::int32_t> secondValues{};  // value index 1 of a display file
  std::vector<std::uint8_t> alarmBytes{};    // per sample; none: all 0
};

struct FakeSorrelAlarm {
  std::int32_t channel = 0, position = 0, seconds = 0, ms = 0, levelBit = 1, type = 1, status = 1;
};

struct FakeSorrelMessage {
  std::int32_t position = 0;
  std::string user{};
  std::int32_t number = 0;
  std::string text{};
  std::int32_t kind = 0;
  std::int32_t seconds1 = 0, ms1 = 0, seconds2 = 0, ms2 = 0;
};

struct FakeSorrelFile {
  static constexpr std::uint32_t kHandle = 7;

  std::int32_t openStatus = 0;
  // That header call is refused: 1 connection, 2 common, 3 sample data,
  // 4 batch, 5 batch names, descriptions and comments, 6 message count,
  // 7 groups, 8 channel counts.
  std::int32_t failingCall = 0;
  std::string serial, model, message;
  std::int32_t startSeconds = 0, startMs = 0, endSeconds = 0, endMs = 0;
  std::int32_t deviceCode = 2, timeChange = 0, startCondition = 1, dividingCondition = 1;
  std::int32_t crc = 0;
  std::int32_t triggerPosition = 0, triggerSeconds = 0, triggerMs = 0, intervalMs = 1000, dataCount = 0;
  std::int32_t startKind = 0, stopKind = 0;
  std::string startUser, stopUser;
  std::int32_t batchPresent = 0;
  std::string batchName;
  std::int32_t batchNumber = 0;
  std::array<std::string, 8> titles, texts;
  struct Comment {
    std::int32_t seconds = 0, ms = 0;
    std::string user, text;
  };
  std::array<Comment, 3> comments;
  std::vector<FakeSorrelGroup> groups;
  std::int32_t measured = 0, math = 0, external = 0;
  std::vector<FakeSorrelChannel> channels;
  std::vector<std::int32_t> sampleSeconds, sampleMs;  // per sample; the data count is their number
  bool timesRefused = false;                         // single-sample reads (the time reads) are refused
  std::int32_t failDataFrom = INT32_MAX;             // data reads that reach this sample are refused
  int dataReads = 0;
  std::vector<FakeSorrelAlarm> alarms;
  std::vector<FakeSorrelMessage> messages;

  int opens = 0;
  int closes = 0;
};

// The fakes read and count on `file`, which must outlive the table. Times
// split as UTC; a negative time cannot be split.
SorrelFunctions fakeSorrelFunctions(FakeSorrelFile& file);

}  // namespace qm::bindings::test
