// Builds Sorrel fixed-layout files (.vad display data, .vae event data) for
// tests from a small description, in either byte order and either time
// form. The section writers are public so the block-file builder can put the
// same sections into its data block. Written from the format description
// alone; shares no code with the reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/byte_writer.h"

namespace qm::testsupport {

enum class SorrelFileKind : std::uint32_t { Event = 1, Display = 2 };

// A time as the description gives it; written in the file's time form:
// seconds form as (seconds, unit, value), calendar form as its 8 bytes.
struct SorrelTime {
  std::uint32_t seconds = 1700000000;
  std::uint16_t unit = 1000;  // 1: value counts seconds
  std::int16_t value = 0;
  std::vector<std::uint8_t> calendar = calendarStamp(2024, 3, 1, 12, 0, 0);
};

struct SorrelChannel {
  std::int16_t number = 1;
  std::uint32_t flags = 0x2;  // low byte: sample width 2, 4 or 8 (others reserve room, unwritten); 0x400 logarithmic
  std::int16_t field6 = 0;
  std::string tag;   // 24 bytes
  std::string unit;  // 8 bytes
  std::int16_t field40 = 0;
  std::optional<std::int16_t> valueOffset;  // default: packed in channel order after the time
  std::int16_t decimals = 1;
  std::int32_t logLow = 0, logHigh = 0;
  std::int32_t scaleLow = 0, scaleHigh = 1000;
  std::int16_t rawLow = 0, rawHigh = 100;
  std::uint32_t colour = 0x112233;
  std::int16_t displayFlag = 1;
  std::array<std::int16_t, 4> initialStates{};  // alarm levels 1 to 4 at the first sample

  std::size_t width() const { return flags & 0xFF; }
};

struct SorrelMark {
  std::int16_t flag = 0;
  std::int16_t raw = 0;
};

struct SorrelGroup {
  std::int16_t number = 0;
  std::int16_t valid = 1;
  std::string name;  // 24 bytes
  std::array<std::int16_t, 16> slots = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<SorrelMark, 4> marks{};
};

struct SorrelMessage {
  std::uint32_t word0 = 0, word4 = 0;
  SorrelTime time;
  std::int64_t sample = 0;
  std::uint64_t groupMask = 0;
  std::int16_t entryKind = 0;
  std::int16_t number = 0;
  std::string text;  // 40 bytes
  std::string user;  // 24 bytes
};

struct SorrelBatch {
  std::int16_t startKind = 0, stopKind = 0;
  std::string startUser, stopUser;  // 24 bytes each
  std::int16_t present = 0;
  std::int16_t field66 = 0;
  std::int32_t number = 0;
  std::array<std::pair<std::string, std::string>, 8> descriptions;  // title 24, text 32
  std::string name;                                                 // 40 bytes
  struct Comment {
    SorrelTime time;
    std::string user;  // 24
    std::string text;  // 56
  };
  std::array<Comment, 3> comments;
};

struct SorrelAlarm {
  std::uint16_t channel = 1;  // channel number; 0xFFFF every channel
  SorrelTime time;
  std::int64_t sample = 0;
  std::int16_t status = 1;     // 1 on, 2 off, 3 acknowledged
  std::int16_t levelBits = 1;  // 1, 2, 4, 8; 15 every level
  std::int16_t type = 0;
};

// Extension sections.
struct SorrelTagEntry {
  std::uint32_t kind = 0;  // 0 measured, 1 math, 2 external
  std::uint32_t number = 1;
  std::string text;
};
struct SorrelExtension {
  enum class Type { HostNames, TagList, Descriptions, Colours, Unknown } type = Type::Unknown;
  std::uint32_t version = 0x1000000;
  std::vector<std::string> hostNames;
  std::uint32_t entryLength = 40;  // host names and tag entries
  std::uint32_t listKind = 1;      // tag list 1, tag-number list 2, others skipped
  std::vector<SorrelTagEntry> tags;
  std::vector<std::uint32_t> columnWidths;       // descriptions
  std::vector<std::vector<std::string>> rows;    // descriptions: one text per column
  std::array<std::uint32_t, 4> colours{};        // alarm levels 1 to 4
  std::uint32_t unknownType = 0x1000055;
  std::vector<std::uint8_t> unknownBody;
};

struct SorrelFileDescription {
  Order order = Order::Little;
  std::uint16_t timeForm = 1;  // 0 calendar form, else seconds form (little-endian in any file unless 1)
  SorrelFileKind kind = SorrelFileKind::Display;
  std::uint32_t classWord = 0x3000001;
  std::uint32_t commonVersion = 0x2010100;
  std::uint32_t commonLength = 216;
  std::uint32_t modelWord = 0x10022;
  std::string serial = "S0001";
  std::string fileMessage = "file message";
  std::string text168;
  // The 8 bytes at 24: a seconds-form triple, integers in file order.
  std::uint32_t time24Seconds = 0x01020304;
  std::uint16_t time24Unit = 0x0506;
  std::int16_t time24Value = 0x0708;
  std::array<std::uint8_t, 8> bytes32{};
  std::uint32_t word40 = 40, word56 = 56, word60 = 60;
  std::int16_t field54 = 54, field64 = 64, field66 = 66, startCondition = 1, dividingCondition = 2;
  std::int16_t field188 = 188;

