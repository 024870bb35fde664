/*
 * Opens a Teal container file, reads each directory block once into an object for its type, parses
 * the data block with CDataImageParser, and then answers queries from those objects without
 * reading the file again. open passes each directory entry to initBlock, which records it in the
 * block table and hands it to a setup method; that method reads the bytes and merges the block's
 * CRC status into crcStatus_. When a combine block is present, sample and alarm reads split the
 * requested range into runs that are either mapped into the data image or filled with
 * placeholders. initParams puts every member back to the closed state, both for close and after a
 * failed open. A static helper reads only the header of a file's data block, without building a
 * reader.
 */
#include "readers/teal/teal_file_access.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "readers/common/byte_source.h"
#include "readers/teal/include/DllTealFileAccess.h"

namespace qm::readers::teal {
namespace {

// Low two bits of the block mask; getCnctInfoFile reads a data block header only when one of them
// is set, so a mask of 0x04 takes the serial from the information record instead.
constexpr std::int32_t kDataMaskBits = 0x03;
// Byte offset into the data block image where getBasicInfo reads word88 as a 32-bit value.
constexpr std::size_t kWord88At = 88;
constexpr std::size_t kSignedEntries = 3;  // entries that mark a signed file

// Display and event data share the single data_ holder and parser, so only one of them is loaded
// per open.
bool isData(std::uint32_t type) { return type == kDisplayData || type == kEventData; }

}  // namespace

// Types from kSignatureInfo through kLoginInfo take slot type minus 1, so a type of 3 in that
// range lands in slot 2; the combine and CC settings blocks take the last two of the nine slots.
int blockTableSlot(std::uint32_t type) {
  if (type >= kSignatureInfo && type <= kLoginInfo) return static_cast<int>(type) - 1;
  if (type == kCombineInfo) return 7;
  if (type == kCcSettings) return 8;
  return -1;
}

// parser_ is reset before data_, which holds the image it was parsed from; crcStatus_ returns to
// -1, which getCrcStatus reports before any open.
void CDllTealFileAccess::initParams() {
  parser_.reset();
  container_.reset();
  config_.reset();
  opeLog_.reset();
  sgInfo_.reset();
  sgSts_.reset();
  data_.reset();
  login_.reset();
  combine_.reset();
  ccSetting_.reset();
  blockTable_.reset();
  crcStatus_ = -1;
  blockMask_ = 0;
  signedFlag_ = 0;
}

int CDllTealFileAccess::open(const std::string& path, std::int32_t& blockMask) {
  // A reader holds one file at a time; close must come before opening another.
  if (container_) return TEAL_STATUS_ALREADY_OPEN;
  // Every block is read and deciphered here and the file closed again, so
  // the raw bytes are never held beside their deciphered copy.
  std::unique_ptr<ByteSource> source = FileSource::open(path);
  if (!source) return TEAL_STATUS_CANNOT_OPEN;
  auto container = std::make_unique<TealContainer>();
  ContainerOpenResult opened;
  // If the container fails here, nothing has been stored in the members yet, so there is nothing
  // to free.
  if (const int status = container->open(std::move(source), opened); status != TEAL_STATUS_OK) return status;
  container_ = std::move(container);
  // crcStatus_ starts from the container's own status, and the loop below merges each block's
  // status into it.
  crcStatus_ = container_->crcStatus();
  blockMask_ = opened.blockMask;
  // A fresh table with all types 0, which initBlock reads as empty slots.
  blockTable_.emplace();
  for (const DirectoryEntry& entry : container_->directory()) {
    if (const int status = initBlock(entry); status != TEAL_STATUS_OK) {
      // One failing block undoes the whole open, including the container and every block already
      // built.
      initParams();
      return status;
    }
  }
  // All blocks are in memory now; container_ stays alive so informationOf can still read its
  // information record.
  container_->closeRead();
  if (sgInfo_) {
    // The file counts as signed when any of the first three sign-in entries has a nonzero first
    // byte; the scan stops at the first missing entry, so with only entries 0 and 1 present just
    // those two are checked.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kSignedEntries) && sgInfo_->hasEntry(i); ++i) {
      if (sgInfo_->entry(i).u8(0) != 0) signedFlag_ = 1;
    }
  }
  blockMask = blockMask_;
  return TEAL_STATUS_OK;
}

