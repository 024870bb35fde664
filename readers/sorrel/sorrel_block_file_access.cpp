/*
 * Reads a block-layout Sorrel file into typed block objects, answers the reader's queries from
 * them, and can rewrite the file after a few edits. readFile checks the fixed header, then walks
 * the blocks until the end marker or kMaxBlocks. Each block goes to the object of its kind,
 * created once in objects_ and pointed at from present_, and its type is kept in blockOrder_.
 * Queries go through need(), which refuses without a file or without the block. Edits need
 * OpenForEdit, which locks the file. CommitEdit writes only when some block is dirty, rebuilds
 * header, blocks and end marker in read order, and replaces the file on disk.
 */
#include "readers/sorrel/sorrel_block_file_access.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>

#include "readers/common/byte_order.h"
#include "readers/common/cipher.h"
#include "readers/common/crc16.h"
#include "readers/common/recorder_text.h"
#include "readers/sorrel/sorrel_data_block.h"
#include "readers/sorrel/sorrel_outputs.h"
#include "readers/sorrel/sorrel_record_outputs.h"
#include "readers/sorrel/sorrel_sections.h"

namespace qm::readers::sorrel {
namespace {

// The file must start with these four bytes followed by a zero byte.
constexpr char kTag[] = "KREC";
constexpr std::uint32_t kEndMarkerType = 0x2FFFFFF;
constexpr std::uint32_t kEndMarkerVersion = 0x1000000;
constexpr std::uint32_t kHeaderVersionLimit = 0x1000000;
// Offsets of the header's kind, version, header size, cipher key, time form and checksum words.
constexpr std::size_t kKindAt = 8, kVersionAt = 12, kHeaderSizeAt = 20, kKeyAt = 24, kTimeFormAt = 28,
                      kHeaderCrcAt = 38;
// Name prefix of the temporary file that replaceFile writes before it replaces the target.
constexpr char kTemporaryPrefix[] = "~";

// The reader's statuses under the names of what they mean here.
constexpr std::int32_t kIndexRange = SORREL_STATUS_NO_FILE, kNotReadable = SORREL_STATUS_NOT_SUPPORTED,
                       kAbsent = SORREL_STATUS_NOT_FOUND, kFileLayerFailure = SORREL_STATUS_FILE_EXCEPTION,
                       kHoldsFile = SORREL_STATUS_ALREADY_OPEN, kCannotOpen = SORREL_STATUS_CANNOT_OPEN,
                       kNoFileHeld = SORREL_STATUS_NOT_HELD, kLoginIndex = SORREL_STATUS_LOGIN_USER_INDEX,
                       kLogIndex = SORREL_STATUS_LOG_INDEX, kSignatureIndex = SORREL_STATUS_SIGNATURE_INDEX,
                       kSigned = SORREL_STATUS_ALREADY_SIGNED, kBlock6Index = SORREL_STATUS_BLOCK6_INDEX;

// Mask for the low 24 bits of the class and kind words.
constexpr std::uint32_t kLow24 = 0xFFFFFF;
// Offset of the common-record field handed out as the fourth value.
constexpr std::size_t kCommonField64 = 64;

// A data block getter's result as a reader status.
std::int32_t statusOf(int result) {
  // Example: a getter result of 3 (empty) becomes 11, and 8 or any other unknown result becomes 1.
  switch (result) {
    case kBlockOk: return 0;
    case 1: return kNotReadable;
    case 2: return kAbsent;
    case kBlockEmpty: return kNoFileHeld;
    default: return kIndexRange;
  }
}

// Block results of a getter: 8 becomes the slot's own index status.
std::int32_t mapIndex(std::int32_t result, std::int32_t indexStatus) {
  // Every other result passes unchanged.
  return result == kBlockIndex ? indexStatus : result;
}

Endian endianOf(bool big) { return big ? Endian::Big : Endian::Little; }

// Draws until the word is nonzero, because a key word of 0 means plain, unenciphered blocks when
// reading and writing.
std::uint32_t newKeyWord() {
  std::random_device random;
  std::uint32_t key = 0;
  while (key == 0) key = random();
  return key;
}

}  // namespace

std::optional<CSorrelBlockFileAccess::Kind> CSorrelBlockFileAccess::kindOf(std::uint32_t type) {
  // Types 0x2000001 to 0x2000007 map to kinds 0 to 6 in order; for example, 0x2000004 gives kind
  // 3.
  if (type >= 0x2000001 && type <= 0x2000007) return static_cast<Kind>(type - 0x2000001);
  if (type == 0x2000008) return kDataKind;
  if (type == 0x2000011) return kBlock11Kind;
  return std::nullopt;
}

CSorrelBlock& CSorrelBlockFileAccess::objectOf(Kind kind) {
  // Objects are made on first use and kept across files; readFile clears and reuses them.
  std::unique_ptr<CSorrelBlock>& object = objects_[kind];
  if (!object) {
    switch (kind) {
      case kProcessKind: object = std::make_unique<CSorrelProcessTypeBlock>(); break;
      case kLoginKind: object = std::make_unique<CSorrelLoginUserBlock>(); break;
      case kBlock3Kind: object = std::make_unique<CSorrelBlock3>(); break;
      case kLogKind: object = std::make_unique<CSorrelOpeLogBlock>(); break;
      case kSignatureKind: object = std::make_unique<CSorrelSignatureBlock>(); break;
      case kBlock6Kind: object = std::make_unique<CSorrelBlock6>(); break;
      case kBlock11Kind: object = std::make_unique<CSorrelBlock11>(); break;
      // The only kind not named above is the data kind, which gets the data block.
      default: object = std::make_unique<CSorrelDataBlock>(); break;
    }
  }
  return *object;
}

template <typename Block>
std::int32_t CSorrelBlockFileAccess::need(Kind kind, Block*& block) const {
  // The state is tested first, so with no file every query answers 11 before any block is looked
  // at.
  if (state_ == kNoFile) return kNoFileHeld;
  block = present<Block>(kind);
  return block ? 0 : kAbsent;
}

std::uint32_t CSorrelBlockFileAccess::headerWord(std::size_t offset) const {
  // Header words are read in the header's own byte order.
  return ByteView(header_, endianOf(headerBigEndian())).u32(offset);
}

std::int32_t CSorrelBlockFileAccess::OpenReadFile(const char* path) {
  // A reader that already holds a file refuses a second open.
  if (state_ != kNoFile) return kHoldsFile;
  if (!path) return kCannotOpen;
  const auto file = FileSource::open(path);
  if (!file) return kCannotOpen;
  // OpenForEdit and writeFile compare the identity kept here with the file on disk.
  const auto identity = fileio::identityOf(std::filesystem::path(path));
  const std::int32_t status = readFile(*file);
  // On failure, path_ and identity_ are left unchanged and the state stays kNoFile.
  if (status != 0) return status;
  path_ = path;
  identity_ = identity.value_or(fileio::FileIdentity{});
  state_ = kRead;
  return 0;
}

// A source opened without a path can be read but not edited, because OpenForEdit needs path_.
std::int32_t CSorrelBlockFileAccess::openSource(const ByteSource& source) {
  if (state_ != kNoFile) return kHoldsFile;
  const std::int32_t status = readFile(source);
  if (status == 0) state_ = kRead;
  return status;
}

std::int32_t CSorrelBlockFileAccess::readFile(const ByteSource& file) {
  // Per-file state is reset before anything is read, so blocks of an earlier file do not count.
  present_.fill(nullptr);
  blockCount_ = 0;
  kindTwice_ = false;
  endMarkerRead_ = false;
  // A file shorter than the header is not this format and answers 2.
  if (file.size() < kFileHeaderSize) return kNotReadable;
  if (!file.read(0, header_)) return kFileLayerFailure;
  const std::uint32_t kind = headerWord(kKindAt);
  // The header is accepted only if all of these hold: the tag, the zero byte, the top bits 0x3 and
  // low 24 bits 2 of the kind word, an accepted version, and a header-size word equal to the
  // header size.
  if (std::memcmp(header_.data(), kTag, 4) != 0 || header_[4] != 0 || (kind & 0x3000000u) != 0x3000000u ||
      (kind & 0xFFFFFFu) != 2 || !versionAccepted(headerWord(kVersionAt), kHeaderVersionLimit) ||
      headerWord(kHeaderSizeAt) != kFileHeaderSize) {
    return kNotReadable;
  }
  // The header checksum covers the first 38 bytes and is stored little-endian whatever the
  // header's order.
  headerCrcError_ = crc16Update(kCrc16Start, kHeaderCrcAt, header_.data()) == ByteView(header_).u16le(kHeaderCrcAt)
                        ? 0
                        : 1;
  const std::uint32_t key = headerWord(kKeyAt);
  const auto timeForm = static_cast<std::int32_t>(headerWord(kTimeFormAt));
  // Blocks follow the header back to back, and each block's size word moves the position on.
  std::uint64_t at = kFileHeaderSize;
  bool mismatch = headerCrcError_ == 1;
  while (blockCount_ < kMaxBlocks) {
    std::array<std::uint8_t, kBlockHeadSize> head{};
    // At least a full block head must remain, otherwise the file is not readable.
    if (at > file.size() || file.size() - at < kBlockHeadSize) return kNotReadable;
    if (!file.read(at, head)) return kFileLayerFailure;
    // Only the 16-byte head is deciphered here, to learn the size and type; block.read deciphers
    // the whole block again from the file.
    if (key != 0) applyCipher(key, 0, head);
    const ByteView h(head, endianOf(headerBigEndian()));
    const std::uint32_t size = h.u32(0), type = h.u32(4);
    if (type == kEndMarkerType) {
      // The end marker must be exactly one head long with an accepted version. It is kept
      // deciphered, so writeFile can write it out again.
      if (size != kBlockHeadSize || !versionAccepted(h.u32(8), kEndMarkerVersion)) return kNotReadable;
      endMarker_ = head;
      endMarkerRead_ = true;
      break;
    }
    const auto blockKind = kindOf(type);
    if (!blockKind) return kNotReadable;
    CSorrelBlock& block = objectOf(*blockKind);
    // A repeated kind reuses the same object, so the earlier block's contents are lost; kindTwice_
    // later stops a commit.
    if (present_[*blockKind]) kindTwice_ = true;  // the later block counts
    present_[*blockKind] = &block;
    block.clear();
    // Every block takes its byte order from the file header.
    block.setByteOrder(headerBigEndian() ? 1 : 0);
    block.setTimeForm(timeForm);
    // Any refused block, a short read included, makes the whole file unreadable, so it answers 2.
    if (block.read(file, at, size, key) != 0) return kNotReadable;
    block.setDirty(false);
    mismatch = mismatch || block.crcError() == 1;
    // The type is kept so that writeFile emits the blocks in the order they were read.
    blockOrder_[blockCount_++] = type;
    at += size;
  }
  // 1 when the header or any block failed its checksum; this is the crcFlag of GetCommonInfo.
  crcStatus_ = mismatch ? 1 : 0;
  return 0;
}

// Data slots, answered from the data block.

std::int32_t CSorrelBlockFileAccess::GetCnctInfo(const CnctInfo& out) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  const ByteView c = data->common().view();
  const ByteView s = data->sampleInfo().view();
  const std::uint16_t form = data->order().timeForm;
  // The device code combines the model's bits with the header's class at bit 16 and the common
  // file kind. Example: class 2 and kind 1 give model bits | 0x40000 | 1.
  std::uint32_t device = modelDeviceBits(c.u32(common::kModel));
  const std::uint32_t fileClass = headerWord(kKindAt) & kLow24;
  if (fileClass == 1) device |= 0x01u << 16;
  if (fileClass == 2) device |= 0x04u << 16;
  const std::uint32_t kind = c.u32(common::kFileKind) & kLow24;
  if (kind == 1 || kind == 2) device |= kind;
  // Start and end times are read from the sample section in the data block's own time form.
  const TimePair start = storedAt(s, sample::kFirstTime, form), end = storedAt(s, sample::kLastTime, form);
  putField(out.serial, fieldOf(c, common::kSerial, common::kSerialWidth), SORREL_SERIAL_SIZE);
  // 64-bit sample numbers go out as two words, low word first.
  putWords(out.firstSample, s.u64(sample::kFirstSample));
  putWords(out.lastSample, s.u64(sample::kLastSample));
  put(out.startSeconds, start.seconds);
  put(out.startMs, start.ms);
  put(out.endSeconds, end.seconds);
  put(out.endMs, end.ms);
  put(out.deviceCode, device);
  put(out.word60, c.i32(common::kWord60));
  put(out.startCondition, c.i16(common::kStartCondition));
  put(out.dividingCondition, c.i16(common::kDividingCondition));
  if (out.words24) {
    // The four consecutive words of the common record from kTime24 go out as they are.
    for (std::size_t w = 0; w < 4; ++w) out.words24[w] = c.i32(common::kTime24 + 4 * w);
  }
  put(out.word40, c.i32(common::kWord40));
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetCommonInfo(const CommonInfo& out) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  const ByteView c = data->common().view();
  putTerminated(out.model, modelText(c.u32(common::kModel)), SORREL_MODEL_SIZE);
  put(out.word40, c.i32(common::kWord40));
  put(out.field54, c.i16(common::kField54));
  put(out.word56, c.i32(common::kWord56));
  // This value comes from the common field at 64.
  put(out.fourth, c.i16(kCommonField64));
  put(out.field66, c.i16(common::kField66));
  put(out.field68, c.i16(common::kStartCondition));
  put(out.field70, c.i16(common::kDividingCondition));
  putField(out.fileMessage, fieldOf(c, common::kFileMessage, common::kFileMessageWidth), SORREL_FILE_MESSAGE_SIZE);
  put(out.field188, c.i16(common::kField188));
  put(out.crcFlag, crcStatus_);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetChannelNumInfo(std::int32_t* total, std::int32_t* measured, std::int32_t* math,
                                                       std::int32_t* external) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  const Table& channels = data->channels();
  std::int32_t counts[3] = {};
  for (std::uint32_t i = 0; i < channels.count; ++i) {
    // channelKindOf classifies each channel by its number. A channel of negative kind counts only
    // in the total.
    const std::int32_t kind = channelKindOf(channels.record(i).i16(channel::kNumber), nullptr);
    if (kind >= 0) ++counts[kind];
  }
  put(total, channels.count);
  put(measured, counts[0]);
  put(math, counts[1]);
  put(external, counts[2]);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetGroupNumInfo(std::int32_t* groups, std::int32_t* word16) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  put(groups, data->groups().count);
  put(word16, data->groups().section.view().u32(group::kSlotsUsedAt));
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetBatchInfo(std::int32_t* startKind, std::int32_t* stopKind, char* startUser,
                                                  char* stopUser, std::int32_t* present, std::int32_t* one) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  putBatchInfo(data->batch().view(), startKind, stopKind, startUser, stopUser, present, one);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetBatchNames(char* name, std::int32_t* number, std::int32_t* field66) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  putBatchNames(data->batch().view(), name, number, field66);
  return 0;
}
// At least the eight fixed descriptions; more when the list holds more.
std::int32_t CSorrelBlockFileAccess::GetBatchDescriptionNum() {
  CSorrelDataBlock* data = nullptr;
  if (need(kDataKind, data) != 0) return kIndexRange;
  // Example: a list of 12 rows gives 12, and a list of 3 gives 8.
  return static_cast<std::int32_t>(
      std::max<std::uint32_t>(kBatchDescriptions, data->extensions().descriptionRows));
}
std::int32_t CSorrelBlockFileAccess::GetBatchDescriptionData(std::int32_t index, std::uint8_t* record) {
  // The record is the title field followed directly by the text field, each at its field width.
  char title[batch::kTitleWidth], text[batch::kDescriptionTextWidth];
  if (const std::int32_t s = GetBatchDescription(index, title, text)) return s;
  if (record) {
    std::memcpy(record, title, sizeof title);
    std::memcpy(record + sizeof title, text, sizeof text);
  }
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetBatchDescription(std::int32_t index, char* title, char* text) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  // A description putDescription cannot supply answers 1.
  return putDescription(data->extensions(), data->batch().view(), index, title, text) ? 0 : kIndexRange;
}
std::int32_t CSorrelBlockFileAccess::GetBatchCommentNum() {
  CSorrelDataBlock* data = nullptr;
  return need(kDataKind, data) == 0 ? static_cast<std::int32_t>(kBatchComments) : kIndexRange;
}
std::int32_t CSorrelBlockFileAccess::GetBatchCommentData(std::int32_t index, std::uint8_t* record) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  // Only comment indices 0 to kBatchComments − 1 exist.
  if (index < 0 || index >= static_cast<std::int32_t>(kBatchComments)) return kIndexRange;
  // The comment record is built in the data block's time form and then split up by
  // GetBatchComment.
  if (record) copyComment(data->batch().view(), static_cast<std::size_t>(index), data->order().timeForm, record);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetBatchComment(std::int32_t index, std::int32_t* seconds, std::int32_t* ms,
                                                     char* user, char* text) {
  std::uint8_t record[kCommentRecordSize];
  if (const std::int32_t s = GetBatchCommentData(index, record)) return s;
  putComment(record, seconds, ms, user, text);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetSampleDataInfo(const SampleDataInfo& out) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  const ByteView s = data->sampleInfo().view();
  // The trigger position is the trigger sample minus the first sample, computed in unsigned
  // arithmetic and cut to 32 bits. Example: first 1000, trigger 1250 gives 250.
  const std::int64_t trigger = s.i64(sample::kTriggerSample);
  const TimePair t = sampleNumberTime(s, data->order().timeForm, trigger);
  putWords(out.firstSample, s.u64(sample::kFirstSample));
  putWords(out.lastSample, s.u64(sample::kLastSample));
  put(out.triggerPosition, static_cast<std::uint32_t>(static_cast<std::uint64_t>(trigger) -
                                                      static_cast<std::uint64_t>(data->firstSample())));
  put(out.triggerSeconds, t.seconds);
  put(out.triggerMs, t.ms);
  // The interval in milliseconds comes from the stored unit and value.
  put(out.intervalMs, intervalMs(s.i16(sample::kIntervalUnit), s.i16(sample::kIntervalValue)));
  put(out.dataCount, data->dataCount());
  put(out.alarmStateCount, s.i16(sample::kStateCount));
  put(out.alarmCount, data->alarms().count);
  put(out.four, 4);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetMessageNum(std::int32_t* count) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  put(count, data->messages().count);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetMessageData(std::int32_t index, std::uint8_t* record, std::int32_t* seconds,
                                                    std::int32_t* ms) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  // The index must be within the message table, otherwise it answers 1.
  if (index < 0 || static_cast<std::uint32_t>(index) >= data->messages().count) return kIndexRange;
  const ByteView m = data->messages().record(static_cast<std::uint32_t>(index));
  const std::uint16_t form = data->order().timeForm;
  // A message has two times: one derived from its sample number, and one stored in the record
  // itself.
  const std::int64_t sampleNumber = m.i64(message::kSample);
  const TimePair t = sampleNumberTime(data->sampleInfo().view(), form, sampleNumber);
  if (record) {
    // The record is copied and then rewritten: the stored time becomes a seconds and milliseconds
    // pair, and the sample number becomes a position from the first sample.
    std::memcpy(record, m.data(), kMessageRecordSize);
    const TimePair own = storedAt(m, message::kTime, form);
    std::memcpy(record + message::kTime, &own.seconds, 4);
    std::memcpy(record + message::kTime + 4, &own.ms, 4);
    const std::uint64_t position =
        static_cast<std::uint64_t>(sampleNumber) - static_cast<std::uint64_t>(data->firstSample());
    std::memcpy(record + message::kSample, &position, 8);
    // A mask holding every group goes out as all bits set.
    const std::uint32_t groups = data->groups().count;
    // every holds the low `groups` bits; for example, 3 groups give 0b111. The test at 64 avoids a
    // shift by the full width. With no groups, every is 0, so every mask goes out as all bits set.
    const std::uint64_t every = groups >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << groups) - 1;
    if ((m.u64(message::kGroupMask) & every) == every) std::memset(record + message::kGroupMask, 0xFF, 8);
  }
  put(seconds, t.seconds);
  put(ms, t.ms);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetMessage(std::int32_t index, const MessageInfo& out) {
  std::uint8_t record[kMessageRecordSize];
  std::int32_t seconds = 0, ms = 0;
  if (const std::int32_t s = GetMessageData(index, record, &seconds, &ms)) return s;
  const ByteView r(record);
  // This layout hands out the stored time first, the sample's time second.
  putMessage(r, {r.i32(message::kTime), r.i32(message::kTime + 4)}, {seconds, ms}, out);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetGroupInfo(std::int32_t index, char* name, std::int32_t* channelCount,
                                                  std::int32_t* groupNumber, std::int32_t* valid) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  if (index < 0 || static_cast<std::uint32_t>(index) >= data->groups().count) return kIndexRange;
  // The group record is decoded by putGroupInfo.
  putGroupInfo(data->groups().record(static_cast<std::uint32_t>(index)), name, channelCount, groupNumber, valid);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetGroupChannelInfo(std::int32_t group, std::int32_t slot,
                                                         const GroupChannelInfo& out) {
  // This fuller form hands out kGroupMarks marks and the extra outputs; GetGroupChInfo hands out
  // two marks and no extras.
  return groupSlot(group, slot, out.base, kGroupMarks, &out);
}
std::int32_t CSorrelBlockFileAccess::GetGroupChInfo(std::int32_t group, std::int32_t slot, const GroupChInfo& out) {
  return groupSlot(group, slot, out, 2, nullptr);
}

// A group or slot outside the table answers 0 with nothing written; a slot
// whose channel is not found writes -1 alone.
std::int32_t CSorrelBlockFileAccess::groupSlot(std::int32_t groupIndex, std::int32_t slot, const GroupChInfo& out,
                                               std::size_t marks, const GroupChannelInfo* more) const {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  if (groupIndex < 0 || static_cast<std::uint32_t>(groupIndex) >= data->groups().count || slot < 0 ||
      slot >= static_cast<std::int32_t>(kGroupSlots)) {
    return 0;
  }
  const ByteView g = data->groups().record(static_cast<std::uint32_t>(groupIndex));
  // Slot k's channel number is at kSlots + 2k, so slot 3 is at kSlots + 6. channelIndex turns the
  // number into a table index, negative when no channel has it.
  const std::int32_t index = data->channelIndex(g.i16(group::kSlots + 2 * static_cast<std::size_t>(slot)));
  if (index < 0) {
    put(out.channel, -1);
    return 0;
  }
  putGroupChannel(g, data->channels().record(static_cast<std::uint32_t>(index)), index, marks, out, more);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetChannelInfo(std::int32_t index, const ChannelInfo& out) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  if (index < 0 || static_cast<std::uint32_t>(index) >= data->channels().count) return kIndexRange;
  putChannelInfo(data->channels().record(static_cast<std::uint32_t>(index)), out);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetData(std::int32_t channel, std::int32_t first, std::int32_t valueIndex,
                                             std::int32_t count, void* buffer, std::int32_t* seconds, std::int32_t* ms,
                                             std::int32_t perSampleTimes) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  // first + count is computed in 64 bits, so a large count cannot wrap past the data count.
  if (first < 0 || count < 0 || std::int64_t{first} + count > data->dataCount()) return kIndexRange;
  // Count 0 answers 0 and reads nothing.
  if (count == 0) return 0;
  // The data block's own result codes are turned into reader statuses.
  if (const int s = data->values(channel, first, valueIndex, count, buffer, nullptr)) return statusOf(s);
  // With perSampleTimes, seconds and ms receive one time per sample from valueTimes; otherwise
  // only the first position's time is given.
  if (perSampleTimes) return statusOf(data->valueTimes(channel, first, count, seconds, ms, nullptr));
  const TimePair t = positionTime(data->sampleInfo().view(), data->order().timeForm, data->dataCount(), first);
  put(seconds, t.seconds);
  put(ms, t.ms);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetAlarmData(std::int32_t channel, std::int32_t first, std::int32_t count,
                                                  std::uint8_t* bits) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  // The same range rule as GetData applies.
  if (first < 0 || count < 0 || std::int64_t{first} + count > data->dataCount()) return kIndexRange;
  if (count == 0) return 0;
  return statusOf(data->alarmBits(channel, first, count, bits, nullptr));
}
// Every alarm record goes out, in file order.
std::int32_t CSorrelBlockFileAccess::GetAlarmEventData(std::int32_t index, std::uint8_t* record) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  if (index < 0 || static_cast<std::uint32_t>(index) >= data->alarms().count) return kIndexRange;
  // Without a record the index is still checked, so the call works as a range test.
  if (!record) return 0;
  const ByteView r = data->alarms().record(static_cast<std::uint32_t>(index));
  std::memcpy(record, r.data(), kAlarmRecordSize);
  const std::int16_t number = r.i16(alarm::kChannel);
  // The channel number is replaced by its table index. -1, meaning every channel, stays -1.
  const auto channelIndex = static_cast<std::int16_t>(number == -1 ? -1 : data->channelIndex(number));
  std::memcpy(record + alarm::kChannel, &channelIndex, 2);
  // The stored time is rewritten as a seconds and milliseconds pair, and the sample number as a
  // position from the first sample.
  const TimePair t = storedAt(r, alarm::kTime, data->order().timeForm);
  std::memcpy(record + alarm::kTime, &t.seconds, 4);
  std::memcpy(record + alarm::kTime + 4, &t.ms, 4);
  const std::uint64_t position =
      static_cast<std::uint64_t>(r.i64(alarm::kSample)) - static_cast<std::uint64_t>(data->firstSample());
  std::memcpy(record + alarm::kSample, &position, 8);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetTagNoExFlag() {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  // The flag is 0 when the tag-number list was read and 3 when it was not.
  return data->extensions().tagNumberListRead ? 0 : kAbsent;
}
std::int32_t CSorrelBlockFileAccess::GetTagNo(std::int32_t channel, char* text) {
  return tagText(channel, true, text);
}
std::int32_t CSorrelBlockFileAccess::GetTagExFlag() {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  return data->extensions().tagListRead ? 0 : kAbsent;
}
std::int32_t CSorrelBlockFileAccess::GetTag(std::int32_t channel, char* text) {
  return tagText(channel, false, text);
}

// The text of the list record of the channel's class and number: 3 without
// the list, 1 for an invalid index or no record.
std::int32_t CSorrelBlockFileAccess::tagText(std::int32_t index, bool numbers, char* text) const {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  const Extensions& lists = data->extensions();
  if (!(numbers ? lists.tagNumberListRead : lists.tagListRead)) return kAbsent;
  if (index < 0 || static_cast<std::uint32_t>(index) >= data->channels().count) return kIndexRange;
  std::int32_t within = 0;
  // channelKindOf splits the channel number into a kind and a number within that kind. A list
  // entry must match both; the first match wins.
  const std::int32_t kind =
      channelKindOf(data->channels().record(static_cast<std::uint32_t>(index)).i16(channel::kNumber), &within);
  for (const TagEntry& e : numbers ? lists.tagNumbers : lists.tags) {
    if (kind >= 0 && e.kind == kind && e.number == static_cast<std::uint32_t>(within)) {
      putField(text, e.text, SORREL_TAG_LIST_TEXT_SIZE);
      return 0;
    }
  }
  // A channel with no matching list entry answers 1.
  return kIndexRange;
}
// Host information without entries counts as absent.
std::int32_t CSorrelBlockFileAccess::GetHostName(char* name) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  const auto& hosts = data->extensions().hostNames;
  // Only the first host name is handed out.
  if (hosts.empty()) return kAbsent;
  putField(name, hosts.front(), SORREL_HOST_NAME_SIZE);
  return 0;
}
// A colour of 0 is handed out like any other.
std::int32_t CSorrelBlockFileAccess::GetAlarmLevelColor(std::int32_t level, std::int32_t* colour) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  if (!data->extensions().coloursRead) return kAbsent;
  if (level < 0 || level >= static_cast<std::int32_t>(kAlarmLevels)) return kIndexRange;
  // Only the low 24 bits of the stored colour go out.
  put(colour, data->extensions().levelColours[static_cast<std::size_t>(level)] & 0xFFFFFFu);
  return 0;
}
std::int32_t CSorrelBlockFileAccess::GetSampleNumberInfo(std::int32_t* sampleNumber) {
  CSorrelDataBlock* data = nullptr;
  if (const std::int32_t s = need(kDataKind, data)) return s;
  // The third sample number goes out as two words, low word first.
  putWords(sampleNumber, data->sampleInfo().view().u64(sample::kThirdSample));
  return 0;
}

