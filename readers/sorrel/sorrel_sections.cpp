/*
 * Decodes the Sorrel sections into little-endian images that the readers then read through
 * ByteView. checkCommonHead vets the 24-byte common head and decodeCommonRecord converts the whole
 * record. fileOrderOf then yields the FileOrder that every later decoder takes: decodeTable,
 * decodeBatch, decodeExtension, decodeSampleInfo and checkDataTableHead. Each decoder checks size
 * and version words on the raw bytes before copying them with imageOf, which also takes the CRC.
 * convert then swaps only the listed fields, and only in big-endian files. Texts go through
 * convertSorrelText, which uses one language object shared by all calls.
 */
#include "readers/sorrel/sorrel_sections.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "readers/common/crc16.h"
#include "readers/common/reader_profile.h"
#include "readers/common/recorder_text.h"

namespace qm::readers::sorrel {
void convertSorrelText(char* text, std::size_t width, std::uint32_t optionWord) {
  // Built on the first call and shared by every later one, always with kSorrelProfile.
  static SystemLanguage language(kSorrelProfile);
  // strnlen stops at width, so a text without a NUL is never read past its field.
  convertRecorderText(text, static_cast<std::int32_t>(strnlen(text, width)), optionWord, kSorrelProfile, language);
}

std::int32_t channelKindOf(std::int32_t number, std::int32_t* within) {
  // within may be null, and then only the class is returned; for -1 it is left as it was.
  const auto put = [&](std::int32_t value) {
    if (within) *within = value;
  };
  if (number >= 1 && number <= 48) { put(number); return 0; }
  // Example: 105 puts 5 in within and returns 1; 205 would put 5 and return 2; 50 returns -1.
  if (number >= 101 && number <= 160) { put(number - 100); return 1; }
  if (number >= 201 && number <= 440) { put(number - 200); return 2; }
  return -1;
}

namespace {

constexpr char kTag[] = "KREC";
constexpr std::size_t kTagSize = 4;
constexpr std::size_t kZeroByte = 4;
// Both bits must be set in the class word, on top of the caller's required bits.
constexpr std::uint32_t kClassBits = 0x3000000;  // bits 24 and 25
// Caps on what a section may declare, far above any recorder's.
constexpr std::uint32_t kMaxDescriptionColumns = 256;

// A field to bring to little-endian order: an integer of 2, 4 or 8 bytes,
// or a seconds-form time (u32, u16, u16).
enum class Kind : std::uint8_t { U16, U32, U64, Time, TimeAlways };
struct Field {
  std::size_t offset;
  Kind kind;
};

// Reversing a big-endian field's bytes gives its little-endian form in the image.
void swapAt(std::uint8_t* p, std::size_t width) { std::reverse(p, p + width); }

void convert(std::vector<std::uint8_t>& image, std::size_t base, std::initializer_list<Field> fields,
             const FileOrder& order) {
  // A little-endian file already matches the image, so nothing is swapped, times included.
  if (!order.bigEndian) return;
  for (const Field& f : fields) {
    std::uint8_t* p = image.data() + base + f.offset;
    switch (f.kind) {
      case Kind::U16: swapAt(p, 2); break;
      case Kind::U32: swapAt(p, 4); break;
      case Kind::U64: swapAt(p, 8); break;
      // A seconds-form time is a u32 and two u16s, each swapped in place. Kind::Time does this
      // only when convertsTimes holds (big-endian and time form exactly 1); Kind::TimeAlways does
      // it in every big-endian file.
      case Kind::Time:
        if (!order.convertsTimes()) break;
        [[fallthrough]];
      case Kind::TimeAlways:
        swapAt(p, 4);
        swapAt(p + 4, 2);
        swapAt(p + 6, 2);
        break;
    }
  }
}

void convertText(std::vector<std::uint8_t>& image, std::size_t offset, std::size_t width) {
  convertSorrelText(reinterpret_cast<char*>(image.data() + offset), width, kTextReadUsual);
}

bool crcMatches(std::span<const std::uint8_t> bytes) {
  // The CRC covers every byte before the last two and is read little-endian whatever the file
  // order. Callers guarantee at least two bytes.
  const std::size_t covered = bytes.size() - kSectionCrcSize;
  return crc16Update(kCrc16Start, covered, bytes.data()) == ByteView(bytes).u16le(covered);
}

std::uint32_t word(std::span<const std::uint8_t> bytes, std::size_t offset, const FileOrder& order) {
  // Reads a head word in file order from the raw bytes, before any image exists.
  return ByteView(bytes, order.bigEndian ? Endian::Big : Endian::Little).u32(offset);
}

Section imageOf(std::span<const std::uint8_t> bytes) {
  Section s;
  s.image.assign(bytes.begin(), bytes.end());
  // Taken on the unconverted bytes, so the CRC check must come before convert rewrites the image.
  s.crcMatches = crcMatches(bytes);
  return s;
}

void convertRecord(TableKind kind, std::vector<std::uint8_t>& image, std::size_t at, const FileOrder& order,
                   std::uint32_t groupSlotsUsed) {
  switch (kind) {
    case TableKind::Channel:
      convert(image, at,
              {{0, Kind::U32}, {4, Kind::U16}, {6, Kind::U16}, {40, Kind::U16}, {42, Kind::U16}, {44, Kind::U16},
               {48, Kind::U32}, {52, Kind::U32}, {56, Kind::U32}, {60, Kind::U32}, {64, Kind::U16},
               {66, Kind::U16}, {68, Kind::U32}, {72, Kind::U16}, {74, Kind::U16}, {76, Kind::U32},
               {80, Kind::U16}, {84, Kind::U32}},
              order);
      convertText(image, at + channel::kTag, channel::kTagWidth);
      convertText(image, at + channel::kUnit, channel::kUnitWidth);
      break;
    case TableKind::Group: {
      convert(image, at, {{0, Kind::U16}, {2, Kind::U16}}, order);
      // The table's slots-used word is capped at 16, so swaps stay within the slots at 32 to 63
      // and never reach the marks at 64.
      const std::uint32_t used = std::min<std::uint32_t>(groupSlotsUsed, kGroupSlots);
      for (std::uint32_t s = 0; s < used; ++s) convert(image, at + group::kSlots + 2 * s, {{0, Kind::U16}}, order);
      for (std::size_t m = 0; m < kGroupMarks; ++m) {
        convert(image, at + group::kMarks + m * group::kMarkSize, {{0, Kind::U16}, {2, Kind::U16}, {4, Kind::U32}},
                order);
      }
      // kValid is read after its swap above, so it is in image order. A group not in use keeps its
      // name bytes unconverted.
      if (ByteView(image).u16(at + group::kValid) != 0) convertText(image, at + group::kName, group::kNameWidth);
      break;
    }
    case TableKind::Message:
      convert(image, at,
              {{0, Kind::U32}, {4, Kind::U32}, {8, Kind::Time}, {16, Kind::U64}, {24, Kind::U64}, {36, Kind::U16},
               {38, Kind::U16}},
              order);
      convertText(image, at + message::kText, message::kTextWidth);
      convertText(image, at + message::kUser, message::kUserWidth);
      break;
    case TableKind::Alarm:
      convert(image, at,
              {{0, Kind::U32}, {4, Kind::U16}, {8, Kind::Time}, {16, Kind::U64}, {24, Kind::U16}, {26, Kind::U16},
               {28, Kind::U16}, {30, Kind::U16}},
              order);
      break;
  }
}

}  // namespace

const TableRule& tableRule(TableKind kind) {
  // Indexed by TableKind, so entries must stay in the enum's order: version limit, record size,
  // offset of the count word.
  static constexpr TableRule kRules[] = {
      {0x1010000, kChannelRecordSize, 12},  // channel
      {0x1000000, kGroupRecordSize, 12},    // group
      {0x1000100, 104, 12},                 // message: the word at 8 counts slots, at 12 messages
      {0x1000100, 32, 12},                  // alarm
  };
  return kRules[static_cast<int>(kind)];
}

SectionFault checkCommonHead(std::span<const std::uint8_t> head, std::uint32_t requiredClassBits) {
  // A bad tag or a non-zero byte at 4 is reported as Size, not as a separate fault.
  if (std::memcmp(head.data(), kTag, kTagSize) != 0 || head[kZeroByte] != 0) return SectionFault::Size;
  // Any non-zero byte at 6 means big-endian.
  const ByteView v(head, commonIsBigEndian(head) ? Endian::Big : Endian::Little);
  const std::uint32_t cls = v.u32(common::kClass);
  if ((cls & kClassBits) != kClassBits || (cls & requiredClassBits) != requiredClassBits) return SectionFault::Size;
  // The low byte is cleared first: 0x020101FF counts as 0x02010100, equal to the limit and
  // accepted, while 0x02010200 is refused.
  if (!versionAccepted(v.u32(common::kVersion), common::kVersionLimit)) return SectionFault::Version;
  if (v.u32(common::kLength) != kCommonRecordSize) return SectionFault::Size;
  return SectionFault::None;
}

bool commonIsBigEndian(std::span<const std::uint8_t> head) { return head[common::kByteOrder] != 0; }

Section decodeCommonRecord(std::span<const std::uint8_t> bytes, bool bigEndian) {
  Section s = imageOf(bytes);
  // Time form 0 here, since it is not known yet. The common record's own time at 24 uses
  // TimeAlways and is swapped in every big-endian file.
  FileOrder order{bigEndian, 0};
  convert(s.image, 0,
          {{8, Kind::U32}, {12, Kind::U32}, {16, Kind::U32}, {20, Kind::U32}, {24, Kind::TimeAlways},
           {40, Kind::U32}, {44, Kind::U32}, {48, Kind::U32}, {52, Kind::U16}, {54, Kind::U16}, {56, Kind::U32},
           {60, Kind::U32}, {64, Kind::U16}, {66, Kind::U16}, {68, Kind::U16}, {70, Kind::U16}, {184, Kind::U32},
           {188, Kind::U16}, {192, Kind::U32}, {196, Kind::U32}, {200, Kind::U32}, {204, Kind::U32},
           {208, Kind::U32}},
          order);
  convertText(s.image, common::kFileMessage, common::kFileMessageWidth);
  convertText(s.image, common::kSerial, common::kSerialWidth);
  convertText(s.image, 168, 16);
  return s;
}

FileOrder fileOrderOf(const Section& common) {
  // The byte-order byte is a single byte, so conversion leaves it as it was; the time form is read
  // from the already converted image at 52.
  return {common.image[common::kByteOrder] != 0, common.view().u16(common::kTimeForm)};
}

SectionFault decodeTable(TableKind kind, std::span<const std::uint8_t> bytes, const FileOrder& order, Table& out) {
  const TableRule& rule = tableRule(kind);
  // Head and CRC must be present before the words at 4 and countAt are read.
  if (bytes.size() < kTableHeadSize + kSectionCrcSize) return SectionFault::Size;
  if (!versionAccepted(word(bytes, 4, order), rule.versionLimit)) return SectionFault::Version;
  const std::uint32_t count = word(bytes, rule.countAt, order);
  // Division avoids overflow. Example: 290 bytes of channel table gives (290 - 26) / 88 = 3, so a
  // count of at most 3 is accepted. Bytes past the counted records stay unconverted.
  if (count > (bytes.size() - kTableHeadSize - kSectionCrcSize) / rule.recordSize) return SectionFault::Size;
  out.section = imageOf(bytes);
  out.count = count;
  out.recordSize = rule.recordSize;
  // The head is converted only after imageOf, so the CRC is taken on the file's bytes.
  convert(out.section.image, 0,
          {{0, Kind::U32}, {4, Kind::U32}, {8, Kind::U32}, {12, Kind::U32}, {16, Kind::U32}, {20, Kind::U32}}, order);
  // Read for every table kind, but only group records use it.
  const std::uint32_t slotsUsed = out.section.view().u32(group::kSlotsUsedAt);
  for (std::uint32_t i = 0; i < count; ++i) {
    convertRecord(kind, out.section.image, kTableHeadSize + std::size_t{i} * rule.recordSize, order, slotsUsed);
  }
  return SectionFault::None;
}

SectionFault decodeBatch(std::span<const std::uint8_t> bytes, const FileOrder& order, Section& out) {
  // A batch record must be exactly 832 bytes.
  if (bytes.size() != kBatchRecordSize) return SectionFault::Size;
  if (!versionAccepted(word(bytes, 4, order), kBatchVersionLimit)) return SectionFault::Version;
  out = imageOf(bytes);
  convert(out.image, 0,
          {{0, Kind::U32}, {4, Kind::U32}, {8, Kind::U16}, {10, Kind::U16}, {64, Kind::U16}, {66, Kind::U16},
           {68, Kind::U32}},
          order);
  // Comment times are converted even when no batch is present. Texts are converted only when
  // kPresent is non-zero, and that word is read after its swap.
  for (std::size_t c = 0; c < kBatchComments; ++c) {
    convert(out.image, batch::kComments + c * 88, {{0, Kind::Time}}, order);
  }
  if (out.view().u16(batch::kPresent) != 0) {
    convertText(out.image, batch::kName, batch::kNameWidth);
    for (std::size_t d = 0; d < kBatchDescriptions; ++d) {
      // Descriptions are 56 bytes, a 24-byte title and a 32-byte text: 72 + 8 × 56 = 520, where
      // the name starts.
      const std::size_t at = batch::kDescriptions + d * 56;
      convertText(out.image, at, batch::kTitleWidth);
      convertText(out.image, at + batch::kTitleWidth, batch::kDescriptionTextWidth);
    }
    for (std::size_t c = 0; c < kBatchComments; ++c) {
      const std::size_t at = batch::kComments + c * 88;
      convertText(out.image, at + batch::kCommentUser, batch::kUserWidth);
      convertText(out.image, at + batch::kCommentText, batch::kCommentTextWidth);
    }
  }
  return SectionFault::None;
}

bool knownExtension(std::uint32_t type, std::span<const std::uint8_t> bytes, const FileOrder& order) {
  switch (type) {
    case kHostNameSection:
    case kDescriptionSection:
    case kLevelColourSection:
      return true;
    case kTagListSection: {
      // The kind word at 24 needs 28 bytes. Any kind other than 1 or 2 makes the section unknown,
      // so it is skipped, not refused.
      if (bytes.size() < 28) return false;
      const std::uint32_t kind = word(bytes, 24, order);
      return kind == kTagListKind || kind == kTagNumberListKind;
    }
    default:
      return false;
  }
}

namespace {

std::string converted(std::span<const std::uint8_t> field) {
  // A private copy with a NUL added is converted; the text read back is at most the field's width.
  std::vector<std::uint8_t> image(field.begin(), field.end());
  image.push_back(0);
  convertText(image, 0, field.size());
  return ByteView(image).text(0, field.size());
}

// Entries of `length` bytes from 32 that must end before the CRC. Entries
// of no bytes hold nothing: a count of them is damage.
bool entriesFit(std::size_t size, std::uint64_t count, std::uint64_t length) {
  // Callers ensure size is at least 34, so room cannot wrap. Example: 98 bytes leave 64, so at
  // most 4 entries of 16 bytes fit.
  const std::size_t room = size - 32 - kSectionCrcSize;
  return length == 0 ? count == 0 : count <= room / length;
}

}  // namespace

SectionFault decodeExtension(std::uint32_t type, std::span<const std::uint8_t> bytes, const FileOrder& order,
                             Extensions& out) {
  // The extension version word lies at 8, not at 4 as in tables.
  if (!versionAccepted(word(bytes, 8, order), kExtensionVersionLimit)) return SectionFault::Version;
  const ByteView v(bytes, order.bigEndian ? Endian::Big : Endian::Little);
  switch (type) {
    case kHostNameSection:
    case kTagListSection: {
      if (bytes.size() < 32 + kSectionCrcSize) return SectionFault::Size;
      const std::uint32_t count = v.u32(16), length = v.u32(20);
      const bool tags = type == kTagListSection;
      // A tag entry needs 8 bytes for its kind and number before its text; a length of 8 gives
      // empty texts.
      if ((tags && length < 8) || !entriesFit(bytes.size(), count, length)) return SectionFault::Size;
      std::vector<TagEntry> entries;
      std::vector<std::string> hosts;
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 32 + std::size_t{i} * length;
        if (tags) {
          // Only the low byte of the kind word is kept.
          entries.push_back({static_cast<std::uint8_t>(v.u32(at)), v.u32(at + 4), converted(v.bytes(at + 8, length - 8))});
        } else {
          hosts.push_back(converted(v.bytes(at, length)));
        }
      }
      if (!tags) {
        // A later section of the same type replaces the earlier list.
        out.hostListRead = true;
        out.hostNames = std::move(hosts);
      } else if (v.u32(24) == kTagListKind) {
        out.tagListRead = true;
        out.tags = std::move(entries);
      } else {
        out.tagNumberListRead = true;
        out.tagNumbers = std::move(entries);
      }
      break;
    }
    case kDescriptionSection: {
      if (bytes.size() < 24 + kSectionCrcSize) return SectionFault::Size;
      const std::uint32_t rows = v.u32(16), columns = v.u32(20);
      // The cap keeps the sum of widths bounded: 256 words of at most 2^32 each fit in 64 bits.
      if (columns > kMaxDescriptionColumns) return SectionFault::Size;
      // Width words are padded to an even count: 3 columns put the cells at 24 + 4 × 4 = 40.
      const std::size_t cellsAt = 24 + 4 * (std::size_t{columns} + columns % 2);
      if (cellsAt > bytes.size() - kSectionCrcSize) return SectionFault::Size;
      std::vector<std::uint32_t> widths;
      std::uint64_t rowWidth = 0;
      for (std::uint32_t c = 0; c < columns; ++c) {
        widths.push_back(v.u32(24 + 4 * std::size_t{c}));
        rowWidth += widths.back();
      }
      const std::size_t room = bytes.size() - kSectionCrcSize - cellsAt;
      // Rows must fit in the room left; rows of zero width are allowed only when there are none.
      if (rowWidth == 0 ? rows != 0 : rows > room / rowWidth) return SectionFault::Size;
      out.descriptionRows = rows;
      out.descriptionTitles.clear();
      out.descriptionTexts.clear();
      for (std::uint32_t r = 0; r < rows; ++r) {
        // r * rowWidth is computed in 64 bits and was bounded by the room check above.
        std::size_t at = cellsAt + static_cast<std::size_t>(r * rowWidth);
        // Only columns 0 and 1 are kept; any further columns are stepped over by rowWidth.
        out.descriptionTitles.push_back(columns > 0 ? converted(v.bytes(at, widths[0])) : std::string());
        if (columns > 0) at += widths[0];
        out.descriptionTexts.push_back(columns > 1 ? converted(v.bytes(at, widths[1])) : std::string());
      }
      break;
    }
    case kLevelColourSection:
      // Four level words at 24 to 39 need 40 bytes plus the CRC.
      if (bytes.size() < 40 + kSectionCrcSize) return SectionFault::Size;
      for (std::size_t l = 0; l < kAlarmLevels; ++l) out.levelColours[l] = v.u32(24 + 4 * l);
      out.coloursRead = true;
      break;
    default:
      // An unknown type leaves out unchanged, its CRC flag included.
      return SectionFault::None;
  }
  // The flag only ever falls: one bad extension CRC keeps it false for the rest.
  out.crcMatches = out.crcMatches && crcMatches(bytes);
  return SectionFault::None;
}

