/*
 * Parses a big-endian recorder data image and answers queries about it, with all times kept as
 * eighths of a second since 1970. parse resets every piece of state, then checks the lead bytes,
 * start year and version, and picks the layout for that version. It bounds-checks the directory
 * and channel table, reads the directory into block slots, checks the two CRCs, reads the channel
 * records, checks that each channel's value fits a data record, and finally builds the alarm
 * lists. The query methods read the same byte view through the channel table and slots, so parse
 * must succeed before any query. checkHeader repeats the lead checks on a bare 208-byte header and
 * keeps no parser state.
 */
#include "readers/dataimage/data_image_parser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "readers/common/constant_tables.h"
#include "readers/common/crc16.h"
#include "readers/dataimage/data_image_fields.h"

namespace qm::readers::dataimage {
namespace {

constexpr std::uint8_t kLead = 0x75;
constexpr std::uint8_t kKind30 = 0x30, kKind40 = 0x40, kKind70 = 0x70;
constexpr std::uint8_t kModelLumo1000 = 0x20, kModelLumo2000 = 0x21, kModelVel100P = 0x30, kModelVel200P = 0x31;
constexpr std::size_t kYearOffset = 108;
// A start year byte inside this closed range is rejected as kImageBadYear, not as kImageUnknown.
constexpr int kFirstLostYear = 38, kLastLostYear = 79;
constexpr std::uint8_t kDataType32Bit = 6;
constexpr std::uint8_t kDataTypeNoFlags = 4;
constexpr std::uint8_t kDataTypeMask = 0x7F;
constexpr std::uint8_t kScaleLogarithmic = 3;
constexpr std::int32_t kUnitMilliseconds = 3;
constexpr std::int64_t kEighthsPerSecond = 8;
constexpr std::int64_t kMillisecondsPerEighth = 125;
constexpr std::size_t kCrcSize = 2;
constexpr std::size_t kEntryTypeOffset = 0;
constexpr std::size_t kChannelNameWidth = 6;

bool lumoModel(std::uint8_t model) { return model == kModelLumo1000 || model == kModelLumo2000; }
bool knownModel(std::uint8_t model) {
  return lumoModel(model) || model == kModelVel100P || model == kModelVel200P;
}

// The model chooses the high bytes, and the file kind adds 1 for kind 0 or 2 for kind 1; any other
// kind adds nothing. For example, model 0x21 with kind 1 gives 0x06010002. An unknown model yields
// 0 whatever the kind.
std::int32_t typeWordOf(std::uint8_t model, std::uint8_t fileKind) {
  std::int32_t word = 0;
  switch (model) {
    case kModelLumo1000: word = 0x05010000; break;
    case kModelLumo2000: word = 0x06010000; break;
    case kModelVel100P: word = 0x07010000; break;
    case kModelVel200P: word = 0x08010000; break;
    default: return 0;
  }
  if (fileKind == 0) word |= 1;
  if (fileKind == 1) word |= 2;
  return word;
}

const char* modelText(std::uint8_t model) {
  switch (model) {
    case kModelLumo1000: return "Lumo1000";
    case kModelLumo2000: return "Lumo2000";
    case kModelVel100P: return "Vel100P";
    case kModelVel200P: return "Vel200P";
    default: return "Unknown";
  }
}

// The checks every parse starts with, in the recorders' order: lead and
// model, start year, version. Needs the 208 header bytes.
int checkLead(const DataImageVariant& variant, const ByteView& h) {
  // Kind 0x70 passes only for a variant that opts in. Any failure of the lead byte, the kind, the
  // two letters or the model collapses into kImageUnknown.
  const std::uint8_t kind = h.u8(1);
  const bool kindKnown = kind == kKind30 || kind == kKind40 || (kind == kKind70 && variant.acceptsKind70);
  if (h.u8(0) != kLead || !kindKnown || h.u8(2) != 'K' || h.u8(3) != 'R' || !knownModel(h.u8(5))) {
    return kImageUnknown;
  }
  const int year = h.u8(kYearOffset);
  // The year is tested before the version is read, so a file with both a lost year and an unknown
  // version returns kImageBadYear.
  if (year >= kFirstLostYear && year <= kLastLostYear) return kImageBadYear;
  const std::uint16_t version = h.u16(8);
  if (version < 16 || version > variant.lastVersion) return kImageUnknown;
  return kImageOk;
}

// The interval is a signed 16-bit count at 106, in the unit named by byte 105. In milliseconds it
// is truncated to whole eighths at 125 ms each, so 300 gives 2. Any other unit is multiplied by 8,
// so 5 gives 40.
std::int64_t intervalEighths(const ByteView& h) {
  const std::int64_t value = h.i16(106);
  return h.u8(105) == kUnitMilliseconds ? value / kMillisecondsPerEighth : value * kEighthsPerSecond;
}

// Eighths since 1970 of the first kept record.
std::int64_t firstRecordOf(const DataImageVariant& variant, const ByteView& h) {
  // The stamp at 108 plus its eighths byte at 114 marks the start, and stepping back u32(100)
  // intervals gives the first kept record. For example, 1000 s and 4 eighths, with 3 samples
  // before at 40 eighths each, gives 8004 - 120 = 7884. The seconds are read as signed before
  // widening, so stamps at or above 2^31 come out negative.
  const ImageTime start = stampTimeOf(h, 108, *variant.profile);
  const std::int64_t startEighths =
      static_cast<std::int64_t>(static_cast<std::int32_t>(start.seconds)) * kEighthsPerSecond + h.u8(114);
  return startEighths - static_cast<std::int64_t>(h.u32(100)) * intervalEighths(h);
}

// Rounds the seconds toward minus infinity so that the eighths always stay between 0 and 7. Input
// -1 gives seconds -1 (stored as 4294967295) and eighths 7, where plain division would give 0 and
// -1.
ImageTime fromEighths(std::int64_t eighths) {
  const std::int64_t seconds = eighths >= 0 ? eighths / 8 : -((-eighths + 7) / 8);
  return {static_cast<std::uint32_t>(seconds), static_cast<std::int32_t>(eighths - seconds * 8)};
}

// The outputs getCnctInfo shares with the header-only check.
void connectOutputs(const ByteView& h, std::int64_t firstRecord, std::int64_t interval, ConnectInfo& out) {
  const std::int64_t kept = h.u32(92);
  const std::uint32_t total = h.u32(68);
  out.serial = h.text(12, 16);
  out.count60Marker = total == kept ? 0 : h.u32(60) + 1;
  out.count64 = h.u32(64);
  out.first = fromEighths(firstRecord);
  // The last time is the first time plus kept-1 intervals. With no records kept, it falls back to
  // the first time instead of one interval before it.
  out.last = fromEighths(firstRecord + (kept > 0 ? kept - 1 : 0) * interval);
  out.typeWord = typeWordOf(h.u8(5), h.u8(6));
  out.byte72 = h.u8(72);
  // A Vel-model file of version 16 that counted samples but keeps no records reports start reason
  // 2 instead of byte 74.
  const bool velWithoutRecords = !lumoModel(h.u8(5)) && kept == 0 && total != 0;
  out.startReason = velWithoutRecords && h.u16(8) == 16 ? 2 : h.u8(74);
  out.stopReason = h.u8(73);
  // Version-16 headers are treated as having no word at 192, so the output is 0 there.
  out.word192 = h.u16(8) == 16 ? 0 : h.u32(192);
  out.word10 = h.u16(10);
}

}  // namespace

// Index 0 is the first kept record, and each index adds one interval; index 3 at 40 eighths lies
// 120 eighths, or 15 s, later.
ImageTime CDataImageParser::timeOf(std::int64_t index) const { return fromEighths(firstRecord_ + index * interval_); }

// Needs only the fixed 208 bytes, not the directory or the body, and fills out only on success. It
// checks the file kind before the channel and record counts, whereas parse checks it after them.
int CDataImageParser::checkHeader(const DataImageVariant& variant, std::span<const std::uint8_t> header,
                                  ConnectInfo& out) {
  const ByteView h(header, Endian::Big);
  if (!h.has(0, kHeaderSize)) return kImageUnknown;
  if (const int status = checkLead(variant, h); status != kImageOk) return status;
  const std::uint8_t fileKind = h.u8(6);
  if (fileKind != 0 && fileKind != 1) return kImageUnknown;
  if (h.i16(82) <= 0) return kImageNoChannel;
  if (lumoModel(h.u8(5)) && h.u32(92) == 0) return kImageNoRecord;
  connectOutputs(h, firstRecordOf(variant, h), intervalEighths(h), out);
  return kImageOk;
}

// Every member is reset first, so an early return leaves empty slots, channels and alarm lists
// rather than those of an earlier image.
int CDataImageParser::parse(std::span<const std::uint8_t> image) {
  slots_.fill(BlockSlot{});
  channels_.clear();
  lookup_.fill(-1);
  measured_ = math_ = control_ = external_ = 0;
  crcStatus_ = kCrcNotChecked;
  alarmLists_.clear();
  listsKept_ = false;
  layout_ = nullptr;
  image_ = ByteView(image, Endian::Big);

  const ByteView& h = image_;
  if (!h.has(0, kHeaderSize)) return kImageUnknown;
  if (const int status = checkLead(*variant_, h); status != kImageOk) return status;
  // checkLead has already limited the version to the range from 16 to the variant's last version,
  // and layoutOf must cover that whole range because layout_ is dereferenced below.
  layout_ = layoutOf(h.u16(8));
  if (h.i16(82) <= 0) return kImageNoChannel;
  kept_ = h.u32(92);
  if (lumoModel(h.u8(5)) && kept_ == 0) return kImageNoRecord;
  fileKind_ = h.u8(6);
  if (fileKind_ != 0 && fileKind_ != 1) return kImageUnknown;
  kind_ = h.u8(1);
  model_ = h.u8(5);
  total_ = h.u32(68);
  oldest_ = h.u32(96);
  recordSize_ = h.i16(84);
  // In the layouts shown, versions 17 and 18 take the 32-bit word at 188, and version 16 takes the
  // 16-bit word at 80.
  dataArea_ = layout_->dataAreaIsLong ? h.u32(188) : h.u16(80);
  interval_ = intervalEighths(h);
  firstRecord_ = firstRecordOf(*variant_, h);
  // Only 208 bytes were checked above, but version 18's header is 220 bytes, and the directory
  // count sits near its end.
  if (!h.has(0, layout_->headerSize)) return kImageUnknown;
  const std::uint64_t entries = h.u16(layout_->directoryCountOffset);
  // For example, version 17 with 5 entries gives 208 + 5 * 16 = 288.
  directoryEnd_ = layout_->headerSize + entries * layout_->entrySize;
  const std::uint64_t channelCount = static_cast<std::uint64_t>(h.i16(82));
  // After the directory come a 2-byte word and the 2-byte header CRC, so the table of 64-byte
  // channel records and its own CRC start at directoryEnd_ + 4. Both spans must exist before
  // anything in them is read.
  if (!h.has(directoryEnd_, 2 + kCrcSize) ||
      !h.has(directoryEnd_ + 4, channelCount * kChannelRecordSize + kCrcSize)) {
    return kImageUnknown;
  }
  // readChannels must come before checkRecords, which walks channels_. A CRC mismatch only sets
  // crcStatus_ and never stops the parse.
  readDirectory();
  checkCrc();
  readChannels();
  if (const int status = checkRecords(); status != kImageOk) return status;
  buildAlarmLists();
  return kImageOk;
}

// The ring and its records as the data queries address them; the data
// area itself may be cut short, each read checks its slot.
int CDataImageParser::checkRecords() const {
  // With no kept records nothing is ever read from the data area, so the record geometry is not
  // checked at all.
  if (kept_ == 0) return kImageOk;
  // oldest_ is the ring slot holding the first kept record, so it must lie below kept_.
  if (recordSize_ <= 0 || oldest_ >= kept_) return kImageUnknown;
  for (const Channel& c : channels_) {
    // A 32-bit channel takes 4 bytes and any other takes 2, and file kind 1 doubles that. For
    // example, a 16-bit value at offset 10 of a 12-byte record fits in kind 0 but not in kind 1.
    const std::int64_t width = (c.dataType == kDataType32Bit ? 4 : 2) * (fileKind_ == 1 ? 2 : 1);
    if (c.valueOffset + width > recordSize_) return kImageUnknown;
  }
  return kImageOk;
}

// Each entry's type byte picks a slot, and each odd type shares the slot of the even type below
// it. A later entry for the same slot overwrites an earlier one. Short entries hold a 16-bit
// offset, a signed count clamped at 0 and a 16-bit size; long entries hold 32-bit words from byte
// 4.
void CDataImageParser::readDirectory() {
  const ByteView& h = image_;
  const bool longEntries = layout_->entrySize == 16;
  for (std::uint64_t e = layout_->headerSize; e < directoryEnd_; e += layout_->entrySize) {
    const int type = h.u8(e + kEntryTypeOffset);
    BlockSlot slot{type, 0, 0, 0};
    if (longEntries) {
      slot.offset = h.u32(e + 4);
      slot.count = h.u32(e + 8);
      slot.size = h.u32(e + 12);
    } else {
      slot.offset = h.u16(e + 2);
      slot.count = std::max<std::int64_t>(h.i16(e + 4), 0);
      slot.size = h.u16(e + 6);
    }
    std::size_t kind = kSlots;
    switch (type) {
      case 0x00: case 0x01: kind = kAlarms; break;
      case 0x10: case 0x11: kind = kMessages; break;
      case 0x20: case 0x21: kind = kBatch; break;
      case 0x40: case 0x41: kind = kGroups; break;
      // Events, control modes and loops are taken from short entries only. In a long directory
      // these types fall to kSlots and their slots stay empty.
      case 0x30: kind = longEntries ? kSlots : kEvents; break;
      case 0x31: kind = longEntries ? kSlots : kControlModes; break;
      case 0x50: kind = longEntries ? kSlots : kLoops; break;
      default: break;
    }
    if (kind != kSlots) slots_[kind] = slot;
  }
}

// The header CRC covers bytes 0 to directoryEnd_ + 2 and is stored little-endian right after them.
// The body CRC covers from directoryEnd_ + 4 to two bytes before the image end, and is stored in
// those last two bytes. The body is tested only when the header matches, so either failure gives
// kCrcMismatch.
void CDataImageParser::checkCrc() {
  const std::size_t d = directoryEnd_;
  const std::uint8_t* bytes = image_.data();
  const bool headerMatches = crc16Update(kCrc16Start, d + 2, bytes) == image_.u16le(d + 2);
  const std::size_t bodyEnd = image_.size() - kCrcSize;
  const bool bodyMatches = headerMatches && bodyEnd >= d + 4 &&
                           crc16Update(kCrc16Start, bodyEnd - (d + 4), bytes + d + 4) == image_.u16le(bodyEnd);
  crcStatus_ = bodyMatches ? kCrcMatch : kCrcMismatch;
}

// Each 64-byte record yields its own offset, the value offset at byte 14, and the data type at
// byte 16 with its top bit masked off.
void CDataImageParser::readChannels() {
  const std::int32_t count = image_.i16(82);
  channels_.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t at = static_cast<std::uint32_t>(directoryEnd_ + 4 + kChannelRecordSize * i);
    channels_.push_back({at, image_.u16(at + 14), static_cast<std::uint8_t>(image_.u8(at + 16) & kDataTypeMask)});
    const std::int16_t number = image_.i16(at + 12);
    // A duplicate number leaves the later channel in lookup_.
    if (number >= 0 && number <= 255) lookup_[static_cast<std::size_t>(number)] = i;
    // Numbers outside the four ranges count in none of the totals, so number 45 counts as math
    // while number 80 counts nowhere.
    if (number >= 0 && number <= 29) ++measured_;
    else if (number >= 30 && number <= 59) ++math_;
    else if (number >= 100 && number <= 117) ++control_;
    else if (number >= 200 && number <= 247) ++external_;
  }
}

