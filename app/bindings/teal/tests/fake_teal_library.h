// A Teal file as the Teal reader library would hand it out, behind a
// function table of fakes: what the binding asks of the library and how the
// library answers, without a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/bindings/teal/teal_functions.h"
#include "app/bindings/data_image/tests/fake_data_image_records.h"

namespace qm::bindings::test {

using FakeTealGroup = FakeImageGroup;
using FakeTealChannel = FakeImageChannel;
using FakeTealComment = FakeImageComment;

struct FakeTealAlarm {
  std::int32_t channelIndex = 0, level = 0, type = 1;
  std::int32_t onIndex = 0, onEighths = 0, offIndex = -1, offEighths = 0;
  std::uint32_t onSeconds = 0, offSeconds = 0, ackSeconds = 0;
  std::int32_t ackIndex = -1, ackEighths = 0;
  std::string ackUser{};
};

struct FakeTealMessage {
  std::int32_t dataIndex = 0, eighths = 0, number = 0, inputType = 0;
  std::uint32_t seconds = 0;
  std::string text{}, user{};
};

struct FakeTealSignature {
  std::int32_t status = -1;
  std::string signer{}, comment{}, hardwareId{};
  std::uint32_t seconds = 0;
  std::int32_t eighths = 0;
};

struct FakeTealLogEntry {
  std::uint32_t seconds = 0, sequence = 0, configSerial = 0, dataNumber = 0;
  std::int32_t eighths = 0, inputType = 0, action = 0;
  std::optional<std::int32_t> code{};  // none: the library leaves the code alone (a log without codes)
  std::string user{};
};

struct FakeTealFile {
  static constexpr std::uint32_t kHandle = 7;

  // The status each call answers with; any but 0 writes nothing.
  std::int32_t openStatus = 0, cnctStatus = 0, basicStatus = 0, groupStatus = 0, batchStatus = 0,
               commentStatus = 0, channelStatus = 0, logStatus = 0, signatureBlockStatus = 0;

  std::int32_t crc = 0;
  std::uint32_t firstSeconds = 0, lastSeconds = 0;
  std::int32_t firstEighths = 0, lastEighths = 0;
  std::int32_t blockMask = 0x7040001, timeChange = 0, startCondition = 0, stopCondition = 0;
  std::string serial, headerText, message, model;
  std::int32_t measuring = 0, math = 0, records = 0;
  std::uint32_t intervalSeconds = 1;
  std::int32_t intervalEighths = 0, samplesBefore = 0;
  std::uint32_t triggerSeconds = 0;
  std::int32_t triggerEighths = 0;
  std::int32_t alarms = 0, messages = 0;
  std::vector<FakeTealGroup> groups;

  std::int32_t startKind = 0, stopKind = 0, textsPresent = 0, batchNumber = -1, commentCount = 0;
  std::string startUser, stopUser, batchName;
  std::array<std::string, 3> batchTexts;
  std::array<FakeTealComment, 3> comments;
  std::vector<FakeTealChannel> channels;  // the channel table; beyond it the library answers 4
  std::vector<FakeTealAlarm> alarmRecords;  // beyond them the library answers 3
  std::vector<FakeTealMessage> messageRecords;
  std::vector<FakeTealSignature> signatures;  // the slots; beyond them the library answers 3
  std::vector<FakeTealLogEntry> log;
  bool eventFile = true;               // one data column per channel, else two
  std::vector<std::uint32_t> seconds;  // per record
  std::vector<std::int32_t> eighths;   // per record
  std::int32_t deliveredRecords = INT32_MAX;  // data calls deliver no record at or beyond this one

  int opens = 0;
  int closes = 0;
};

// The fakes read and count on `file`, which must outlive the table. Times
// split as UTC; a negative time cannot be split.
TealFunctions fakeTealFunctions(FakeTealFile& file);

}  // namespace qm::bindings::test