// The other blocks.

std::int32_t CSorrelBlockFileAccess::GetProcessType(std::int32_t* type) {
  CSorrelProcessTypeBlock* block = nullptr;
  if (const std::int32_t s = need(kProcessKind, block)) return s;
  // The block getters' results are returned as they are.
  return block->processType(type);
}

std::int32_t CSorrelBlockFileAccess::GetLoginUserNum(std::int32_t* count) {
  CSorrelLoginUserBlock* block = nullptr;
  if (const std::int32_t s = need(kLoginKind, block)) return s;
  return block->userCount(count);
}

std::int32_t CSorrelBlockFileAccess::GetLoginUserData(std::int32_t index, std::uint8_t* record) {
  CSorrelLoginUserBlock* block = nullptr;
  if (const std::int32_t s = need(kLoginKind, block)) return s;
  // The two login calls differ only in the text-read mode passed to userRecord. A block index
  // result of 8 becomes 14.
  return mapIndex(block->userRecord(index, kTextReadKeepCaret, record), kLoginIndex);
}

std::int32_t CSorrelBlockFileAccess::GetLoginUserInfo(std::int32_t index, std::uint8_t* record) {
  CSorrelLoginUserBlock* block = nullptr;
  if (const std::int32_t s = need(kLoginKind, block)) return s;
  return mapIndex(block->userRecord(index, kTextReadTrimOnly, record), kLoginIndex);
}

