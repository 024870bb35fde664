// The data sections both Sorrel layouts share (common record, channel,
// group, message and alarm tables, batch record, extension sections,
// sample-data information, data table): their size and version rules as
// data, their conversion to host order and their CRC words. Each decoder
// takes a section's bytes as they lie in the file and keeps a little-endian
// image of it, read back through ByteView.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "readers/common/byte_view.h"

namespace qm::readers::sorrel {

inline constexpr std::size_t kCommonRecordSize = 216;
inline constexpr std::size_t kCommonHeadSize = 24;  // checked before the rest is read
inline constexpr std::size_t kTableHeadSize = 24;
inline constexpr std::size_t kSectionCrcSize = 2;
inline constexpr std::size_t kBatchRecordSize = 832;
inline constexpr std::size_t kExtensionHeadSize = 16;
inline constexpr std::size_t kSampleInfoHeadSize = 80;  // fixed fields before the alarm-state entries
inline constexpr std::size_t kSampleInfoTailSize = 32;
inline constexpr std::size_t kDataTableHeadSize = 16;
inline constexpr std::size_t kChannelRecordSize = 88;
inline constexpr std::size_t kGroupRecordSize = 96;
inline constexpr std::size_t kTimeSize = 8;
inline constexpr std::size_t kChannelMapSize = 500;  // channel numbers 0..499 are mapped
inline constexpr std::size_t kGroupSlots = 16;
inline constexpr std::size_t kGroupMarks = 4;
inline constexpr std::size_t kAlarmLevels = 4;
inline constexpr std::size_t kBatchDescriptions = 8;
inline constexpr std::size_t kBatchComments = 3;

// Extension section types.
inline constexpr std::uint32_t kHostNameSection = 0x1000001;
inline constexpr std::uint32_t kTagListSection = 0x1000002;
inline constexpr std::uint32_t kDescriptionSection = 0x1000003;
inline constexpr std::uint32_t kLevelColourSection = 0x1000004;
inline constexpr std::uint32_t kExtensionEnd = 0x1FFFFFF;
inline constexpr std::uint32_t kTagListKind = 1;
inline constexpr std::uint32_t kTagNumberListKind = 2;

// Converts a recorder text of at most `width` bytes in place (it ends at
// its first NUL or the width) with the given option word.
void convertSorrelText(char* text, std::size_t width, std::uint32_t optionWord);

// The class of a channel number: 0 measured (1 to 48), 1 math (101 to
// 160), 2 external (201 to 440), with the number within the class in
// `within`; -1 for any other number.
std::int32_t channelKindOf(std::int32_t number, std::int32_t* within);

// How the multi-byte fields and the times of a file are stored.
struct FileOrder {
  bool bigEndian = false;
  std::uint16_t timeForm = 0;  // non-zero: seconds form