std::int32_t CDataImageParser::channelIndexOf(std::int32_t number) const {
  if (number < 0 || number > 255) return -1;
  return lookup_[static_cast<std::size_t>(number)];
}

// Converts a 1-based number counted over all samples into an index among the kept ones. With 500
// total and 200 kept, sample 301 gives 0 and sample 500 gives 199. Sample 0 gives -1, and samples
// that were not kept give negative indices.
std::int32_t CDataImageParser::dataIndex(std::uint32_t sampleNumber) const {
  if (sampleNumber == 0) return -1;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(sampleNumber) - (total_ - kept_) - 1);
}

ImageTime CDataImageParser::stampTime(const ByteView& record, std::size_t offset) const {
  return stampTimeOf(record, offset, *variant_->profile);
}

std::string CDataImageParser::text(const ByteView& record, std::size_t offset, std::size_t width) const {
  return recorderTextOf(record, offset, width, *variant_->profile);
}

// The decimals byte at 19 of the channel record picks the factor, and the caller must pass a valid
// channel index.
double CDataImageParser::decimalFactor(std::int32_t channel) const {
  return scaleFactor(image_.u8(channels_[static_cast<std::size_t>(channel)].offset + 19));
}

// An out-of-range channel gives width 0, and any data type other than the 32-bit one counts as 2
// bytes.
int CDataImageParser::valueWidth(std::int32_t channel) const {
  if (channel < 0 || channel >= channelCount()) return 0;
  return channels_[static_cast<std::size_t>(channel)].dataType == kDataType32Bit ? 4 : 2;
}

