// A Vel file as the Vel front library would hand it out, behind a function
// table of fakes: what the binding asks of the library and how the library
// answers, without a file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/bindings/vel/vel_functions.h"

namespace qm::bindings::test {

struct FakeVelChannel {
  bool math = false;  // the library then writes 32-bit values, else 16-bit ones
  std::string name = "CH01";
  std::string tag{}, unit{};  // bytes as the library writes them
  std::int32_t decimals = 0;
  std::int32_t colour = 0;
  double scaleLow = 0, scaleHigh = 100;
  std::vector<std::int32_t> values{};  // per record; the minimum of a display file
  std::vector<std::int32_t> maxima{};  // per record, display file
};

struct FakeVelAlarm {
  std::int32_t channel = 0, level = 0, type = 1;
  std::int32_t onRecord = 0, onSeconds = 0, onEighths = 0;
  std::int32_t offRecord = 0, offSeconds = 0, offEighths = 0;
};

struct FakeVelMessage {
  std::int32_t record = 0, seconds = 0, eighths = 0, number = 0, kind = 0;
  std::string text{}, user{};
};

struct FakeVelFile {
  static constexpr std::uint32_t kHandle = 5;

  std::int32_t openStatus = 0;
  std::int16_t typeCode = 49;  // what the type test by path answers
  std::int32_t connectStatus = 49;
  std::int32_t infoStatus = 0;
  std::int32_t info2Status = 0;
  std::int32_t startSeconds = 0, startEighths = 0, endSeconds = 0, endEighths = 0;
  std::int32_t measuring = 0, math = 0, external = -1, records = 0;
  std::int32_t intervalSeconds = 1, intervalEighths = 0;
  std::int32_t triggerPosition = 0, triggerSeconds = 0, triggerEighths = 0;
  std::int32_t crc = 0;
  std::string model, serial, message;
  std::int32_t timeChange = 0, startCondition = 0, dividingCondition = 0, extBlock = 0;
  std::int32_t startedBy = 0, stoppedBy = 0;
  std::string startUser, stopUser;
  std::int32_t batchFlag = 0;
  std::string application, supervisor, manager, batchName;
  std::int16_t batchNumber = 0;
  std::string commentUser;
  std::int32_t commentSeconds = 0, commentEighths = 0;
  std::array<std::string, 3> comments;
  std::int32_t groupCount = 0, channelsPerGroup = 10;
  std::vector<std::string> groups;  // the names the library has; others are refused
  std::vector<FakeVelAlarm> alarms;
  std::vector<FakeVelMessage> messages;
  bool display = true;
  std::vector<FakeVelChannel> channels;
  std::vector<std::int32_t> seconds, eighths;  // per record
  std::int32_t failRecordsFrom = INT32_MAX;    // data reads that reach this record are refused
  std::int32_t failAlarmsFrom = INT32_MAX;     // reads of this alarm and later ones are refused

  int opens = 0;
  int closes = 0;
};

// The fakes read and count on `file`, which must outlive the table. Times
// split as UTC; a negative time cannot be split.
VelFunctions fakeVelFunctions(FakeVelFile& file);

}  // namespace qm::bindings::test