std::int32_t CSorrelBlockFileAccess::GetLogNum(std::int32_t* count) {
  CSorrelOpeLogBlock* block = nullptr;
  if (const std::int32_t s = need(kLogKind, block)) return s;
  return block->entryCount(count);
}

std::int32_t CSorrelBlockFileAccess::GetLogInfo(std::int32_t index, std::uint8_t* record) {
  CSorrelOpeLogBlock* block = nullptr;
  if (const std::int32_t s = need(kLogKind, block)) return s;
  SorrelLogEntry e;
  // A block index result of 8 becomes 15.
  if (const std::int32_t s = block->entry(index, e)) return mapIndex(s, kLogIndex);
  if (!record) return 0;
  // Record layout: byte 0 is 1, the sub-entry count is a 16-bit value at 2, two words start at 8,
  // time, second word and code sit at 20 to 35, the text at 36, and up to 24 value bytes at 60.
  std::memset(record, 0, kLogRecordSize);
  record[0] = 1;
  const auto subs = static_cast<std::uint16_t>(e.subCount);
  std::memcpy(record + 2, &subs, 2);
  const std::int32_t words[] = {e.firstWord, e.slot};
  std::memcpy(record + 8, words, sizeof words);
  const std::int32_t more[] = {e.time.seconds, e.time.ms, e.secondWord, e.code};
  std::memcpy(record + 20, more, sizeof more);
  // The text is written at its 24-byte width and has no NUL when it fills the field.
  putField(reinterpret_cast<char*>(record + 36), e.text, 24);
  // A log without value bytes leaves the area zero (and copies from no buffer).
  std::copy_n(e.value.begin(), std::min<std::size_t>(24, e.value.size()), record + 60);
  return 0;
}