int CDataImageParser::getCnctInfo(ConnectInfo& out) const {
  connectOutputs(image_, firstRecord_, interval_, out);
  return kImageOk;
}

int CDataImageParser::getBasicInfo(BasicInfo& out) const {
  const ByteView& h = image_;
  ConnectInfo connect;
  connectOutputs(h, firstRecord_, interval_, connect);
  out.serial = connect.serial;
  out.headerText = text(h, 118, 64);
  out.measuredChannels = measured_;
  out.mathChannels = math_;
  out.recordsKept = static_cast<std::int32_t>(kept_);
  out.count60 = h.u32(60);
  out.count64 = h.u32(64);
  out.totalSamples = h.u32(68);
  out.word10 = h.u16(10);
  out.fileMessage = text(h, 28, 32);
  out.byte72 = h.u8(72);
  out.startReason = connect.startReason;
  out.stopReason = h.u8(73);
  // Tags count as used when byte 184 is zero, the same test getChDataInfo uses before it reads a
  // channel's tag.
  out.tagsUsed = h.u8(184) == 0 ? 1 : 0;
  // For example, an interval of 42 eighths splits into 5 seconds and 2 eighths.
  out.intervalSeconds = static_cast<std::uint32_t>(interval_ / 8);
  out.intervalEighths = static_cast<std::int32_t>(interval_ % 8);
  out.samplesBefore = static_cast<std::int32_t>(h.u32(100));
  out.start = stampTime(h, 108);
  // The alarm and message counts are forced to 0 only for a version-16 Vel file that keeps no
  // records.
  const bool countsShown = lumoModel(model_) || kept_ > 0 || layout_->version != 16;
  out.alarmCount = countsShown ? static_cast<std::int32_t>(slots_[kAlarms].count) : 0;
  out.messageCount = countsShown ? static_cast<std::int32_t>(slots_[kMessages].count) : 0;
  ByteView batch;
  bool layoutB = false;
  out.batchExists = batchRecord(batch, layoutB) ? 1 : 0;
  // The flag's byte sits at 42 or 35, depending on which record form batchRecord reports.
  out.batchTextsPresent = out.batchExists ? batch.u8(layoutB ? 42 : 35) : 0;
  out.eventCount = static_cast<std::int32_t>(slots_[kEvents].count);
  out.controlModeCount = static_cast<std::int32_t>(slots_[kControlModes].count);
  out.groupCount = groupCount();
  out.loopCount = static_cast<std::int32_t>(slots_[kLoops].count);
  out.byte185 = h.u8(185);
  out.periodSeconds = h.u8(186) * periodUnitSeconds(h.u8(187));
  out.model = modelText(model_);
  out.crcStatus = crcStatus_;
  out.controlChannels = control_;
  out.externalChannels = external_;
  return kImageOk;
}

