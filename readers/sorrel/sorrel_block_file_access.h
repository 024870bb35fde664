// CSorrelBlockFileAccess: the reader of typed-block Sorrel files (.vsd,
// .vse). It reads the whole file into block objects at open, answers from
// memory, and can edit the file: disable a login user, append a log entry,
// sign a slot, and write the file back in one step.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "fileio/posix_file.h"
#include "readers/common/byte_source.h"
#include "readers/sorrel/sorrel_file_access.h"
#include "readers/sorrel/sorrel_small_blocks.h"

namespace qm::readers::sorrel {

// Declares the typed-block reader and its fixed sizes. The Kind enumeration is the shared index
// into the per-kind arrays: objects_ owns one block object per kind, and present_ holds plain
// pointers that stay null for kinds not marked present. blockOrder_ and blockCount_ keep a list of
// raw block type numbers. The public getters reach a block through need(), which turns a missing
// file or block into a status code before any cast, and state_ records which State value the
// reader is in.
inline constexpr std::size_t kFileHeaderSize = 40;
// Equals the number of Kind enumerators, so every Kind value is a valid index into the arrays
// sized by it.
inline constexpr std::size_t kMaxBlocks = 9;

class CSorrelBlockFileAccess final : public CDllSorrelFileAccess {
 public:
  // The values are fixed because state() hands state_ back as a plain std::int32_t, not as the
  // enum.
  enum State : std::int32_t { kNoFile = 0, kRead = 1, kEditing = 2 };

  std::int32_t OpenReadFile(const char* path) override;
  // The same from any byte source (memory images in tests and fuzzing);
  // such a reader cannot be edited.
  std::int32_t openSource(const ByteSource& source);
  // Returns the raw State value, so 0 means no file is loaded, 1 read and 2 editing.
  std::int32_t state() const { return state_; }
  // 1 when the header or any block came with a checksum mismatch.
  std::int32_t crcStatus() const { return crcStatus_; }

  // The data slots answer from the data block.
  std::int32_t GetCnctInfo(const CnctInfo& out) override;
  std::int32_t GetCommonInfo(const CommonInfo& out) override;
  std::int32_t GetChannelNumInfo(std::int32_t* total, std::int32_t* measured, std::int32_t* math,
                                 std::int32_t* external) override;
  std::int32_t GetGroupNumInfo(std::int32_t* groups, std::int32_t* word16) override;
  std::int32_t GetBatchInfo(std::int32_t* startKind, std::int32_t* stopKind, char* startUser, char* stopUser,
                            std::int32_t* present, std::int32_t* one) override;
  std::int32_t GetBatchNames(char* name, std::int32_t* number, std::int32_t* field66) override;
  std::int32_t GetBatchDescriptionNum() override;
  std::int32_t GetBatchDescriptionData(std::int32_t index, std::uint8_t* record) override;
  std::int32_t GetBatchDescription(std::int32_t index, char* title, char* text) override;
  std::int32_t GetBatchCommentNum() override;
  std::int32_t GetBatchCommentData(std::int32_t index, std::uint8_t* record) override;
  std::int32_t GetBatchComment(std::int32_t index, std::int32_t* seconds, std::int32_t* ms, char* user,
                               char* text) override;
  std::int32_t GetSampleDataInfo(const SampleDataInfo& out) override;
  std::int32_t GetMessageNum(std::int32_t* count) override;
  std::int32_t GetMessageData(std::int32_t index, std::uint8_t* record, std::int32_t* seconds,
                              std::int32_t* ms) override;
  std::int32_t GetMessage(std::int32_t index, const MessageInfo& out) override;
  std::int32_t GetGroupInfo(std::int32_t index, char* name, std::int32_t* channelCount, std::int32_t* groupNumber,
                            std::int32_t* valid) override;
  std::int32_t GetGroupChannelInfo(std::int32_t group, std::int32_t slot, const GroupChannelInfo& out) override;
  std::int32_t GetGroupChInfo(std::int32_t group, std::int32_t slot, const GroupChInfo& out) override;
  std::int32_t GetChannelInfo(std::int32_t index, const ChannelInfo& out) override;
  std::int32_t GetData(std::int32_t channel, std::int32_t first, std::int32_t valueIndex, std::int32_t count,
                       void* buffer, std::int32_t* seconds, std::int32_t* ms, std::int32_t perSampleTimes) override;
  std::int32_t GetAlarmData(std::int32_t channel, std::int32_t first, std::int32_t count,
                            std::uint8_t* bits) override;
  std::int32_t GetAlarmEventData(std::int32_t index, std::uint8_t* record) override;
  std::int32_t GetTagNoExFlag() override;
  std::int32_t GetTagNo(std::int32_t channel, char* text) override;
  std::int32_t GetTagExFlag() override;
  std::int32_t GetTag(std::int32_t channel, char* text) override;
  std::int32_t GetHostName(char* name) override;
  std::int32_t GetAlarmLevelColor(std::int32_t level, std::int32_t* colour) override;
  std::int32_t GetSampleNumberInfo(std::int32_t* sampleNumber) override;