std::int32_t CSorrelBlockFileAccess::GetSubLogInfo(std::int32_t index, std::int32_t sub, std::uint8_t* record) {
  CSorrelOpeLogBlock* block = nullptr;
  if (const std::int32_t s = need(kLogKind, block)) return s;
  SorrelSubLogEntry e;
  if (const std::int32_t s = block->subEntry(index, sub, e)) return mapIndex(s, kLogIndex);
  if (!record) return 0;
  // Sub-entry record: the value at 4, the slot at 8, and up to 64 data bytes from 16; the rest is
  // zero.
  std::memset(record, 0, kSubLogRecordSize);
  std::memcpy(record + 4, &e.value, 4);
  std::memcpy(record + 8, &e.slot, 4);
  std::memcpy(record + 16, e.data.data(), std::min<std::size_t>(64, e.data.size()));
  return 0;
}

std::int32_t CSorrelBlockFileAccess::GetSignatureNum(std::int32_t* count) {
  CSorrelSignatureBlock* block = nullptr;
  if (const std::int32_t s = need(kSignatureKind, block)) return s;
  return block->slotCount(count);
}

std::int32_t CSorrelBlockFileAccess::GetSignatureInfo(std::int32_t index, std::uint8_t* record) {
  CSorrelSignatureBlock* block = nullptr;
  if (const std::int32_t s = need(kSignatureKind, block)) return s;
  SorrelSignature slot;
  // A block index result of 8 becomes 17.
  if (const std::int32_t s = block->slot(index, slot)) return mapIndex(s, kSignatureIndex);
  if (!record) return 0;
  // Record layout: state at 0, first text of 24 bytes at 8, second text of 40 bytes at 32, and the
  // time pair at 72 and 76.
  std::memset(record, 0, kSignatureRecordSize);
  std::memcpy(record, &slot.state, 4);
  putField(reinterpret_cast<char*>(record + 8), slot.first, 24);
  putField(reinterpret_cast<char*>(record + 32), slot.second, 40);
  std::memcpy(record + 72, &slot.time.seconds, 4);
  std::memcpy(record + 76, &slot.time.ms, 4);
  return 0;
}

