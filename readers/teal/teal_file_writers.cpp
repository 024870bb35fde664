// The writers of the reader: signing, disabling a user, a new configuration
// file and the container written back. Each works on copies of the blocks
// it changes and takes them over only when the new file is complete.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

#include "readers/common/byte_order.h"
#include "readers/common/crc16.h"
#include "readers/common/recorder_text.h"
#include "readers/common/recorder_time.h"
#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/teal_file_access.h"

namespace qm::readers::teal {
namespace {

// Builds edited copies of the signature-status, signature-information, operation-log and login
// blocks, recomputes their CRC words, and passes them to writeContainer as replacements for the
// blocks the object holds. writeContainer asks imageOf for each listed type, which prefers a
// replacement over the held image. It checks that every type has an image before beginWrite,
// writes each block at its directory size, and then rebuilds the block table from the new
// directory. applySignature and disableUser move their copies into sgSts_, sgInfo_, opeLog_ and
// login_ only after the write returns TEAL_STATUS_OK, so a failed write leaves the held blocks as
// they were. createConfig writes a separate configuration file through TealContainer and touches
// no held block.
constexpr std::size_t kSignerAt = 4, kSignerWidth = 20;
constexpr std::size_t kCommentAt = 24, kCommentWidth = 32;
constexpr std::size_t kSignTimeAt = 56;
constexpr std::size_t kSignTextAt = 64, kSignTextWidth = 32;
constexpr std::size_t kUserNameAt = 2, kUserNameWidth = 20;
constexpr std::size_t kLogSequenceAt = 8, kLogWord16At = 16, kLogInputAt = 20, kLogActionAt = 21, kLogUserAt = 22;
constexpr std::size_t kLogFormAt = 4;
constexpr std::uint8_t kInputDisable = 4, kActionDisable = 32;
// A 16-bit log count cannot go past this, so a short-form log that already has this many entries
// gets no more.
constexpr std::uint32_t kMaxShortLogCount = 0xFFFF;
constexpr std::size_t kCrcWord = 2;
constexpr char kBlank = ' ';

// The local time now as a recorder stamp, eighths 0.
std::array<std::uint8_t, 8> recorderNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_year counts from 1900, so subtracting 100 gives the years since 2000 (2024 gives 24). The
  // month becomes 1-based, and the last byte is 1 only while daylight saving time is in effect.
  return {static_cast<std::uint8_t>(t.tm_year - 100), static_cast<std::uint8_t>(t.tm_mon + 1),
          static_cast<std::uint8_t>(t.tm_mday),       static_cast<std::uint8_t>(t.tm_hour),
          static_cast<std::uint8_t>(t.tm_min),        static_cast<std::uint8_t>(t.tm_sec),
          0,                                          static_cast<std::uint8_t>(t.tm_isdst > 0 ? 1 : 0)};
}

// `width` bytes of the text, blanks from its first NUL on.
void putBlankPadded(std::uint8_t* at, const char* text, std::size_t width) {
  // strnlen stops at width, so longer text is cut to width bytes, and a null text counts as empty
  // and gives all blanks. No NUL is written: "AB" in width 5 becomes A, B and three blanks.
  const std::size_t length = text ? strnlen(text, width) : 0;
  if (length > 0) std::memcpy(at, text, length);
  std::memset(at + length, kBlank, width - length);
}

BlockImage blockOfSize(std::uint32_t size) {
  BlockImage block;
  block.size = size;
  // size keeps the logical length, while the buffer holds paddedSize(size) zero bytes.
  block.bytes.assign(paddedSize(size), 0);
  return block;
}

// The log with one more entry: a copy of the last with the disabling set on
// it, or, in a log without entries or without a log, a fresh one. 0 or 3
// when a log of 16-bit count is full.
int appendDisableEntry(const OperationLogBlock* log, std::span<const std::uint8_t> userName, BlockImage& out) {
  // Without a log the new one is long form; otherwise the existing log keeps its form, because the
  // entry size and the count width both depend on it.
  const bool longForm = !log || log->longForm();
  const std::size_t entrySize = longForm ? OperationLogBlock::kLongEntry : OperationLogBlock::kShortEntry;
  const std::uint32_t count = log ? log->count() : 0;
  if (!longForm && count >= kMaxShortLogCount) return TEAL_STATUS_NO_RECORD;
  // This is the offset of the new entry, after the head and the existing entries. The block adds
  // one entry and a CRC word, so with 3 long entries its size is kCountedHead + 4 * kLongEntry +
  // 2.
  const std::size_t newEntry = kCountedHead + entrySize * count;
  out = blockOfSize(static_cast<std::uint32_t>(newEntry + entrySize + kCrcWord));
  std::uint32_t sequence = 1;
  if (log) {
    // Copies the head and the existing entries but not the old CRC word, which lies at newEntry;
    // min guards against a log image shorter than that.
    const std::size_t kept = std::min<std::size_t>(newEntry, log->image().size);
    if (kept > 0) std::memcpy(out.bytes.data(), log->image().bytes.data(), kept);
    if (count > 0) {
      // The new slot starts as a copy of the last entry, so bytes not set below (such as those
      // after the user name in a long entry) carry over, and its sequence follows the last one.
      std::memcpy(out.bytes.data() + newEntry, out.bytes.data() + newEntry - entrySize, entrySize);
      sequence = log->entry(static_cast<std::int32_t>(count - 1)).u32(kLogSequenceAt) + 1;
    }
  } else {
    // A nonzero form byte makes the log read back as long form.
    out.bytes[kLogFormAt] = 1;
  }
  if (longForm) {
    // The count width follows the form, 32 bits for long logs and 16 for short ones, big-endian as
    // the readers load it.
    storeUnsigned(out.bytes.data(), count + 1, Endian::Big);
  } else {
    storeUnsigned(out.bytes.data(), static_cast<std::uint16_t>(count + 1), Endian::Big);
  }
  std::uint8_t* entry = out.bytes.data() + newEntry;
  const auto now = recorderNow();
  std::memcpy(entry, now.data(), now.size());
  storeUnsigned(entry + kLogSequenceAt, sequence, Endian::Big);
  storeUnsigned(entry + kLogWord16At, std::uint32_t{0}, Endian::Big);
  entry[kLogInputAt] = kInputDisable;
  entry[kLogActionAt] = kActionDisable;
  std::memcpy(entry + kLogUserAt, userName.data(), userName.size());
  // The CRC word goes directly after the new entry, at the end of the block.
  storeCrcAt(out, newEntry + entrySize);
  return TEAL_STATUS_OK;
}

}  // namespace