  // The other blocks and the edit path.
  std::int32_t OpenForEdit() override;
  std::int32_t CommitEdit() override;
  std::int32_t GetProcessType(std::int32_t* type) override;
  std::int32_t GetLoginUserNum(std::int32_t* count) override;
  std::int32_t GetLoginUserData(std::int32_t index, std::uint8_t* record) override;
  std::int32_t GetLoginUserInfo(std::int32_t index, std::uint8_t* record) override;
  std::int32_t DisableLoginUser(std::int32_t index) override;
  std::int32_t GetLogNum(std::int32_t* count) override;
  std::int32_t GetLogInfo(std::int32_t index, std::uint8_t* record) override;
  std::int32_t GetSubLogInfo(std::int32_t index, std::int32_t sub, std::uint8_t* record) override;
  std::int32_t AddLogEntry(std::int32_t code, std::int32_t length, const char* text, const void* value) override;
  std::int32_t GetSignatureNum(std::int32_t* count) override;
  std::int32_t GetSignatureInfo(std::int32_t index, std::uint8_t* record) override;
  std::int32_t ApplySignature(std::int32_t index, const char* first, const char* second,
                              std::int32_t value) override;
  std::int32_t GetBlock6Value1(std::int32_t* value) override;
  std::int32_t GetBlock6Value2(std::int32_t* value) override;
  std::int32_t GetBlock6Value3(std::int32_t* value) override;
  std::int32_t GetBlock6Texts(char* first, char* third) override;
  std::int32_t GetBlock6Text2(char* second) override;
  std::int32_t GetBlock6Value4(std::int32_t* value) override;
  std::int32_t GetBlock6EntryNum(std::int32_t* count) override;
  std::int32_t GetBlock6Entry(std::int32_t index, std::uint8_t* record) override;
  std::int32_t GetBlock11Info(void* record) override;
  std::int32_t GetBlock3Size(std::int32_t* size) override;
  std::int32_t GetBlock3Data(std::uint8_t* buffer, std::int32_t length) override;

 private:
  // Block kind indexes; 7 is never filled.
  enum Kind : std::size_t {
    // Each enumerator's value is its array index, from kProcessKind at 0 to kBlock11Kind at 8, so
    // index 7 stays reserved for kUnusedKind.
    kProcessKind, kLoginKind, kBlock3Kind, kLogKind, kSignatureKind, kBlock6Kind, kDataKind, kUnusedKind, kBlock11Kind
  };
  // An empty optional means the type number matches no Kind, so an unknown type never becomes an
  // index into the block arrays.
  static std::optional<Kind> kindOf(std::uint32_t type);
  // Returns a reference, so it always yields an object for the kind, whereas present() may yield
  // null.
  CSorrelBlock& objectOf(Kind kind);
  template <typename Block>
  Block* present(Kind kind) const {
    return static_cast<Block*>(present_[kind]);
  }
  // 11 without a file, 3 without the block, else 0 and the block.
  template <typename Block>
  std::int32_t need(Kind kind, Block*& block) const;

  std::int32_t readFile(const ByteSource& file);
  std::int32_t writeFile();
  std::int32_t failCommit(std::int32_t status);
  // Const, so filling a group slot leaves the reader unchanged; it takes the wider
  // GroupChannelInfo only through the pointer more.
  std::int32_t groupSlot(std::int32_t group, std::int32_t slot, const GroupChInfo& out, std::size_t marks,
                         const GroupChannelInfo* more) const;
  // Const; the numbers flag selects between two texts for the same index, matching the shape
  // shared by GetTagNo and GetTag.
  std::int32_t tagText(std::int32_t index, bool numbers, char* text) const;
  // Only the value 1 in header byte 6 counts as big-endian; any other byte value gives false.
  bool headerBigEndian() const { return header_[6] == 1; }
  std::uint32_t headerWord(std::size_t offset) const;

  std::int32_t state_ = kNoFile;
  // Starts at 0, so before a read no entry of blockOrder_ is counted.
  std::size_t blockCount_ = 0;
  std::array<std::uint32_t, kMaxBlocks> blockOrder_{};
  // Value-initialised to all null, so present() returns null for every kind until a block is
  // recorded here.
  std::array<CSorrelBlock*, kMaxBlocks> present_{};
  // Owns the block objects, one slot per Kind; they are destroyed together with the reader.
  std::array<std::unique_ptr<CSorrelBlock>, kMaxBlocks> objects_;
  bool kindTwice_ = false;
  std::filesystem::path path_;
  fileio::FileIdentity identity_;
  // Empty at construction, so a reader that has only been read holds no lock.
  std::optional<fileio::FileDescriptor> held_;  // the edit lock
  // Being kept in file order, multi-byte fields must be read through headerWord() rather than
  // copied directly.
  std::array<std::uint8_t, kFileHeaderSize> header_{};  // as read: file order
  // Holds one block head of kBlockHeadSize bytes; endMarkerRead_ says whether these bytes were
  // filled.
  std::array<std::uint8_t, kBlockHeadSize> endMarker_{};  // as read and deciphered
  bool endMarkerRead_ = false;
  std::int32_t headerCrcError_ = -1;
  // Both start at -1, so before any file is read crcStatus() reports -1, which differs from the
  // mismatch value 1.
  std::int32_t crcStatus_ = -1;
};

}  // namespace qm::readers::sorrel