  std::uint32_t channelTableVersion = 0x1010000;
  std::vector<SorrelChannel> channels;
  std::uint32_t groupTableVersion = 0x1000000;
  std::uint32_t slotsPerGroup = 16;
  std::vector<SorrelGroup> groups;
  std::uint32_t messageTableVersion = 0x1000100;
  std::vector<SorrelMessage> messages;
  std::uint32_t spareMessageSlots = 0;
  std::uint32_t batchVersion = 0x1000000;
  SorrelBatch batch;
  bool withExtensions = true;
  std::vector<SorrelExtension> extensions;

  std::uint32_t sampleInfoVersion = 0x1000000;
  std::int16_t intervalUnit = 1000, intervalValue = 500;  // ms unless unit 1
  SorrelTime firstTime, lastTime;
  std::int64_t firstSample = 100;
  std::optional<std::int64_t> lastSample;  // default: first + count - 1
  std::int64_t thirdSample = 7, triggerSample = 101;
  std::int32_t dataCount = 10;
  std::optional<std::uint16_t> stateEntries;  // default one per channel
  std::uint32_t alarmTableVersion = 0x1000100;
  std::vector<SorrelAlarm> alarms;
  std::uint32_t dataTableVersion = 0x1000000;
  // Default: room for every channel's values; values that do not fit are not written.
  std::optional<std::size_t> recordSize;
  // Value k (0 or 1) of channel c at position p; stored at the channel's
  // width, sign-extended in an 8-byte channel.
  std::function<std::int32_t(std::size_t c, std::int32_t p, int k)> value =
      [](std::size_t c, std::int32_t p, int k) { return static_cast<std::int32_t>(c * 1000 + p * 2 + k); };
  // The stored time of position p; default: last time minus interval steps.
  std::function<SorrelTime(std::int32_t p)> recordTime;
};

// Where the sections of a built file start.
struct SorrelFixedLayout {
  std::size_t channelTable = 0, groupTable = 0, messageTable = 0, batch = 0, extensions = 0, sampleInfo = 0,
              alarmTable = 0, dataTable = 0, dataRecords = 0, recordSize = 0, end = 0;
};

struct SorrelFixedFile {
  std::vector<std::uint8_t> bytes;
  SorrelFixedLayout layout;
};

// Values per channel in a data record of this kind.
int valuesPerChannel(SorrelFileKind kind);
// The record offset of each channel's first value.
std::vector<std::size_t> valueOffsets(const SorrelFileDescription& d);

// Section writers, each appending one section with its prefix and CRC.
void writeSorrelTime(ByteWriter& w, const SorrelTime& t, std::uint16_t timeForm);
void writeSorrelCommonRecord(ByteWriter& w, const SorrelFileDescription& d, std::uint32_t sampleInfoAt);
void writeSorrelChannelTable(ByteWriter& w, const SorrelFileDescription& d);
void writeSorrelGroupTable(ByteWriter& w, const SorrelFileDescription& d);
void writeSorrelMessageTable(ByteWriter& w, const SorrelFileDescription& d);
void writeSorrelBatch(ByteWriter& w, const SorrelFileDescription& d);
void writeSorrelExtensions(ByteWriter& w, const SorrelFileDescription& d);  // with the end marker
void writeSorrelSampleInfo(ByteWriter& w, const SorrelFileDescription& d);
void writeSorrelAlarmTable(ByteWriter& w, const SorrelFileDescription& d);
void writeSorrelDataTable(ByteWriter& w, const SorrelFileDescription& d);

SorrelFixedFile buildSorrelFixedFile(const SorrelFileDescription& d);

// Damage steps that keep the CRC words sound, so only the rule under test
// is broken: a byte of the common record; a 32-bit word (in the file's
// order) at `offset` of the section that starts at `section`, whose size
// word lies at `sizeAt`.
std::vector<std::uint8_t> withCommonByte(std::vector<std::uint8_t> image, std::size_t offset, std::uint8_t value);
std::vector<std::uint8_t> withSectionWord(std::vector<std::uint8_t> image, Order order, std::size_t section,
                                          std::size_t offset, std::uint32_t value, std::size_t sizeAt = 0);

// A description with `channels` channels (numbers 1, 2, ... of width 2),
// one group holding the first ones, and `records` data records.
SorrelFileDescription sorrelSample(std::size_t channels = 3, std::int32_t records = 10);

}  // namespace qm::testsupport