int CDllTealFileAccess::applySignature(const std::string& path, std::int32_t index, std::int32_t status,
                                       const char* signer, const char* comment, const char* text) {
  if (!sgSts_) return TEAL_STATUS_NO_BLOCK;
  if (!sgSts_->hasEntry(index)) return TEAL_STATUS_NO_RECORD;
  // Edits a copy; sgSts_ keeps the old image until the write succeeds.
  BlockImage block = sgSts_->image();
  std::uint8_t* entry = block.bytes.data() + sgSts_->entryOffset(index);
  // Only the low byte of status is stored.
  entry[0] = static_cast<std::uint8_t>(status & 0xFF);
  putBlankPadded(entry + kSignerAt, signer, kSignerWidth);
  const std::size_t commentLength = comment ? std::strlen(comment) : 0;
  // The comment is converted with kTextWrite before padding, and the padding stops at the first
  // NUL of the converted text.
  const std::string converted =
      blockText(ByteView(std::span(reinterpret_cast<const std::uint8_t*>(comment), commentLength)), 0,
                commentLength, kTextWrite);
  putBlankPadded(entry + kCommentAt, converted.c_str(), kCommentWidth);
  const auto now = recorderNow();
  std::memcpy(entry + kSignTimeAt, now.data(), now.size());
  putBlankPadded(entry + kSignTextAt, text, kSignTextWidth);
  storeCrcAt(block, sgSts_->crcOffset());

  // The block size does not change, so the current directory is written unchanged.
  const int written = writeContainer(path, container_->directory(), {.signatureStatus = &block});
  if (written == TEAL_STATUS_OK) sgSts_ = std::make_unique<SignatureStatusBlock>(std::move(block));
  return written;
}

