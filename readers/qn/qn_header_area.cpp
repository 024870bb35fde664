/*
 * Checks the layout of a QN header area and, in the same pass, converts its fields in place
 * between big-endian and host order; it then copies the host-order records into structs.
 * walkHeaderArea reads the fixed header's comment length. It then drives a Walker from the end of
 * the fixed header through the comment and each table's count and size words, recording where each
 * table lies in a HeaderLayout. Any step that leaves the area clears the Walker's flag, later
 * steps then do nothing, and the walk yields nullopt. decodeHeaderArea depends on that layout and
 * on the area already being in host order, so it runs after a successful walk.
 */
#include "readers/qn/qn_header_area.h"

#include <cstring>

#include "readers/common/byte_order.h"
#include "readers/common/byte_view.h"
#include "readers/qn/qn_field_maps.h"

namespace qm::readers::qn {
namespace {

// Offset 100, the fixed header's last u32; it is read from the area bytes because the area may not
// be in host order yet.
constexpr std::size_t kCommentLengthAt = offsetof(QnFixedHeader, commentLength);
constexpr std::size_t kIdentifierSize = 16;
constexpr std::size_t kGroupNameSize = sizeof(QnGroup::name);

// Steps through the tables after the comment, one field or record at a time;
// the first step that leaves the area fails the walk.
class Walker {
 public:
  // `at` is where walking starts; walkHeaderArea passes the end of the 104-byte fixed header.
  Walker(std::span<std::uint8_t> area, Conversion conversion, std::size_t at)
      : area_(area), conversion_(conversion), at_(at) {}

  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }

  // The next u32, converted as the walk asks; its host value.
  std::uint32_t word() {
    // A field that does not fit clears ok_ and yields 0, so a count read past the end makes an
    // empty table and the walk still fails when ok() is checked.
    if (!fits(4)) return 0;
    std::uint8_t* p = area_.data() + at_;
    // Swapping before the load for BigToHost and after it for HostToBig returns the host value in
    // both directions, while the bytes left behind are in the target order.
    if (conversion_ == Conversion::BigToHost) swapField(p, 4);
    const auto value = loadUnsigned<std::uint32_t>(p, Endian::Little);
    if (conversion_ == Conversion::HostToBig) swapField(p, 4);
    at_ += 4;
    return value;
  }

  void skip(std::size_t length) {
    // A length past the end clears ok_ (inside fits) and leaves at_ where it was.
    if (fits(length)) at_ += length;
  }

  // `count` records of `size` bytes, each converted by `convert`.
  template <typename Convert>
  TableSpan records(std::uint32_t count, std::uint32_t size, bool sizeAllowed, Convert convert) {
    // The table keeps its start offset even when it is empty or the walk has already failed.
    TableSpan table{at_, count, size};
    // A zero count is accepted whatever the size word says.
    if (!ok_ || count == 0) return table;
    // Dividing instead of multiplying keeps count * size from overflowing: with a 1000-byte area,
    // at_ 200 and size 16, at most 50 records fit.
    if (!sizeAllowed || size == 0 || count > (area_.size() - at_) / size) {
      ok_ = false;
      return table;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      // With Conversion::None the records are only bounds-checked.
      if (conversion_ != Conversion::None) convert(area_.subspan(at_, size));
      at_ += size;
    }
    return table;
  }

  template <typename Convert>
  TableSpan records(std::uint32_t count, std::uint32_t size, std::size_t expected,
                    Convert convert) {
    // The fixed-size tables accept only the exact size of their struct.
    return records(count, size, size == expected, convert);
  }

 private:
  bool fits(std::size_t length) {
    // Once false, ok_ stays false; the length is compared with the room left rather than added to
    // at_, so a huge length cannot wrap.
    ok_ = ok_ && at_ <= area_.size() && length <= area_.size() - at_;
    return ok_;
  }

  std::span<std::uint8_t> area_;
  Conversion conversion_;
  std::size_t at_;
  bool ok_ = true;
};

// Binds a field map into a converter that swaps each listed field of one record.
auto byMap(std::span<const Field> fields) {
  return [fields](std::span<std::uint8_t> record) { swapFields(record, fields); };
}

// The 32-byte group name is text and is left unswapped; each of the 32 display entries after it is
// swapped by the entry field map.
void swapGroup(std::span<std::uint8_t> group) {
  for (std::size_t e = 0; e < kChannelsPerGroup; ++e) {
    swapFields(group.subspan(kGroupNameSize + e * sizeof(QNFileDispChR0100),
                             sizeof(QNFileDispChR0100)),
               kGroupEntryFields);
  }
}

// A reference file number is a single 8-byte value.
void swapReferenceNumber(std::span<std::uint8_t> number) { swapField(number.data(), 8); }

template <typename Record>
std::vector<Record> copyRecords(ByteView area, const TableSpan& table) {
  // Copies sizeof(Record) bytes from each record start, stepping by the stored record size, which
  // the walk made equal to it.
  std::vector<Record> out(table.count);
  for (std::uint32_t i = 0; i < table.count; ++i) {
    const auto bytes = area.bytes(table.records + std::size_t{i} * table.recordSize, sizeof(Record));
    std::memcpy(&out[i], bytes.data(), sizeof(Record));
  }
  return out;
}

QNFileChannelR0102 copyChannel(ByteView area, std::size_t at, std::uint32_t recordSize) {
  QNFileChannelR0102 channel{};
  // 176- and 232-byte records are copied as stored, and the rest of a short record stays zero; a
  // 184-byte record copies only its first 176 bytes.
  const std::size_t copied = recordSize == kChannelRecordMiddle ? kChannelRecordShort : recordSize;
  std::memcpy(&channel, area.bytes(at, copied).data(), copied);
  // The middle-sized record keeps the word of offset 224 right after its first 176 bytes.
  if (recordSize == kChannelRecordMiddle) channel.word224 = area.u32(at + kChannelRecordShort);
  return channel;
}

}  // namespace

