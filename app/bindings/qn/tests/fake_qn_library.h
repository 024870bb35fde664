// A QN file as the QN reader library would hand it out, behind a function
// table of fakes: what the binding asks of the library and how the library
// answers, without a file.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/bindings/qn/qn_functions.h"

namespace qm::bindings::test {

struct FakeQnChannel {
  std::uint32_t kind = 2;
  std::uint32_t numberField = 0;
  std::string tag, comment, unit;  // bytes as the library writes them
  std::uint32_t unitIndex = 0, fifoIndex = 0, position = 0;
  std::uint32_t decimals = 0;
  std::array<double, 6> range{};  // origin min/max, scale min/max, range min/max
  std::array<std::uint32_t, 4> alarmTypes{};
  double alarmOn = 0, alarmOff = 0;
};

struct FakeQnFifo {
  std::uint32_t interval = 1000;
  std::uint32_t dataCount = 0;
  std::vector<std::int32_t> seconds, milliseconds;          // per scan
  std::map<std::uint32_t, std::vector<std::int32_t>> values;  // by position, per scan
  std::map<std::uint32_t, std::vector<std::uint16_t>> alarmWords;
  std::uint32_t damagedFrom = UINT32_MAX;  // reads that reach this scan report a damaged file
};

struct FakeQnUnit {
  std::string serial;
  std::vector<FakeQnFifo> fifos;
};

struct FakeQnMark {
  std::uint16_t kind = 1, group = 0;
  std::uint32_t colour = 0;
  std::string text;
};

struct FakeQnFile {
  static constexpr std::uint32_t kHandle = 7;

  std::int32_t openStatus = 0;
  std::int32_t headerStatus = 0;
  std::uint16_t fileType = 1, fileStatus = 0;
  std::uint32_t post = 0, creator = 1, startReason = 1, stopReason = 1;
  std::int32_t startSeconds = 0, startMilliseconds = 0, endSeconds = 0, endMilliseconds = 0;
  std::uint32_t alarmDataFlag = 4;
  std::string comment;
  std::vector<std::string> groups;
  std::vector<FakeQnMark> marks;
  std::vector<FakeQnChannel> channels;
  std::vector<FakeQnUnit> units;

  int opens = 0;
  int closes = 0;
};

// The fakes read and count on `file`, which must outlive the table. Times
// split as UTC; a time before 1970 cannot be split.
QNFunctions fakeQnFunctions(FakeQnFile& file);

}  // namespace qm::bindings::test