int CDataImageParser::getChDataInfo(std::int32_t channel, ChannelInfo& out) const {
  if (channel < 0 || channel >= channelCount()) return kImageNoChannel;
  const Channel& c = channels_[static_cast<std::size_t>(channel)];
  const ByteView& r = image_;
  const std::uint32_t at = c.offset;
  // Only data type 4 clears both flags.
  const std::int32_t flag = c.dataType == kDataTypeNoFlags ? 0 : 1;
  out.flag1 = out.flag2 = flag;
  char name[16];  // room for any 16-bit number
  // Channel numbers are shown 1-based, so number 0 becomes CH001.
  std::snprintf(name, sizeof name, "CH%03d", r.i16(at + 12) + 1);
  // Cut to the published field: only a damaged channel number needs more.
  out.name = std::string(name).substr(0, kChannelNameWidth);
  out.tag = image_.u8(184) != 0 ? std::string() : text(r, at + 26, 16);
  out.unit = text(r, at + 20, 6);
  out.decimals = r.u8(at + 19);
  const bool logarithmic = r.u8(at + 18) == kScaleLogarithmic;
  // A logarithmic scale keeps its raw limits and reports the exponents at 52 and 54. A linear
  // scale multiplies the raw 32-bit limits by the decimals factor.
  const double factor = logarithmic ? 1.0 : scaleFactor(r.u8(at + 19));
  out.minimum = r.i32(at) * factor;
  out.maximum = r.i32(at + 4) * factor;
  out.colour = colourValue(r.u8(at + 42));
  out.logScale = logarithmic ? 1 : 0;
  out.scaleType = r.u8(at + 18);
  out.exponentLow = logarithmic ? r.i16(at + 52) : 0;
  out.exponentHigh = logarithmic ? r.i16(at + 54) : 0;
  out.byte45 = r.u8(at + 45);
  return kImageOk;
}