// The first entry of a type wins, and of the two data types, the first data
// block; type 8 and unknown types have no object.
int CDllTealFileAccess::initBlock(const DirectoryEntry& entry) {
  const int slot = blockTableSlot(entry.type);
  // A later entry for a filled slot is skipped, and so is a second data block even of the other
  // data type; skipped entries are not recorded in the table.
  if (slot < 0 || (*blockTable_)[static_cast<std::size_t>(slot)].type != 0 || (isData(entry.type) && data_)) {
    return TEAL_STATUS_OK;
  }
  (*blockTable_)[static_cast<std::size_t>(slot)] = {entry.type, entry.offset, entry.size, entry.word12};
  switch (entry.type) {
    case kSignatureInfo: return initSgInfBlk(entry);
    case kConfiguration: return initConfigBlk(entry);
    case kOperationLog: return initOpeLogBlk(entry);
    case kDisplayData:
    case kEventData: return initDataBlk(entry);
    case kSignatureStatus: return initSgStsBlk(entry);
    case kLoginInfo: return initLoginInfBlk(entry);
    case kCombineInfo: return initCombineInfBlk(entry);
    case kCcSettings: return initCCSettingBlk(entry);
    default: return TEAL_STATUS_OK;
  }
}

int CDllTealFileAccess::readBlock(const DirectoryEntry& entry, BlockImage& out) const {
  // size comes from the directory entry and is set whether or not the read succeeds; initDataBlk,
  // getConfigData and getUserInfoData use it, not bytes.size(), as the image length.
  out.size = entry.size;
  return container_->readBlock(entry, out.bytes);
}

void CDllTealFileAccess::mergeCrcStatus(int blockStatus) {
  // A 1 from either side sticks: container 0 and then block 1 gives 1, and a later block 0 keeps
  // it at 1; any other pair, including the starting -1, gives 0.
  crcStatus_ = crcStatus_ == 1 || blockStatus == 1 ? 1 : 0;
}

