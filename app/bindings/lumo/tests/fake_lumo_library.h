// A Lumo file as the Lumo reader library would hand it out, behind a
// function table of fakes: what the binding asks of the library and how the
// library answers, without a file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/bindings/lumo/lumo_functions.h"
#include "app/bindings/data_image/tests/fake_data_image_records.h"

namespace qm::bindings::test {

using FakeLumoGroup = FakeImageGroup;
using FakeLumoChannel = FakeImageChannel;
using FakeLumoComment = FakeImageComment;

struct FakeLumoAlarm {
  std::int32_t channelIndex = 0, level = 1, type = 1;
  std::int32_t onIndex = 0, onEighths = 0, offIndex = 0, offEighths = 0;
  std::uint32_t onSeconds = 0, offSeconds = 0, ackSeconds = 0;
  std::int32_t longForm = 0, ackIndex = -1, ackSource = -1, ackEighths = 0;
  std::string ackUser{};
};

struct FakeLumoMessage {
  std::int32_t dataIndex = 0, eighths = 0, attributeA = 0, attributeB = 0, attributeC = 0;
  std::uint32_t seconds = 0;
  std::string text{}, user{};
};

struct FakeLumoEvent {
  std::int32_t number = 0, byte2 = 0, byte3 = 0, byte4 = 0, onIndex = 0, onEighths = 0, offIndex = 0,
               offEighths = 0;
  std::uint32_t onSeconds = 0, offSeconds = 0;
};

struct FakeLumoControlMode {
  std::int32_t word0 = 0, modeWord = 0;
  std::array<std::int32_t, 11> modes{};  // mode bytes 4 to 14
  std::int32_t dataIndex = 0, eighths = 0;
  std::uint32_t seconds = 0;
};

struct FakeLumoLoop {
  std::string first, second;  // bytes as the library writes them
};

struct FakeLumoFile {
  static constexpr std::uint32_t kHandle = 9;

  // The status each call answers with; any but 0 writes nothing.
  std::int32_t openStatus = 0, cnctStatus = 0, basicStatus = 0, groupStatus = 0, batchStatus = 0,
               commentStatus = 0, channelStatus = 0;

  std::uint32_t firstSeconds = 0, lastSeconds = 0;
  std::int32_t firstEighths = 0, lastEighths = 0;
  std::int32_t typeWord = 0x05010001, timeChange = 0;
  std::int32_t cnctStartReason = 0, cnctStopReason = 0;  // overridden by the basic information's
  std::string serial, headerText, message, model;
  std::int32_t measuring = 0, math = 0, records = 0, startReason = 0, stopReason = 0;
  std::uint32_t intervalSeconds = 1;
  std::int32_t intervalEighths = 0, samplesBefore = 0;
  std::uint32_t triggerSeconds = 0;
  std::int32_t triggerEighths = 0;
  std::int32_t alarms = 0, messages = 0, events = 0, controlModes = 0, crc = 0, control = 0, external = 0;
  std::vector<FakeLumoGroup> groups;

  std::int32_t startKind = 0, stopKind = 0, textsPresent = 0, batchNumber = 0, commentCount = 0;
  std::string startUser, stopUser, batchName;
  std::array<std::string, 3> batchTexts;
  std::array<FakeLumoComment, 3> comments;
  std::vector<FakeLumoChannel> channels;  // the channel table; beyond it the library answers 4
  std::vector<FakeLumoAlarm> alarmRecords;  // beyond them the library answers 3
  std::vector<FakeLumoMessage> messageRecords;
  std::vector<FakeLumoEvent> eventRecords;
  std::vector<FakeLumoControlMode> controlModeRecords;
  std::vector<FakeLumoLoop> loops;
  std::int32_t loopStatus = 0;
  bool eventFile = true;                  // one data column per channel, else two
  std::vector<std::uint32_t> seconds;     // per record
  std::vector<std::int32_t> eighths;      // per record
  std::int32_t deliveredRecords = INT32_MAX;  // data calls deliver no record at or beyond this one

  int opens = 0;
  int closes = 0;
};

// The fakes read and count on `file`, which must outlive the table. Times
// split as UTC; a negative time cannot be split.
LumoFunctions fakeLumoFunctions(FakeLumoFile& file);

}  // namespace qm::bindings::test