  bool secondsForm() const { return timeForm != 0; }
  // A seconds-form time is byte-order converted only with time form exactly 1.
  bool convertsTimes() const { return bigEndian && timeForm == 1; }
};

// A version word is tested with its low byte cleared.
constexpr bool versionAccepted(std::uint32_t version, std::uint32_t limit) {
  return (version & 0xFFFFFF00u) <= limit;
}

// Why a section was refused; the readers turn it into their statuses.
enum class SectionFault { None, Version, Size };

// A decoded section: its little-endian image and whether its CRC matched.
struct Section {
  std::vector<std::uint8_t> image;
  bool crcMatches = true;
  ByteView view() const { return ByteView(image); }
};

// The table sections: a 24-byte head, records from 24, CRC in the last 2 bytes.
enum class TableKind { Channel, Group, Message, Alarm };

struct TableRule {
  std::uint32_t versionLimit;
  std::size_t recordSize;
  std::size_t countAt;  // the head word that counts the records
};
const TableRule& tableRule(TableKind kind);

struct Table {
  Section section;
  std::uint32_t count = 0;  // records converted and handed out
  std::size_t recordSize = 0;
  // Record `index` below count.
  ByteView record(std::uint32_t index) const {
    return section.view().sub(kTableHeadSize + std::size_t{index} * recordSize, recordSize);
  }
};

// Checks the 24-byte head of a common record (class word bits 24, 25 and the
// required ones): SectionFault::Size for a bad
// tag, zero byte, class word or record length; Version above the limit.
SectionFault checkCommonHead(std::span<const std::uint8_t> head, std::uint32_t requiredClassBits);
bool commonIsBigEndian(std::span<const std::uint8_t> head);
// Decodes the whole 216-byte record (CRC at 214) stored in the given order
// and converts its texts.
Section decodeCommonRecord(std::span<const std::uint8_t> bytes, bool bigEndian);
FileOrder fileOrderOf(const Section& common);

// Decodes a table section of `bytes.size()` bytes (its size word).
SectionFault decodeTable(TableKind kind, std::span<const std::uint8_t> bytes, const FileOrder& order, Table& out);

inline constexpr std::uint32_t kBatchVersionLimit = 0x1000000;
SectionFault decodeBatch(std::span<const std::uint8_t> bytes, const FileOrder& order, Section& out);

// Extension sections.
struct TagEntry {
  std::uint8_t kind;
  std::uint32_t number;
  std::string text;
};
struct Extensions {
  bool hostListRead = false;
  std::vector<std::string> hostNames;
  bool tagListRead = false, tagNumberListRead = false;
  std::vector<TagEntry> tags, tagNumbers;
  std::uint32_t descriptionRows = 0;
  std::vector<std::string> descriptionTitles, descriptionTexts;  // columns 0 and 1 of each row
  bool coloursRead = false;
  std::uint32_t levelColours[kAlarmLevels] = {};
  bool crcMatches = true;
};
inline constexpr std::uint32_t kExtensionVersionLimit = 0x1000000;
// One known extension section (its type and bytes); merged into `out`.
SectionFault decodeExtension(std::uint32_t type, std::span<const std::uint8_t> bytes, const FileOrder& order,
                             Extensions& out);
// Whether a section of this type and bytes is one the readers know; others are skipped.
bool knownExtension(std::uint32_t type, std::span<const std::uint8_t> bytes, const FileOrder& order);

// Sample-data information, alarm-state entries included.
inline constexpr std::uint32_t kSampleInfoVersionLimit = 0x1000000;
inline constexpr std::size_t kSampleInfoSizeAt = 8;
SectionFault decodeSampleInfo(std::span<const std::uint8_t> bytes, const FileOrder& order, Section& out);

// Data table head; the records themselves are read on demand.
struct DataTable {
  std::uint32_t size = 0;
  std::uint32_t recordSize = 0;
  bool crcMatches = true;
};
inline constexpr std::uint32_t kDataTableVersionLimit = 0x1000000;
SectionFault checkDataTableHead(std::span<const std::uint8_t> head, const FileOrder& order, std::int32_t dataCount,
                                DataTable& out);

// Field offsets the readers use.
namespace common {
inline constexpr std::size_t kByteOrder = 6, kClass = 8, kVersion = 12, kLength = 20, kTime24 = 24,
                             kWord40 = 40, kFileKind = 44, kModel = 48, kTimeForm = 52, kField54 = 54,
                             kWord56 = 56, kWord60 = 60, kField66 = 66, kStartCondition = 68,
                             kDividingCondition = 70, kFileMessage = 72, kFileMessageWidth = 72, kSerial = 144,
                             kSerialWidth = 24, kField188 = 188, kExtensionFlag = 208, kCrc = 214;
inline constexpr std::uint32_t kVersionLimit = 0x2010100;
}  // namespace common

namespace channel {
inline constexpr std::size_t kFlags = 0, kNumber = 4, kField6 = 6, kTag = 8, kTagWidth = 24, kUnit = 32,
                             kUnitWidth = 8, kField40 = 40, kValueOffset = 42, kDecimals = 44, kLogLow = 48,
                             kLogHigh = 52, kScaleLow = 56, kScaleHigh = 60, kRawLow = 64, kRawHigh = 66,
                             kColour = 68, kDisplayFlag = 80;
inline constexpr std::uint32_t kLogScale = 0x400;
// The sample width (low byte of the flags) when it is one whose values are
// handed out, 2 or 4 bytes; 0 for any other: such a channel stores nothing.
inline std::uint32_t valueWidth(std::uint32_t flags) {
  const std::uint32_t width = flags & 0xFF;
  return width == 2 || width == 4 ? width : 0;
}
}  // namespace channel

namespace group {
inline constexpr std::size_t kNumber = 0, kValid = 2, kName = 8, kNameWidth = 24, kSlots = 32, kMarks = 64,
                             kMarkSize = 8;
inline constexpr std::size_t kSlotsUsedAt = 16;  // table head
}  // namespace group

namespace message {
inline constexpr std::size_t kWord0 = 0, kWord4 = 4, kTime = 8, kSample = 16, kGroupMask = 24, kEntryKind = 36,
                             kNumber = 38, kText = 40, kTextWidth = 40, kUser = 80, kUserWidth = 24;
}  // namespace message

namespace batch {
inline constexpr std::size_t kStartKind = 8, kStopKind = 10, kStartUser = 16, kStopUser = 40, kUserWidth = 24,
                             kPresent = 64, kField66 = 66, kNumber = 68, kDescriptions = 72, kTitleWidth = 24,
                             kDescriptionTextWidth = 32, kName = 520, kNameWidth = 40, kComments = 560,
                             kCommentUser = 8, kCommentText = 32, kCommentTextWidth = 56;
}  // namespace batch

namespace sample {
inline constexpr std::size_t kIntervalUnit = 12, kIntervalValue = 14, kFirstTime = 16, kLastTime = 24,
                             kFirstSample = 32, kLastSample = 40, kThirdSample = 48, kTriggerSample = 56,
                             kDataCount = 64, kStateCount = 72, kStates = 80;
}  // namespace sample

namespace alarm {
inline constexpr std::size_t kChannel = 4, kTime = 8, kSample = 16, kStatus = 24, kLevelBits = 26, kType = 28;
inline constexpr std::uint16_t kEveryChannel = 0xFFFF;
inline constexpr std::int16_t kOn = 1, kOff = 2, kAcknowledged = 3;
}  // namespace alarm

}  // namespace qm::readers::sorrel