std::int32_t CSorrelBlockFileAccess::GetBlock6Value1(std::int32_t* value) {
  CSorrelBlock6* block = nullptr;
  if (const std::int32_t s = need(kBlock6Kind, block)) return s;
  return block->value1(value);
}
std::int32_t CSorrelBlockFileAccess::GetBlock6Value2(std::int32_t* value) {
  CSorrelBlock6* block = nullptr;
  if (const std::int32_t s = need(kBlock6Kind, block)) return s;
  return block->value2(value);
}
std::int32_t CSorrelBlockFileAccess::GetBlock6Value3(std::int32_t* value) {
  CSorrelBlock6* block = nullptr;
  if (const std::int32_t s = need(kBlock6Kind, block)) return s;
  return block->value3(value);
}
std::int32_t CSorrelBlockFileAccess::GetBlock6Value4(std::int32_t* value) {
  CSorrelBlock6* block = nullptr;
  if (const std::int32_t s = need(kBlock6Kind, block)) return s;
  return block->value4(value);
}

// Block 6 texts go out at their field widths, terminated.
std::int32_t CSorrelBlockFileAccess::GetBlock6Texts(char* first, char* third) {
  CSorrelBlock6* block = nullptr;
  if (const std::int32_t s = need(kBlock6Kind, block)) return s;
  std::string a, c;
  block->texts(&a, &c);
  // The size passed is the text's length plus one, so the whole text and a terminating NUL are
  // written.
  putTerminated(first, a, a.size() + 1);
  putTerminated(third, c, c.size() + 1);
  return 0;
}