int CDllTealFileAccess::disableUser(const std::string& path, std::int32_t index) {
  if (!sgInfo_ || !container_ || !blockTable_) return TEAL_STATUS_NO_BLOCK;
  if (!sgInfo_->hasEntry(index)) return TEAL_STATUS_NO_RECORD;
  // Marks the user disabled in a copy of the sign-in block; the log entry below takes the 20-byte
  // user name from this same entry.
  BlockImage signIn = sgInfo_->image();
  std::uint8_t* entry = signIn.bytes.data() + sgInfo_->entryOffset(index);
  entry[sgInfo_->stateOffset()] = kUserDisabled;
  storeCrcAt(signIn, sgInfo_->crcOffset());

  BlockImage log;
  // A full short-form log stops here with its status, before anything is written.
  if (const int status = appendDisableEntry(opeLog_.get(), std::span(entry + kUserNameAt, kUserNameWidth), log);
      status != TEAL_STATUS_OK) {
    return status;
  }
  // The log grows by one entry, so its directory size must match the new log. A file without a log
  // gets an operation-log entry appended with offset 0.
  std::vector<DirectoryEntry> directory = container_->directory();
  auto logEntry = std::find_if(directory.begin(), directory.end(),
                               [](const DirectoryEntry& e) { return e.type == kOperationLog; });
  if (logEntry != directory.end()) {
    logEntry->size = log.size;
  } else {
    directory.push_back({kOperationLog, 0, log.size, 0});
  }

  std::optional<BlockImage> login;
  // The login block is copied whenever it is present and is written from the copy. Its state byte
  // for index changes only when the block holds a state for that index.
  if (login_) {
    login = login_->image();
    if (login_->hasUserState(index)) {
      login->bytes[LoginInfoBlock::kStateTable + static_cast<std::size_t>(index)] = kUserDisabled;
      storeCrcAt(*login, login_->crcOffset());
    }
  }

  const int written = writeContainer(
      path, directory, {.signatureInfo = &signIn, .operationLog = &log, .loginInfo = login ? &*login : nullptr});
  // On failure every held block stays as read; the copies replace them only after success.
  if (written != TEAL_STATUS_OK) return written;
  sgInfo_ = std::make_unique<SignatureInfoBlock>(std::move(signIn));
  opeLog_ = std::make_unique<OperationLogBlock>(std::move(log));
  if (login) login_ = std::make_unique<LoginInfoBlock>(std::move(*login));
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::createConfig(const std::string& path, const std::uint8_t* data, std::int32_t length,
                                     std::uint8_t kind, const char* serial, std::uint16_t compatibilityId) {
  // A negative length, or null data with a positive length, is refused.
  if (length < 0 || (!data && length > 0)) return TEAL_STATUS_CANNOT_WRITE;
  // This is the data plus the CRC word: length 100 gives size 102, with the CRC at offset 100.
  const auto size = static_cast<std::uint32_t>(length) + static_cast<std::uint32_t>(kCrcWord);
  BlockImage block = blockOfSize(size);
  if (length > 0) std::memcpy(block.bytes.data(), data, static_cast<std::size_t>(length));
  storeCrcAt(block, static_cast<std::uint32_t>(length));
  std::array<char, kSerialWidth> serialField{};
  // Exactly kSerialWidth bytes are copied from serial, so it must point at that many; a null
  // serial leaves the field zeroed.
  if (serial) std::memcpy(serialField.data(), serial, kSerialWidth);
  // The static writer works from the arguments alone, not from the open container.
  return TealContainer::writeConfiguration(path, block.bytes, size, kind, serialField, compatibilityId);
}

int CDllTealFileAccess::createFile(const std::string& path) {
  // Rewrites the open container from the held blocks, with no replacements.
  if (!container_) return TEAL_STATUS_NO_BLOCK;
  return writeContainer(path, container_->directory(), {});
}

const BlockImage* CDllTealFileAccess::imageOf(std::uint32_t type, const Replacements& replaced) const {
  // A replacement wins over the held block, and a missing block gives nullptr.
  auto pick = [](const BlockImage* replacement, const auto& block) -> const BlockImage* {
    if (replacement) return replacement;
    return block ? &block->image() : nullptr;
  };
  switch (type) {
    case kSignatureInfo: return pick(replaced.signatureInfo, sgInfo_);
    // Configuration, combine and CC settings have no replacement slot and are written as held.
    case kConfiguration: return pick(nullptr, config_);
    case kOperationLog: return pick(replaced.operationLog, opeLog_);
    case kDisplayData:
    // Display and event data share the one data_ object, which serves only the type it holds.
    case kEventData: return data_ && data_->type == type ? &data_->image : nullptr;
    case kSignatureStatus: return pick(replaced.signatureStatus, sgSts_);
    case kLoginInfo: return pick(replaced.loginInfo, login_);
    case kCombineInfo: return pick(nullptr, combine_);
    case kCcSettings: return pick(nullptr, ccSetting_);
    // An unknown type gives nullptr, which makes writeContainer refuse the directory.
    default: return nullptr;
  }
}

// Every listed block must have its object before a file is begun; each is
// written at its directory size.
int CDllTealFileAccess::writeContainer(const std::string& path, const std::vector<DirectoryEntry>& directory,
                                       const Replacements& replaced) {
  if (!container_ || !blockTable_) return TEAL_STATUS_NO_BLOCK;
  // Every image is checked before beginWrite, so a missing block cannot leave a half-written file.
  for (const DirectoryEntry& entry : directory) {
    if (!imageOf(entry.type, replaced)) return TEAL_STATUS_NO_BLOCK;
  }
  std::array<std::int32_t, kMaxListedTypes> types{};
  if (const int status = container_->beginWrite(path, directory, types); status != TEAL_STATUS_OK) return status;
  // Blocks go out in the order of the container's pending directory, each passed the size its
  // entry lists.
  for (const DirectoryEntry& entry : container_->pendingDirectory()) {
    if (const int status = container_->writeBlock(imageOf(entry.type, replaced)->bytes, entry.size);
        status != TEAL_STATUS_OK) {
      return status;
    }
  }
  if (const int status = container_->finishWrite(); status != TEAL_STATUS_OK) return status;
  // Runs only after finishWrite succeeds, so the table follows the directory of the written file.
  refreshBlockTable();
  return TEAL_STATUS_OK;
}

void CDllTealFileAccess::refreshBlockTable() {
  BlockTable table{};
  for (const DirectoryEntry& entry : container_->directory()) {
    const int slot = blockTableSlot(entry.type);
    // Types without a slot are skipped, and when a type is listed twice the first entry keeps the
    // slot.
    if (slot < 0 || table[static_cast<std::size_t>(slot)].type != 0) continue;
    table[static_cast<std::size_t>(slot)] = {entry.type, entry.offset, entry.size, entry.word12};
  }
  blockTable_ = table;
}

}  // namespace qm::readers::teal