std::optional<HeaderLayout> walkHeaderArea(std::span<std::uint8_t> area, Conversion conversion) {
  // Shorter than the 104-byte fixed header: there is nothing to walk.
  if (area.size() < sizeof(QnFixedHeader)) return std::nullopt;
  HeaderLayout layout;
  const auto fixed = area.first(sizeof(QnFixedHeader));
  // commentLength is read between the two conversions, so it is the host value in either
  // direction, as in Walker::word.
  if (conversion == Conversion::BigToHost) swapFields(fixed, kFixedHeaderFields);
  layout.commentLength = loadUnsigned<std::uint32_t>(area.data() + kCommentLengthAt, Endian::Little);
  if (conversion == Conversion::HostToBig) swapFields(fixed, kFixedHeaderFields);

  Walker walk(area, conversion, sizeof(QnFixedHeader));
  // The comment is skipped uninterpreted; a length past the area fails the walk.
  walk.skip(layout.commentLength);

  const std::uint32_t channelCount = walk.word();
  const std::uint32_t channelSize = walk.word();
  layout.alarmSettingsPerChannel = walk.word();
  walk.word();  // alarm setting size: fixed by the channel record
  // Three channel record sizes are accepted: 176, 184 and the full 232 bytes.
  const bool channelSizeAllowed = channelSize == kChannelRecordShort ||
                                  channelSize == kChannelRecordMiddle ||
                                  channelSize == sizeof(QNFileChannelR0102);
  layout.channels = walk.records(channelCount, channelSize, channelSizeAllowed, byMap(kChannelFields));

  std::uint32_t count = walk.word();
  std::uint32_t size = walk.word();
  layout.constants = walk.records(count, size, sizeof(QNFileConstantR0100), byMap(kConstantFields));
  count = walk.word();
  size = walk.word();
  layout.maths = walk.records(count, size, sizeof(QNFileMathR0100), byMap(kMathFields));
  count = walk.word();
  size = walk.word();
  layout.timers = walk.records(count, size, sizeof(QNFileTimerR0100), byMap(kTimerFields));

  count = walk.word();
  size = walk.word();
  layout.channelsPerGroup = walk.word();
  layout.channelEntrySize = walk.word();
  // Groups are accepted only in the one shape swapGroup handles: 2592-byte records of 32 entries
  // of 80 bytes.
  const bool groupShapeKnown = size == sizeof(QnGroup) &&
                               layout.channelsPerGroup == kChannelsPerGroup &&
                               layout.channelEntrySize == sizeof(QNFileDispChR0100);
  layout.groups = walk.records(count, size, groupShapeKnown, swapGroup);

  count = walk.word();
  size = walk.word();
  layout.marks = walk.records(count, size, sizeof(QNFileMarkR0100), byMap(kMarkFields));

  // Only the identifier's offset is kept; its 16 bytes need no conversion.
  layout.referenceIdentifier = walk.at();
  walk.skip(kIdentifierSize);
  count = walk.word();
  // Reference file numbers are always 8 bytes, so no size word is read for them.
  layout.referenceFiles = walk.records(count, sizeof(std::int64_t), true, swapReferenceNumber);

  layout.unitCount = walk.word();
  // Any failure, including a missing unit count, yields nullopt even though a converting walk has
  // already changed earlier fields in place.
  if (!walk.ok()) return std::nullopt;
  return layout;
}

QnHeaderArea decodeHeaderArea(std::span<const std::uint8_t> bytes, const HeaderLayout& layout) {
  // Reading as little-endian is host order here, so the area must already have been walked with
  // BigToHost if it was big-endian.
  const ByteView area(bytes, Endian::Little);
  QnHeaderArea header;
  std::memcpy(&header.fixed, area.bytes(0, sizeof(QnFixedHeader)).data(), sizeof(QnFixedHeader));
  const auto comment = area.bytes(sizeof(QnFixedHeader), layout.commentLength);
  header.comment.assign(comment.begin(), comment.end());

  header.channels.reserve(layout.channels.count);
  for (std::uint32_t i = 0; i < layout.channels.count; ++i) {
    header.channels.push_back(copyChannel(
        area, layout.channels.records + std::size_t{i} * layout.channels.recordSize,
        layout.channels.recordSize));
  }
  header.alarmSettingsPerChannel = layout.alarmSettingsPerChannel;
  header.constants = copyRecords<QNFileConstantR0100>(area, layout.constants);
  header.maths = copyRecords<QNFileMathR0100>(area, layout.maths);
  header.timers = copyRecords<QNFileTimerR0100>(area, layout.timers);
  header.groups = copyRecords<QnGroup>(area, layout.groups);
  header.channelsPerGroup = layout.channelsPerGroup;
  // Marks of kind 0 are empty slots and are dropped, so marks may be shorter than the table.
  for (const auto& mark : copyRecords<QNFileMarkR0100>(area, layout.marks)) {
    if (mark.kind != 0) header.marks.push_back(mark);
  }
  std::memcpy(header.referenceIdentifier, area.bytes(layout.referenceIdentifier, kIdentifierSize).data(),
              kIdentifierSize);
  header.referenceFiles.reserve(layout.referenceFiles.count);
  for (std::uint32_t i = 0; i < layout.referenceFiles.count; ++i) {
    // Each reference file number is read as an i64 at an 8-byte stride from the table start.
    header.referenceFiles.push_back(area.i64(layout.referenceFiles.records + std::size_t{i} * 8));
  }
  header.unitCount = layout.unitCount;
  return header;
}

}  // namespace qm::readers::qn