std::int32_t CSorrelBlockFileAccess::GetBlock6Text2(char* second) {
  CSorrelBlock6* block = nullptr;
  if (const std::int32_t s = need(kBlock6Kind, block)) return s;
  std::string b;
  block->text2(&b);
  putTerminated(second, b, b.size() + 1);
  return 0;
}

std::int32_t CSorrelBlockFileAccess::GetBlock6EntryNum(std::int32_t* count) {
  CSorrelBlock6* block = nullptr;
  if (const std::int32_t s = need(kBlock6Kind, block)) return s;
  return block->entryCount(count);
}

std::int32_t CSorrelBlockFileAccess::GetBlock6Entry(std::int32_t index, std::uint8_t* record) {
  CSorrelBlock6* block = nullptr;
  if (const std::int32_t s = need(kBlock6Kind, block)) return s;
  // A block index result of 8 becomes 19.
  return mapIndex(block->entry(index, record), kBlock6Index);
}

std::int32_t CSorrelBlockFileAccess::GetBlock11Info(void* record) {
  CSorrelBlock11* eleven = nullptr;
  CSorrelBlock3* three = nullptr;
  // Both block 11 and block 3 must be present; if either is missing the call answers 3.
  if (const std::int32_t s = need(kBlock11Kind, eleven)) return s;
  if (const std::int32_t s = need(kBlock3Kind, three)) return s;
  if (!record) return 0;
  auto* out = static_cast<std::uint8_t*>(record);
  std::int32_t value = 0;
  eleven->value(&value);
  std::memcpy(out, &value, 4);
  // Record layout: block 11's value word at 0, then block 3's text from offset 4.
  three->text(reinterpret_cast<char*>(out + 4));
  return 0;
}