int CDataImageParser::getLostCounts(LostCounts& out) const {
  out.counts = {};
  // The counts stay zero unless the variant hands out Teal outputs and the layout has lost counts,
  // which among the layouts shown means version 18 only.
  if (variant_->tealOutputs && layout_->hasLostCounts) out.counts = {image_.u32(196), image_.u32(200), image_.u32(204)};
  return kImageOk;
}

// When displayFile() holds, each channel owns two adjacent columns, so column 5 is channel 2's
// second value. Otherwise the column is the channel itself.
bool CDataImageParser::columnChannel(std::int32_t column, std::int32_t& channel, bool& second) const {
  if (column < 0) return false;
  channel = displayFile() ? column / 2 : column;
  second = displayFile() && column % 2 == 1;
  return channel < channelCount();
}

// Clips a request to the records left after first. With 100 kept, first 95 and count 10 give 5. A
// bad channel, a bad start or a count of 0 or less gives 0.
std::int32_t CDataImageParser::runLength(std::int32_t channel, std::int32_t first, std::int32_t count) const {
  if (channel < 0 || channel >= channelCount() || first < 0 || first >= kept_ || count <= 0) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(count, kept_ - first));
}

// values must hold run values of valueWidth bytes each, written in host byte order after the
// big-endian read. The ring starts at oldest_, so logical record first sits at slot first +
// oldest_, wrapped by kept_: with kept 100, oldest 90 and first 15, that is slot 5.
std::int32_t CDataImageParser::getData(std::int32_t column, std::int32_t first, std::int32_t count, ImageTime* time,
                                       void* values) const {
  std::int32_t channel = 0;
  bool second = false;
  if (!columnChannel(column, channel, second)) return 0;
  const std::int32_t run = runLength(channel, first, count);
  if (run == 0) return 0;
  if (time) *time = timeOf(first);
  const Channel& c = channels_[static_cast<std::size_t>(channel)];
  const int width = valueWidth(channel);
  // A channel's second value lies immediately after its first.
  const std::uint64_t valueAt = c.valueOffset + (second ? width : 0);
  std::int64_t slot = first + oldest_;
  if (slot >= kept_) slot -= kept_;
  for (std::int32_t j = 0; j < run; ++j) {
    const std::uint64_t at = dataArea_ + static_cast<std::uint64_t>(slot) * static_cast<std::uint64_t>(recordSize_) + valueAt;
    // A data area that is cut short ends the copy early, and the return value is the number of
    // values already written.
    if (!image_.has(at, static_cast<std::size_t>(width))) return j;
    if (width == 4) {
      const std::int32_t v = image_.i32(at);
      std::memcpy(static_cast<std::uint8_t*>(values) + 4 * j, &v, 4);
    } else {
      const std::int16_t v = image_.i16(at);
      std::memcpy(static_cast<std::uint8_t*>(values) + 2 * j, &v, 2);
    }
    if (++slot == kept_) slot = 0;
  }
  return run;
}

