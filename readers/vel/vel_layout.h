// The two Vel file layouts as data: where the standard (320-byte header,
// counts in the header) and the extended-channel layout (208-byte header,
// section directory, group records) keep the fields that differ. One of
// them is chosen when a library is built; nothing else asks which it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::readers::vel {

// Offsets both layouts share.
namespace at {
inline constexpr std::size_t kLeadByte = 0;
inline constexpr std::size_t kFormatByte = 1;
inline constexpr std::size_t kIdentification = 2;  // "KR"
inline constexpr std::size_t kModel = 5;
inline constexpr std::size_t kKind = 6;
inline constexpr std::size_t kLayoutWord = 8;
inline constexpr std::size_t kWord10 = 10;
inline constexpr std::size_t kSerial = 12;
inline constexpr std::size_t kFileMessage = 28;
inline constexpr std::size_t kWord60 = 60;
inline constexpr std::size_t kWord64 = 64;
inline constexpr std::size_t kTotalWritten = 68;
inline constexpr std::size_t kTimeChange = 72;
inline constexpr std::size_t kDivideCondition = 73;
inline constexpr std::size_t kStartCondition = 74;
inline constexpr std::size_t kChannelCount = 84;
inline constexpr std::size_t kRecordSize = 86;
inline constexpr std::size_t kBlockSize = 88;
inline constexpr std::size_t kRecordsKept = 92;
inline constexpr std::size_t kOldestSlot = 96;
inline constexpr std::size_t kTriggerPosition = 100;
inline constexpr std::size_t kIntervalUnit = 105;
inline constexpr std::size_t kIntervalValue = 106;
inline constexpr std::size_t kTriggerTime = 108;
}  // namespace at

inline constexpr std::size_t kSerialWidth = 16;
inline constexpr std::size_t kFileMessageWidth = 32;
inline constexpr std::size_t kStampSize = 8;
inline constexpr std::size_t kChannelRecordSize = 64;
inline constexpr std::size_t kAlarmRecordSize = 28;
inline constexpr std::size_t kMessageRecordSize = 48;
inline constexpr std::size_t kBatchBlockSize = 256;
inline constexpr std::size_t kGroupRecordSize = 54;
inline constexpr std::size_t kDirectoryEntrySize = 16;
inline constexpr std::size_t kPlacesPerGroup = 10;
inline constexpr int kAlarmLevels = 4;

inline constexpr std::uint8_t kLeadByte = 0x75;
inline constexpr std::uint8_t kExtendedFormatByte = 0x80;
inline constexpr std::uint8_t kStandardFormatBytes[] = {0x20, 0x21, 0x50};
inline constexpr std::uint8_t kExtendedFormatBytes[] = {kExtendedFormatByte};
// The extended connection query reads files of every format byte.
inline constexpr std::uint8_t kAllFormatBytes[] = {0x20, 0x21, 0x50, kExtendedFormatByte};

inline constexpr std::uint8_t kEventKind = 0;
inline constexpr std::uint8_t kDisplayKind = 1;

// Type codes by file kind: the standard library's (also the connection
// queries' of both libraries) and the extended library's test.
inline constexpr std::int16_t kStandardEventType = 48;
inline constexpr std::int16_t kStandardDisplayType = 49;
inline constexpr std::int16_t kExtendedEventType = 64;
inline constexpr std::int16_t kExtendedDisplayType = 65;

struct VelLayout {
  const char* name;
  bool hasDirectory;       // sections from a directory, groups from records
  std::size_t headerSize;  // bytes the test reads
  std::span<const std::uint8_t> testFormatBytes;
  std::span<const std::uint8_t> connectFormatBytes;  // the connection query by path reads these
  std::size_t dataOffsetAt;
  std::size_t dataOffsetWidth;   // 2 or 4 bytes
  std::size_t tagSwitchAt;       // 0: channels carry tags
  std::size_t handedCodeAt;      // handed out as 1 or 2, else 0
  std::size_t secondIntervalAt;  // count; its unit follows
  std::int32_t channelNumbers;   // size of the channel map
  std::int32_t groups;
  std::size_t alarmChannelWidth;  // the alarm record's channel field; level and type follow it
  std::int16_t eventType;         // what the test reports
  std::int16_t displayType;
};

// Standard layout only: the counts and the four groups live in the header.
namespace standard_at {
inline constexpr std::size_t kMarkFlags = 118;      // 4 bytes per group
inline constexpr std::size_t kMarkPositions = 150;  // 4 x i16 per group
inline constexpr std::size_t kGroupPlaces = 182;    // 10 bytes per group
inline constexpr std::size_t kGroupNames = 222;     // 16 bytes per group
inline constexpr std::size_t kAlarmCount = 286;
inline constexpr std::size_t kMessageCount = 288;
inline constexpr std::size_t kBatchWord = 290;
inline constexpr std::size_t kHeaderCrc = 318;
}  // namespace standard_at

// Extended layout only.
namespace extended_at {
inline constexpr std::size_t kDirectoryCount = 206;
}  // namespace extended_at

inline constexpr VelLayout kStandardLayout{.name = "standard",
                                           .hasDirectory = false,
                                           .headerSize = 320,
                                           .testFormatBytes = kStandardFormatBytes,
                                           .connectFormatBytes = kStandardFormatBytes,
                                           .dataOffsetAt = 82,
                                           .dataOffsetWidth = 2,
                                           .tagSwitchAt = 292,
                                           .handedCodeAt = 293,
                                           .secondIntervalAt = 294,
                                           .channelNumbers = 60,
                                           .groups = 4,
                                           .alarmChannelWidth = 1,
                                           .eventType = kStandardEventType,
                                           .displayType = kStandardDisplayType};

inline constexpr VelLayout kExtendedLayout{.name = "extended",
                                           .hasDirectory = true,
                                           .headerSize = 208,
                                           .testFormatBytes = kExtendedFormatBytes,
                                           .connectFormatBytes = kAllFormatBytes,
                                           .dataOffsetAt = 80,
                                           .dataOffsetWidth = 4,
                                           .tagSwitchAt = 184,
                                           .handedCodeAt = 185,
                                           .secondIntervalAt = 186,
                                           .channelNumbers = 270,
                                           .groups = 23,
                                           .alarmChannelWidth = 2,
                                           .eventType = kExtendedEventType,
                                           .displayType = kExtendedDisplayType};

// Where the channel records start: after the header, or after the directory
// of `directoryEntries` entries, two unused bytes and the header CRC.
constexpr std::uint64_t channelTableAt(const VelLayout& layout, std::uint64_t directoryEntries) {
  return layout.hasDirectory ? layout.headerSize + kDirectoryEntrySize * directoryEntries + 4 : layout.headerSize;
}

}  // namespace qm::readers::vel