SectionFault decodeSampleInfo(std::span<const std::uint8_t> bytes, const FileOrder& order, Section& out) {
  if (bytes.size() < kSampleInfoHeadSize + kSectionCrcSize) return SectionFault::Size;
  if (!versionAccepted(word(bytes, 4, order), kSampleInfoVersionLimit)) return SectionFault::Version;
  const ByteView v(bytes, order.bigEndian ? Endian::Big : Endian::Little);
  const std::uint16_t states = v.u16(sample::kStateCount);
  // Each alarm-state entry is four u16 words, 8 bytes.
  if (states > (bytes.size() - kSampleInfoHeadSize - kSectionCrcSize) / 8) return SectionFault::Size;
  out = imageOf(bytes);
  convert(out.image, 0,
          {{0, Kind::U32}, {4, Kind::U32}, {8, Kind::U32}, {12, Kind::U16}, {14, Kind::U16}, {16, Kind::Time},
           {24, Kind::Time}, {32, Kind::U64}, {40, Kind::U64}, {48, Kind::U64}, {56, Kind::U64}, {64, Kind::U32},
           {68, Kind::U32}, {72, Kind::U16}},
          order);
  for (std::size_t e = 0; e < states; ++e) {
    convert(out.image, kSampleInfoHeadSize + 8 * e, {{0, Kind::U16}, {2, Kind::U16}, {4, Kind::U16}, {6, Kind::U16}},
            order);
  }
  return SectionFault::None;
}

SectionFault checkDataTableHead(std::span<const std::uint8_t> head, const FileOrder& order, std::int32_t dataCount,
                                DataTable& out) {
  // Size and record size are stored before any check, so out holds them even for a refused head.
  out.size = word(head, 0, order);
  out.recordSize = word(head, 8, order);
  if (!versionAccepted(word(head, 4, order), kDataTableVersionLimit)) return SectionFault::Version;
  if (out.size < kDataTableHeadSize + kSectionCrcSize || dataCount < 0) return SectionFault::Size;
  // With samples present, each record must at least hold an 8-byte time.
  if (dataCount > 0 && out.recordSize < kTimeSize) return SectionFault::Size;
  const std::uint64_t room = out.size - kDataTableHeadSize - kSectionCrcSize;
  // A 64-bit product cannot overflow. Example: size 138 leaves 138 − 16 − 2 = 120, so 10 records
  // of 12 bytes just fit.
  if (static_cast<std::uint64_t>(dataCount) * out.recordSize > room) return SectionFault::Size;
  return SectionFault::None;
}

}  // namespace qm::readers::sorrel