// Reads the block, builds its object and merges its CRC status.
template <typename Block>
int CDllTealFileAccess::setUpBlock(const DirectoryEntry& entry, std::unique_ptr<Block>& slot) {
  BlockImage image;
  if (const int status = readBlock(entry, image); status != TEAL_STATUS_OK) return status;
  // The member is assigned only after a successful read, so a failed read leaves it null.
  slot = std::make_unique<Block>(std::move(image));
  mergeCrcStatus(slot->crcStatus());
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::initSgInfBlk(const DirectoryEntry& entry) { return setUpBlock(entry, sgInfo_); }
int CDllTealFileAccess::initConfigBlk(const DirectoryEntry& entry) { return setUpBlock(entry, config_); }
int CDllTealFileAccess::initOpeLogBlk(const DirectoryEntry& entry) { return setUpBlock(entry, opeLog_); }
int CDllTealFileAccess::initSgStsBlk(const DirectoryEntry& entry) { return setUpBlock(entry, sgSts_); }
int CDllTealFileAccess::initLoginInfBlk(const DirectoryEntry& entry) { return setUpBlock(entry, login_); }
int CDllTealFileAccess::initCombineInfBlk(const DirectoryEntry& entry) { return setUpBlock(entry, combine_); }
int CDllTealFileAccess::initCCSettingBlk(const DirectoryEntry& entry) { return setUpBlock(entry, ccSetting_); }

// The image is parsed at the block's size; the holder keeps it for the
// parser's lifetime and for writing back.
int CDllTealFileAccess::initDataBlk(const DirectoryEntry& entry) {
  auto holder = std::make_unique<DataBlockHolder>();
  holder->type = entry.type;
  if (const int status = readBlock(entry, holder->image); status != TEAL_STATUS_OK) return status;
  // Parser and holder are built in locals and moved into the members only when both the read and
  // the parse succeed; a parse failure returns the data image status, not a TEAL one.
  auto parser = std::make_unique<CDataImageParser>(dataimage::kTealVariant);
  if (const int status = parser->parse(std::span(holder->image.bytes.data(), holder->image.size));
      status != dataimage::kImageOk) {
    return status;
  }
  // data_ and parser_ are set together, so a non-null parser_ means data_ is non-null too, which
  // getBasicInfo relies on.
  data_ = std::move(holder);
  parser_ = std::move(parser);
  mergeCrcStatus(parser_->crcStatus());
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getCnctInfo(TealConnectInfo& out) const {
  InformationRecord information;
  // Needs both a parsed data block and a readable information record.
  if (!parser_ || !informationOf(information)) return TEAL_STATUS_NO_HANDLE;
  if (const int status = parser_->getCnctInfo(out.image); status != TEAL_STATUS_OK) return status;
  out.informationWord16 = information.word16;
  out.informationWord28 = information.word28;
  out.saveType = information.saveType;
  out.image.typeWord = blockMask_;
  // With combine information, last becomes the end of the last file block, and count64 is passed
  // through logicalToFile in place.
  if (combine_) {
    FileBlockInfo last;
    if (combine_->count() > 0 && combine_->getFileBlock(static_cast<std::int32_t>(combine_->count() - 1), last) ==
                                     TEAL_STATUS_OK) {
      out.image.last = last.end;
    }
    combine_->logicalToFile(out.image.count64, out.image.count64);
  }
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getBasicInfo(TealBasicInfo& out) const {
  if (!parser_) return TEAL_STATUS_NO_HANDLE;
  // Set before the parser call, so it is filled in even when the parser fails.
  out.signedFlag = signedFlag_;
  if (const int status = parser_->getBasicInfo(out.image); status != TEAL_STATUS_OK) return status;
  out.word88 = data_->image.view().u32(kWord88At);
  return TEAL_STATUS_OK;
}

// These pass-throughs return NO_HANDLE until a data block is parsed, and the parser's own status
// after that.
int CDllTealFileAccess::getChDataInfo(std::int32_t channel, dataimage::ChannelInfo& out) const {
  return parser_ ? parser_->getChDataInfo(channel, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getBatchInfo(dataimage::BatchInfo& out) const {
  return parser_ ? parser_->getBatchInfo(out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getBatchComment(std::int32_t comment, dataimage::BatchComment& out) const {
  return parser_ ? parser_->getBatchComment(comment, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getChAlarmInfo(std::int32_t channel, dataimage::ChannelAlarmInfo& out) const {
  return parser_ ? parser_->getChAlarmInfo(channel, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getMessageInfo(std::int32_t index, dataimage::MessageInfo& out) const {
  return parser_ ? parser_->getMessageInfo(index, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getGroupInfo(std::int32_t group, dataimage::GroupInfo& out) const {
  return parser_ ? parser_->getGroupInfo(group, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getGroupChInfo(std::int32_t group, std::int32_t member,
                                       dataimage::GroupMemberInfo& out) const {
  return parser_ ? parser_->getGroupChInfo(group, member, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getAlarmInfo(std::int32_t index, dataimage::AlarmInfo& out) const {
  return parser_ ? parser_->getAlarmInfo(index, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getTPVEventInfo(std::int32_t index, dataimage::EventInfo& out) const {
  return parser_ ? parser_->getTPVEventInfo(index, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getCtrlModeInfo(std::int32_t index, dataimage::ControlModeInfo& out) const {
  return parser_ ? parser_->getCtrlModeInfo(index, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getLoopInfo(std::int32_t index, dataimage::LoopInfo& out) const {
  return parser_ ? parser_->getLoopInfo(index, out) : TEAL_STATUS_NO_HANDLE;
}
int CDllTealFileAccess::getLostInfoNum(dataimage::LostCounts& out) const {
  return parser_ ? parser_->getLostCounts(out) : TEAL_STATUS_NO_HANDLE;
}

int CDllTealFileAccess::getData(std::int32_t column, std::int32_t first, std::int32_t count, ImageTime* time,
                                void* values, std::int32_t& written) const {
  if (!parser_) return TEAL_STATUS_NO_HANDLE;
  // Without combine information, first and count go straight to the parser as record indices.
  if (!combine_) {
    written = parser_->getData(column, first, count, time, values);
    return TEAL_STATUS_OK;
  }
  written = 0;
  // A negative start or an empty count reads nothing: written stays 0 and the status is OK.
  if (first < 0 || count <= 0) return TEAL_STATUS_OK;
  // Byte width of one value; display files have two columns per channel, so column 5 asks for the
  // width of channel 2.
  const std::size_t width = static_cast<std::size_t>(parser_->valueWidth(parser_->displayFile() ? column / 2 : column));
  // Combine positions are 1-based: first 9 becomes position 10, and an uncovered run reads
  // placeholders from index position - 1.
  std::int64_t position = std::int64_t{first} + 1;
  while (written < count) {
    // Each segment starts at position and is either mapped to data image records starting at
    // target (covered) or held by no record of this file; its length is capped at the count still
    // wanted.
    const CombineSegment segment = combine_->segmentAt(position, count - written);
    // A target outside the int32 range cannot be passed to the parser, so the read stops with what
    // has been written so far.
    if (segment.covered && (segment.target < 0 || segment.target > std::numeric_limits<std::int32_t>::max())) break;
    // Only the first run gets the time pointer, so time describes the first value returned.
    ImageTime* runTime = written == 0 ? time : nullptr;
    void* runValues = static_cast<std::uint8_t*>(values) + width * static_cast<std::size_t>(written);
    const auto length = static_cast<std::int32_t>(segment.length);
    // With first 9 and count 5, a covered segment of length 3 with target 40 fills values 0 to 2
    // from records 40 to 42; an uncovered segment of length 2 then writes placeholders for indices
    // 12 and 13 at byte offset 3 × width.
    const std::int32_t n =
        segment.covered
            ? parser_->getData(column, static_cast<std::int32_t>(segment.target), length, runTime, runValues)
            : parser_->getPlaceholders(column, static_cast<std::int32_t>(position - 1), length, runTime, runValues);
    written += n;
    position += n;
    // A short run ends the read, and written keeps what came back.
    if (n < length) break;
  }
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getAlarm(std::int32_t channel, std::int32_t first, std::int32_t count, std::uint8_t* bits,
                                 std::int32_t& written) const {
  if (!parser_) return TEAL_STATUS_NO_HANDLE;
  if (!combine_) {
    written = parser_->getAlarm(channel, first, count, bits);
    return TEAL_STATUS_OK;
  }
  written = 0;
  // The channel is range-checked here because the uncovered branch below writes bits without
  // asking the parser.
  if (first < 0 || count <= 0 || channel < 0 || channel >= parser_->channelCount()) return TEAL_STATUS_OK;
  std::int64_t position = std::int64_t{first} + 1;
  while (written < count) {
    const CombineSegment segment = combine_->segmentAt(position, count - written);
    std::int32_t n = 0;
    // One byte per record, so bits advances by written.
    if (segment.covered) {
      if (segment.target < 0 || segment.target > std::numeric_limits<std::int32_t>::max()) break;
      n = parser_->getAlarm(channel, static_cast<std::int32_t>(segment.target),
                            static_cast<std::int32_t>(segment.length), bits + written);
    } else {
      // No record of this file: no alarm bits, never another record's.
      const std::int64_t kept = parser_->recordsKept() - (position - 1);
      // Zero bytes stop at the records the image keeps: with 100 kept, position 99 and a segment
      // of length 5, kept is 2, so two zero bytes are written and the short count ends the loop.
      n = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::min(segment.length, kept)));
      std::memset(bits + written, 0, static_cast<std::size_t>(n));
    }
    written += n;
    position += n;
    if (n < segment.length) break;
  }
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getTimes(std::int32_t first, std::int32_t count, std::uint32_t* seconds,
                                 std::int32_t* eighths, std::int32_t& written) const {
  if (!parser_) return TEAL_STATUS_NO_HANDLE;
  // Times get no combine mapping; first goes to the parser as given.
  written = parser_->getTimes(first, count, seconds, eighths);
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getSigninInf(std::int32_t& count, std::int32_t& byte2) const {
  // Outputs are zeroed first, so a missing block still leaves defined counts.
  count = 0;
  byte2 = 0;
  if (!sgInfo_) return TEAL_STATUS_NO_BLOCK;
  count = static_cast<std::int32_t>(sgInfo_->count());
  byte2 = sgInfo_->byte2();
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getEachSigninInf(std::int32_t index, SignInEntry& out) const {
  return sgInfo_ ? sgInfo_->getEntry(index, out) : TEAL_STATUS_NO_BLOCK;
}

int CDllTealFileAccess::getSigninSts(std::int32_t& count) const {
  count = sgSts_ ? static_cast<std::int32_t>(sgSts_->count()) : 0;
  return sgSts_ ? TEAL_STATUS_OK : TEAL_STATUS_NO_BLOCK;
}

int CDllTealFileAccess::getEachSigninSts(std::int32_t index, SignatureEntry& out) const {
  return sgSts_ ? sgSts_->getEntry(index, out) : TEAL_STATUS_NO_BLOCK;
}

int CDllTealFileAccess::getOpeLogInf(std::uint32_t& count) const {
  count = opeLog_ ? opeLog_->count() : 0;
  return opeLog_ ? TEAL_STATUS_OK : TEAL_STATUS_NO_BLOCK;
}

int CDllTealFileAccess::getEachOpeLoginf(std::int32_t index, LogEntry& out) const {
  return opeLog_ ? opeLog_->getEntry(index, out) : TEAL_STATUS_NO_BLOCK;
}

int CDllTealFileAccess::getConfigInfo(ConfigInfo& out) const {
  InformationRecord information;
  // Needs both the configuration block and the container's information record; if either is
  // missing the result is NO_BLOCK.
  if (!config_ || !informationOf(information)) return TEAL_STATUS_NO_BLOCK;
  config_->getFields(out);
  out.informationWord16 = information.word16;
  out.informationWord28 = information.word28;
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getConfigData(const std::uint8_t*& data, std::uint32_t& size) const {
  if (!config_) return TEAL_STATUS_NO_BLOCK;
  // data points into the block's own image and stays valid only until close, or until the block
  // object is replaced; size is the directory size.
  data = config_->image().bytes.data();
  size = config_->image().size;
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getUserInfoData(const std::uint8_t*& data, std::uint32_t& size) const {
  if (!login_) return TEAL_STATUS_NO_BLOCK;
  // Same lifetime rule as getConfigData.
  data = login_->image().bytes.data();
  size = login_->image().size;
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getBlockNum(std::uint32_t& count, std::int32_t& counted) const {
  if (!combine_) return TEAL_STATUS_NO_HANDLE;
  count = combine_->count();
  counted = combine_->anyCounted() ? 1 : 0;
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getFileBlockInfo(std::int32_t index, FileBlockInfo& out) const {
  if (!combine_) return TEAL_STATUS_NO_HANDLE;
  combine_->getFileBlock(index, out);  // an index not below the count writes nothing
  return TEAL_STATUS_OK;
}

// 1 when a file block holds the serial (or there is no combine information
// and the serial comes back as it is), 0 when none holds it.
int CDllTealFileAccess::getLogicalStSerial(std::uint32_t serial, std::uint32_t& out) const {
  if (!combine_) {
    out = serial;
    // The serial is still copied out, so a caller that ignores the status gets the unmapped value.
    return TEAL_STATUS_NO_HANDLE;
  }
  return combine_->logicalToFile(serial, out) ? 1 : 0;
}

bool CDllTealFileAccess::informationOf(InformationRecord& out) const {
  // The container lives from open to close, so information queries keep working after its read
  // side is closed.
  return container_ && container_->information(out) == TEAL_STATUS_OK;
}

int CDllTealFileAccess::getProcessType(std::int32_t& out) const {
  InformationRecord information;
  // out is left untouched when there is no information record.
  if (!informationOf(information)) return TEAL_STATUS_NO_HANDLE;
  out = information.processType;
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getSaveType(std::int32_t& out) const {
  InformationRecord information;
  if (!informationOf(information)) return TEAL_STATUS_NO_HANDLE;
  out = information.saveType;
  return TEAL_STATUS_OK;
}

int CDllTealFileAccess::getCompatiID(std::int32_t& out) const {
  InformationRecord information;
  if (!informationOf(information)) return TEAL_STATUS_NO_HANDLE;
  out = information.compatibilityId;
  return TEAL_STATUS_OK;
}

// Uses its own temporary container and changes no reader state, so it works without open; out is
// assigned only when everything succeeds.
int CDllTealFileAccess::getCnctInfoFile(const std::string& path, TealConnectInfo& out) {
  auto file = FileSource::open(path);
  if (!file) return TEAL_STATUS_CANNOT_OPEN;
  TealContainer container;
  ContainerOpenResult opened;
  if (const int status = container.open(std::move(file), opened); status != TEAL_STATUS_OK) return status;
  InformationRecord information;
  // A container that opens but has no readable information record reports NO_RECORD.
  if (container.information(information) != TEAL_STATUS_OK) return TEAL_STATUS_NO_RECORD;
  TealConnectInfo result;
  result.informationWord16 = information.word16;
  result.informationWord28 = information.word28;
  result.saveType = information.saveType;
  // Only the first data block's header is read; unlike getCnctInfo, neither the block mask nor the
  // combine mapping is applied.
  if (opened.blockMask & kDataMaskBits) {
    for (const DirectoryEntry& entry : container.directory()) {
      if (!isData(entry.type)) continue;
      std::vector<std::uint8_t> head;
      if (const int status = container.readBlock(entry, head, dataimage::kHeaderSize); status != TEAL_STATUS_OK) {
        return status;
      }
      // A block smaller than the header size is cut to its own size, so checkHeader sees only
      // bytes of this block.
      head.resize(std::min<std::size_t>(head.size(), entry.size));
      if (const int status = CDataImageParser::checkHeader(dataimage::kTealVariant, head, result.image);
          status != dataimage::kImageOk) {
        return status;
      }
      break;
    }
  } else {
    // Without a data block, the serial comes from the information record, up to its first NUL or
    // kSerialWidth bytes.
    result.image.serial.assign(information.serial.data(), strnlen(information.serial.data(), kSerialWidth));
  }
  out = std::move(result);
  return TEAL_STATUS_OK;
}

}  // namespace qm::readers::teal
