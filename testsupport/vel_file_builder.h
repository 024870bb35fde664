// Builds Vel display and event files for tests from a small description, in
// the standard layout (320-byte header with counts and four groups) or the
// extended-channel layout (208-byte header, section directory, group
// records). Written from the format description alone; shares no code with
// the readers.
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

enum class VelLayoutKind { Standard, Extended };

enum class VelFileKind : std::uint8_t { Event = 0, Display = 1 };

inline constexpr std::uint8_t kVelMathKind = 6;

struct VelChannelDescription {
  std::int16_t number = 0;
  std::uint8_t kind = 0;  // 6: math channel (32-bit values); anything else 16-bit values
  // Byte offset of the channel's value in a record; by default right after
  // the previous channel's value(s).
  std::optional<std::int16_t> valueOffset;
  std::int32_t scaleLow = 0;
  std::int32_t scaleHigh = 1000;
  std::int16_t zoneLow = 0;
  std::int16_t zoneHigh = 100;
  std::uint8_t scaleType = 0;  // 3: logarithmic
  std::uint8_t decimals = 1;
  std::string unit;  // 6 bytes
  std::string tag;   // 16 bytes
  std::uint8_t colour = 0;
  std::uint8_t displayFlag = 1;
  std::int16_t logLow = 0;
  std::int16_t logHigh = 0;
};

struct VelAlarmDescription {
  std::int16_t channel = 0;  // standard layout: only the low byte is stored
  std::int8_t level = 0;
  std::int8_t type = 1;
  std::vector<std::uint8_t> onTime = calendarStamp(2024, 3, 1, 12, 0, 0);
  std::uint32_t onRecord = 0;  // absolute record number; 0 = before the first record
  std::vector<std::uint8_t> offTime = calendarStamp(2024, 3, 1, 12, 0, 0);
  std::uint32_t offRecord = 0;  // 0 = still on at the end
};

struct VelMessageDescription {
  std::string text;  // 16 bytes
  std::vector<std::uint8_t> time = calendarStamp(2024, 3, 1, 12, 0, 0);
  std::uint32_t record = 0;  // absolute record number
  std::int8_t number = 0;
  std::int8_t entryKind = 0;
  std::string user;  // 16 bytes
};

struct VelBatchDescription {
  std::int8_t startedBy = 0;
  std::string startUser;
  std::int8_t stoppedBy = 0;
  std::string stopUser;
  bool texts = false;  // the batch-texts flag: the fields below are valid
  std::string application;
  std::string supervisor;
  std::string manager;
  std::string name;
  std::int16_t number = 0;
  std::string commentUser;
  std::array<std::string, 3> comments;  // 32 bytes each
  std::vector<std::uint8_t> commentTime = std::vector<std::uint8_t>(8, 0);
};

struct VelGroupDescription {
  bool inUse = true;  // extended layout only: the in-use flag
  std::string name;   // 16 bytes
  // Channel numbers of the places; missing places are empty. In the
  // standard layout a place holds one byte (0xFF empty), in the extended
  // layout a 16-bit number (-1 empty).
  std::vector<std::int16_t> places;
  std::array<bool, 2> marksShown{};
  std::array<std::int16_t, 2> markPositions{};
};

// Sections a directory entry can point at.
enum class VelSection { None, Alarms, Messages, Batch, Groups };

// An extra entry of the extended layout's directory: its type, and either a
// section it points at or a plain offset.
struct VelDirectoryEntryDescription {
  std::uint8_t type = 0;
  VelSection points = VelSection::None;
  std::uint32_t offset = 0;
  std::uint32_t count = 0;
};

struct VelFileDescription {
  VelLayoutKind layout = VelLayoutKind::Standard;
  std::uint8_t formatByte = 0;  // 0: 0x20 for the standard layout, 0x80 for the extended one
  std::uint8_t model = 0;
  VelFileKind kind = VelFileKind::Display;
  std::uint16_t layoutWord = 0;
  std::int16_t word10 = 0;
  std::string serial;       // 16 bytes
  std::string fileMessage;  // 32 bytes
  std::uint32_t word60 = 0;
  std::uint32_t word64 = 0;
  std::optional<std::uint32_t> totalWritten;  // default: the records written below
  std::int8_t timeChange = 0;
  std::int8_t divideCondition = 0;
  std::int8_t startCondition = 0;
  std::uint32_t blockSize = 0;
  std::uint32_t triggerPosition = 0;
  std::uint8_t intervalUnit = 0;  // 3: milliseconds, else seconds
  std::int16_t intervalValue = 1;
  std::vector<std::uint8_t> triggerTime = calendarStamp(2024, 3, 1, 12, 0, 0);
  std::uint8_t tagSwitch = 0;
  std::uint8_t code293 = 0;
  std::int8_t secondIntervalCount = 0;
  std::uint8_t secondIntervalUnit = 0;

  std::vector<VelChannelDescription> channels;
  std::vector<VelAlarmDescription> alarms;
  std::vector<VelMessageDescription> messages;
  std::optional<VelBatchDescription> batch;
  // Standard layout: up to four groups in the header. Extended layout: the
  // group records (a group entry is listed when there is at least one).
  std::vector<VelGroupDescription> groups;
  std::vector<VelDirectoryEntryDescription> entriesBefore;  // extended: before the regular entries
  std::vector<VelDirectoryEntryDescription> entriesAfter;   // extended: after them

  // Records oldest first; value(record, column) is the value of a column
  // (the channel index; in a display file 2 x index for the minimum and
  // 2 x index + 1 for the maximum). By default record x 100 + column.
  std::uint32_t recordCount = 0;
  std::function<std::int32_t(std::uint32_t record, std::size_t column)> value;
  std::optional<std::uint32_t> recordsKept;  // default recordCount; unused slots are filled
  std::uint32_t oldestSlot = 0;              // ring slot of the oldest record
  std::uint16_t recordPadding = 0;           // unused bytes at the end of each record
};

struct VelBuiltFile {
  std::vector<std::uint8_t> bytes;
  std::size_t directoryAt = 0;  // extended layout
  std::size_t channelsAt = 0;
  std::size_t alarmsAt = 0;
  std::size_t messagesAt = 0;
  std::size_t batchAt = 0;
  std::size_t groupsAt = 0;  // extended layout
  std::size_t dataAt = 0;
  std::size_t recordSize = 0;
};

VelBuiltFile buildVelFile(const VelFileDescription& recording);

// Stamp bytes whose seconds byte marks the time as invalid.
std::vector<std::uint8_t> invalidVelStamp();

}  // namespace qm::testsupport
