// Builds data images (Lumo and Vel100P/200P files, Teal data blocks) for
// tests from a small description: format versions 16, 17 and 18, event and
// display files, every block type, 16- and 32-bit channels and any ring
// start. Written from the format description alone; shares no code with the
// reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/byte_writer.h"
#include "testsupport/damage.h"

namespace qm::testsupport {

struct DataImageChannel {
  std::int16_t number = 0;
  std::uint8_t dataType = 1;  // 6: 32-bit values
  std::uint8_t scaleType = 0;  // 3: logarithmic
  std::uint8_t decimals = 1;
  std::int32_t scaleMin = 0, scaleMax = 1000;
  std::int16_t spanLow = 0, spanHigh = 1000;
  std::string unit = "degC";  // 6 bytes
  std::string tag = "TAG";    // 16 bytes
  std::uint8_t colour = 1, colourFlag = 0, byte45 = 0;
  std::int16_t exponentLow = 0, exponentHigh = 0;
  std::optional<std::uint16_t> valueOffset;  // default: packed in channel order
};
// A channel of the defaults but for its number, tag, unit and decimals.
DataImageChannel dataImageChannel(std::int16_t number, std::string tag, std::string unit, std::uint8_t decimals);

// A block as the directory lists it; `bytes` holds its records.
struct DataImageBlock {
  DataImageBlock(std::uint8_t type, std::int32_t count, std::vector<std::uint8_t> bytes,
                 std::optional<std::uint32_t> size = std::nullopt)
      : type(type), count(count), bytes(std::move(bytes)), size(size) {}
  std::uint8_t type;
  std::int32_t count;
  std::vector<std::uint8_t> bytes;
  std::optional<std::uint32_t> size;  // default: the bytes' length
};

struct DataImageSpec {
  std::uint16_t version = 16;
  std::uint8_t kind = 0x30;    // 0x30, 0x40 or 0x70
  std::uint8_t model = 0x30;   // 0x20 Lumo1000, 0x21 Lumo2000, 0x30 Vel100P, 0x31 Vel200P
  std::uint8_t fileKind = 1;   // 0 event, 1 display
  std::uint16_t word10 = 0;
  std::string serial = "SN0001";
  std::string message = "file message";
  std::string headerText = "header text";
  std::uint32_t count60 = 0, count64 = 0;
  std::optional<std::uint32_t> totalSamples;  // default: the records given
  std::uint8_t byte72 = 0, stopReason = 0, startReason = 0;
  std::uint32_t samplesBefore = 0;
  std::uint8_t intervalUnit = 0;  // 3: milliseconds
  std::int16_t intervalValue = 1;
  std::vector<std::uint8_t> start = calendarStamp(2024, 3, 1, 12, 0, 0);
  std::uint8_t tagSwitch = 0, byte185 = 0, periodCount = 0, periodUnit = 0;
  std::uint32_t word192 = 0;              // versions 17 and 18
  std::array<std::uint32_t, 3> lost{};     // version 18
  std::vector<DataImageChannel> channels;
  // Per data index, one value per column (event file: per channel; display
  // file: two per channel).
  std::vector<std::vector<std::int32_t>> records;
  std::uint32_t ringStart = 0;  // slot of data index 0
  std::vector<DataImageBlock> blocks;
};

struct BuiltDataImage {
  Image bytes;
  std::size_t directoryEnd = 0;  // D: the header CRC lies at D + 2
  std::size_t channelTable = 0;
  std::size_t dataArea = 0;
  std::size_t recordSize = 0;
  std::vector<std::size_t> blockOffsets;
};

BuiltDataImage buildDataImage(const DataImageSpec& spec);

// Writes both CRC words anew, so a damaged count or offset reaches the
// reader's bounds checks instead of only its CRC check.
Image resealedDataImage(Image image, std::size_t directoryEnd);
// A big-endian header or record field replaced, CRC words left as they are.
Image withWord16(Image image, std::size_t offset, std::uint16_t value);
Image withWord32(Image image, std::size_t offset, std::uint32_t value);

// Record writers for the blocks.
struct DataImageAlarm {
  std::int16_t channel = 0;
  std::int8_t level = 0, type = 1;
  std::vector<std::uint8_t> on = calendarStamp(2024, 3, 1, 12, 0, 1);
  std::uint32_t onSample = 0;
  std::vector<std::uint8_t> off = calendarStamp(2024, 3, 1, 12, 0, 2);  // seconds byte 0xFF: not released
  std::uint32_t offSample = 0;
  std::vector<std::uint8_t> ack = calendarStamp(2024, 3, 1, 12, 0, 3);
  std::uint32_t ackSample = 0;
  std::string user;
  std::int8_t source = 0;
};
std::vector<std::uint8_t> alarmRecord(const DataImageAlarm& alarm, bool longForm);
// The records of an alarm list, one after another.
std::vector<std::uint8_t> alarmRecords(const std::vector<DataImageAlarm>& alarms, bool longForm);

struct DataImageMessage {
  std::string text;
  std::vector<std::uint8_t> time = calendarStamp(2024, 3, 1, 12, 0, 1);
  std::uint32_t sample = 0;
  std::int8_t attributeA = 0;
  std::int16_t attributeB = 0;
  std::int8_t attributeC = 0;
  std::string user;
};
// size 48, 52 or 68
std::vector<std::uint8_t> messageRecord(const DataImageMessage& message, std::size_t size);
// The records of a message list, one after another.
std::vector<std::uint8_t> messageRecords(const std::vector<DataImageMessage>& messages, std::size_t size);

struct DataImageBatch {
  std::int8_t startKind = 1, stopKind = 2;
  std::string startUser, stopUser;
  std::uint8_t textsPresent = 1, numberValid = 1;
  std::array<std::string, 3> texts;
  std::string name;
  std::int32_t number = 0;
  std::array<std::string, 3> users;  // layout A keeps users[0] for all
  std::array<std::string, 3> comments;
  std::array<std::vector<std::uint8_t>, 3> times{calendarStamp(2024, 3, 1, 12, 0, 0),
                                                 calendarStamp(2024, 3, 1, 12, 0, 0),
                                                 calendarStamp(2024, 3, 1, 12, 0, 0)};
};
std::vector<std::uint8_t> batchRecord(const DataImageBatch& batch, bool layoutB);

struct DataImageEvent {
  std::int16_t number = 0;
  std::array<std::int8_t, 3> bytes{};
  std::vector<std::uint8_t> on = calendarStamp(2024, 3, 1, 12, 0, 1);
  std::uint32_t onSample = 0;
  std::vector<std::uint8_t> off = calendarStamp(2024, 3, 1, 12, 0, 2);
  std::uint32_t offSample = 0;
};
std::vector<std::uint8_t> eventRecord(const DataImageEvent& event);

struct DataImageControlMode {
  std::int16_t word0 = 0;
  std::uint16_t word2 = 0;
  std::array<std::uint8_t, 11> modes{};  // bytes 4 to 14
  std::vector<std::uint8_t> time = calendarStamp(2024, 3, 1, 12, 0, 1);
  std::uint32_t sample = 0;
};
std::vector<std::uint8_t> controlModeRecord(const DataImageControlMode& mode);

struct DataImageLoop {
  std::int16_t word = 0;
  std::int8_t byte = 0;
  std::string first, second;
};
std::vector<std::uint8_t> loopRecord(const DataImageLoop& loop);

struct DataImageGroup {
  std::uint8_t switchA = 0, switchB = 0;
  std::uint16_t markA = 0, markB = 0;
  std::array<std::uint16_t, 10> members{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                        0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::string name;
};
// The table form holds up to 10 groups; missing ones are empty.
std::vector<std::uint8_t> groupTable(const std::vector<DataImageGroup>& groups);
std::vector<std::uint8_t> groupRecord(const DataImageGroup& group);

}  // namespace qm::testsupport