std::int32_t CSorrelBlockFileAccess::GetBlock3Size(std::int32_t* size) {
  CSorrelBlock3* block = nullptr;
  if (const std::int32_t s = need(kBlock3Kind, block)) return s;
  return block->payloadSize(size);
}

std::int32_t CSorrelBlockFileAccess::GetBlock3Data(std::uint8_t* buffer, std::int32_t length) {
  CSorrelBlock3* block = nullptr;
  if (const std::int32_t s = need(kBlock3Kind, block)) return s;
  return block->payload(&length, buffer);
}

// The edit path.

std::int32_t CSorrelBlockFileAccess::OpenForEdit() {
  // Opening for edit again while editing answers 0; with no file held it answers 1.
  if (state_ == kEditing) return 0;
  if (state_ == kNoFile) return 1;
  // A file opened from a source has no path and cannot be edited.
  if (path_.empty()) return kCannotOpen;
  fileio::FileDescriptor file(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
  // The exclusive lock keeps a second editor out; readers still read.
  if (!file.valid() || !fileio::lockFile(file.get(), fileio::LockKind::Exclusive, false)) return kCannotOpen;
  const auto now = fileio::identityOf(file.get());
  if (!now) return kCannotOpen;
  // When the file's identity no longer matches the one kept at reading, the file is read again. A
  // failed reread leaves no file held.
  if (*now != identity_) {
    // Changed since it was read: read it again before editing it.
    const auto source = FileSource::open(path_.string());
    const std::int32_t status = source ? readFile(*source) : kCannotOpen;
    if (status != 0) {
      state_ = kNoFile;
      return status;
    }
    identity_ = *now;
  }
  // held_ keeps the locked descriptor until the edit is committed or fails; release stops the
  // local object from closing it.
  held_.emplace(file.release());
  state_ = kEditing;
  return 0;
}

std::int32_t CSorrelBlockFileAccess::DisableLoginUser(std::int32_t index) {
  // Edits are only accepted while editing.
  if (state_ != kEditing) return kNoFileHeld;
  CSorrelLoginUserBlock* block = present<CSorrelLoginUserBlock>(kLoginKind);
  if (!block) return kAbsent;
  return mapIndex(block->disableUser(index), kLoginIndex);
}

std::int32_t CSorrelBlockFileAccess::AddLogEntry(std::int32_t code, std::int32_t length, const char* text,
                                                 const void* value) {
  if (state_ != kEditing) return kNoFileHeld;
  CSorrelOpeLogBlock* block = present<CSorrelOpeLogBlock>(kLogKind);
  if (!block) return kAbsent;
  // The entry is stamped with the current time in whole seconds.
  return block->append(static_cast<std::int64_t>(std::time(nullptr)), code, text, value, length);
}

std::int32_t CSorrelBlockFileAccess::ApplySignature(std::int32_t index, const char* first, const char* second,
                                                    std::int32_t value) {
  if (state_ != kEditing) return kNoFileHeld;
  CSorrelSignatureBlock* block = present<CSorrelSignatureBlock>(kSignatureKind);
  if (!block) return kAbsent;
  SorrelSignature slot;
  if (const std::int32_t s = block->slot(index, slot)) return mapIndex(s, kSignatureIndex);
  // Only a slot in state -1 can be signed; any other state answers 18.
  if (slot.state != -1) return kSigned;
  return block->sign(index, value, first, second, static_cast<std::int64_t>(std::time(nullptr)));
}

std::int32_t CSorrelBlockFileAccess::failCommit(std::int32_t status) {
  // A failed commit drops the lock and all blocks; queries answer 11 until the next open.
  held_.reset();
  state_ = kNoFile;
  present_.fill(nullptr);
  return status;
}

std::int32_t CSorrelBlockFileAccess::CommitEdit() {
  if (state_ != kEditing) return 1;
  bool dirty = false;
  // The file is written only if at least one present block is dirty.
  for (CSorrelBlock* block : present_) dirty = dirty || (block && block->dirty());
  // Nothing changed: the lock is released and the file is left untouched.
  if (!dirty) {
    held_.reset();
    state_ = kRead;
    return 0;
  }
  // A block kind met twice would be written twice from one object.
  if (kindTwice_) return failCommit(1);
  const std::int32_t status = writeFile();
  if (status != 0) return failCommit(status);
  // After a successful write every block is clean again.
  for (CSorrelBlock* block : present_) {
    if (block) block->setDirty(false);
  }
  held_.reset();
  state_ = kRead;
  return 0;
}

std::int32_t CSorrelBlockFileAccess::writeFile() {
  // Through a symbolic link the link's target is replaced; the link stays.
  std::error_code error;
  // canonical resolves the path; if it cannot be resolved the write answers 1.
  const std::filesystem::path target = std::filesystem::canonical(path_, error);
  if (error) return 1;
  // Nothing is written over a file that is no longer the one read.
  const auto onDisk = fileio::identityOf(target);
  // The file on disk must still have the identity kept at reading, otherwise the write answers 1.
  if (!onDisk || *onDisk != identity_) return 1;

  std::array<std::uint8_t, kFileHeaderSize> header = header_;
  std::uint32_t key = headerWord(kKeyAt);
  if (key != 0) {
    // An enciphered file is written under a fresh nonzero key, and a plain file stays plain with
    // key 0.
    key = newKeyWord();
    storeUnsigned<std::uint32_t>(header.data() + kKeyAt, key, endianOf(headerBigEndian()));
  }
  // The header checksum is renewed, now over the new key, only when the read header's checksum
  // matched.
  if (headerCrcError_ == 0) {
    const std::uint16_t crc = crc16Update(kCrc16Start, kHeaderCrcAt, header.data());
    storeUnsigned<std::uint16_t>(header.data() + kHeaderCrcAt, crc, Endian::Little);
  }
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  // Blocks go out in the order they were read, each enciphered under the same key; each write
  // leaves its block in host order.
  for (std::size_t i = 0; i < blockCount_; ++i) present_[*kindOf(blockOrder_[i])]->write(bytes, key);
  std::array<std::uint8_t, kBlockHeadSize> end = endMarker_;
  // A marker that was read goes out again as it came.
  if (!endMarkerRead_) {
    // Nine blocks were read without an end marker: write one.
    const Endian order = endianOf(headerBigEndian());
    storeUnsigned<std::uint32_t>(end.data(), kBlockHeadSize, order);
    storeUnsigned<std::uint32_t>(end.data() + 4, kEndMarkerType, order);
    storeUnsigned<std::uint32_t>(end.data() + 8, kEndMarkerVersion, order);
    storeUnsigned<std::uint32_t>(end.data() + 12, 0, order);
  }
  // The end marker is enciphered under the same key as the blocks.
  if (key != 0) applyCipher(key, 0, end);
  bytes.insert(bytes.end(), end.begin(), end.end());

  // The replacement file keeps the target's permissions.
  const auto mode = fileio::permissionsOf(target);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // replaceFile writes a temporary file named with the prefix. A write failure answers 5; any
  // other failure answers 1.
  switch (fileio::replaceFile(target, view, mode, kTemporaryPrefix)) {
    case fileio::ReplaceResult::Replaced: break;
    case fileio::ReplaceResult::WriteFailed: return kFileLayerFailure;
    default: return 1;
  }
  // The new identity is stored, so a later edit compares against the file just written.
  identity_ = fileio::identityOf(target).value_or(fileio::FileIdentity{});
  return 0;
}

}  // namespace qm::readers::sorrel