// Fills the same run with a fixed pattern of the channel's width instead of reading the image, and
// does so only for Teal-output variants. The time is still the real time of the first record.
std::int32_t CDataImageParser::getPlaceholders(std::int32_t column, std::int32_t first, std::int32_t count,
                                               ImageTime* time, void* values) const {
  std::int32_t channel = 0;
  bool second = false;
  if (!variant_->tealOutputs || !columnChannel(column, channel, second)) return 0;
  const std::int32_t run = runLength(channel, first, count);
  if (run == 0) return 0;
  if (time) *time = timeOf(first);
  for (std::int32_t j = 0; j < run; ++j) {
    if (valueWidth(channel) == 4) {
      const std::uint32_t v = 0x80058005u;
      std::memcpy(static_cast<std::uint8_t*>(values) + 4 * j, &v, 4);
    } else {
      const std::uint16_t v = 0x8005u;
      std::memcpy(static_cast<std::uint8_t*>(values) + 2 * j, &v, 2);
    }
  }
  return run;
}

// Needs no channel, and computes every time from the first record and the interval rather than
// reading it. Both arrays must hold min(count, kept_ - first) entries.
std::int32_t CDataImageParser::getTimes(std::int32_t first, std::int32_t count, std::uint32_t* seconds,
                                        std::int32_t* eighths) const {
  if (first < 0 || first >= kept_ || count <= 0) return 0;
  const std::int32_t run = static_cast<std::int32_t>(std::min<std::int64_t>(count, kept_ - first));
  for (std::int32_t j = 0; j < run; ++j) {
    const ImageTime t = timeOf(static_cast<std::int64_t>(first) + j);
    seconds[j] = t.seconds;
    eighths[j] = t.eighths;
  }
  return run;
}

}  // namespace qm::readers::dataimage
