// The Teal reader object: the container, one object per block it holds,
// the data image parser of its data block, and the writers that put the
// container back on disk. The file is read whole at open and closed again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "readers/dataimage/data_image_parser.h"
#include "readers/teal/teal_blocks.h"
#include "readers/teal/teal_container.h"

namespace qm::readers::teal {

using dataimage::CDataImageParser;

// One record per block type 1 to 7, 9 and 10, kept for the write path.
struct BlockTableEntry {
  std::uint32_t type = 0;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t word12 = 0;
};
inline constexpr std::size_t kBlockTableSlots = 9;
using BlockTable = std::array<BlockTableEntry, kBlockTableSlots>;
// The slot of a block type; -1 for a type without one.
int blockTableSlot(std::uint32_t type);

// getCnctInfo: the image's outputs with output 8 replaced by the block
// mask, the container's words and the save type.
struct TealConnectInfo {
  dataimage::ConnectInfo image;
  std::uint32_t informationWord16 = 0;
  std::uint32_t informationWord28 = 0;
  std::int32_t saveType = 0;
};

struct TealBasicInfo {
  dataimage::BasicInfo image;
  std::uint32_t word88 = 0;
  std::int32_t signedFlag = 0;
};

class CDllTealFileAccess {
 public:
  CDllTealFileAccess() = default;
  CDllTealFileAccess(const CDllTealFileAccess&) = delete;
  CDllTealFileAccess& operator=(const CDllTealFileAccess&) = delete;
  CDllTealFileAccess(CDllTealFileAccess&&) = default;
  CDllTealFileAccess& operator=(CDllTealFileAccess&&) = default;

  // 0, or the container's or the data image's status; everything is freed
  // on failure.
  int open(const std::string& path, std::int32_t& blockMask);
  void close() { initParams(); }
  int getCrcStatus() const { return crcStatus_; }

  int getCnctInfo(TealConnectInfo& out) const;
  int getBasicInfo(TealBasicInfo& out) const;
  int getChDataInfo(std::int32_t channel, dataimage::ChannelInfo& out) const;
  int getBatchInfo(dataimage::BatchInfo& out) const;
  int getBatchComment(std::int32_t comment, dataimage::BatchComment& out) const;
  int getChAlarmInfo(std::int32_t channel, dataimage::ChannelAlarmInfo& out) const;
  int getMessageInfo(std::int32_t index, dataimage::MessageInfo& out) const;
  int getGroupInfo(std::int32_t group, dataimage::GroupInfo& out) const;
  int getGroupChInfo(std::int32_t group, std::int32_t member, dataimage::GroupMemberInfo& out) const;
  int getAlarmInfo(std::int32_t index, dataimage::AlarmInfo& out) const;
  int getTPVEventInfo(std::int32_t index, dataimage::EventInfo& out) const;
  int getCtrlModeInfo(std::int32_t index, dataimage::ControlModeInfo& out) const;
  int getLoopInfo(std::int32_t index, dataimage::LoopInfo& out) const;
  int getLostInfoNum(dataimage::LostCounts& out) const;

  // Sample runs from file position first + 1; with combine information each
  // position is read where its file block maps it (placeholders, or alarm
  // bytes 0, where none covers it).
  int getData(std::int32_t column, std::int32_t first, std::int32_t count, ImageTime* time, void* values,
              std::int32_t& written) const;
  int getAlarm(std::int32_t channel, std::int32_t first, std::int32_t count, std::uint8_t* bits,
               std::int32_t& written) const;
  int getTimes(std::int32_t first, std::int32_t count, std::uint32_t* seconds, std::int32_t* eighths,
               std::int32_t& written) const;

  // Block queries: 11 without the block (counts 0), 3 for an index not
  // below the count.
  int getSigninInf(std::int32_t& count, std::int32_t& byte2) const;
  int getEachSigninInf(std::int32_t index, SignInEntry& out) const;
  int getSigninSts(std::int32_t& count) const;
  int getEachSigninSts(std::int32_t index, SignatureEntry& out) const;
  int getOpeLogInf(std::uint32_t& count) const;
  int getEachOpeLoginf(std::int32_t index, LogEntry& out) const;
  int getConfigInfo(ConfigInfo& out) const;
  int getConfigData(const std::uint8_t*& data, std::uint32_t& size) const;
  int getUserInfoData(const std::uint8_t*& data, std::uint32_t& size) const;
  // Combine information: 1 without the block.
  int getBlockNum(std::uint32_t& count, std::int32_t& counted) const;
  int getFileBlockInfo(std::int32_t index, FileBlockInfo& out) const;
  int getLogicalStSerial(std::uint32_t serial, std::uint32_t& out) const;
  // Information-area fields: 1 without a container.
  int getProcessType(std::int32_t& out) const;
  int getSaveType(std::int32_t& out) const;
  int getCompatiID(std::int32_t& out) const;

  // The header check of a file's data block, without opening a reader.
  static int getCnctInfoFile(const std::string& path, TealConnectInfo& out);

  // The owned objects; nullptr when absent.
  const CDataImageParser* getDatafp() const { return parser_.get(); }
  const ConfigurationBlock* getConfigfp() const { return config_.get(); }
  const OperationLogBlock* getOpeLogfp() const { return opeLog_.get(); }
  const SignatureInfoBlock* getSgInfofp() const { return sgInfo_.get(); }
  const SignatureStatusBlock* getSgStsfp() const { return sgSts_.get(); }
  const DataBlockHolder* getmemDatafp() const { return data_.get(); }
  const LoginInfoBlock* getLoginInff() const { return login_.get(); }
  const CombineInfoBlock* geCombineInffp() const { return combine_.get(); }
  const CcSettingBlock* getCCSettingInff() const { return ccSetting_.get(); }
  const BlockTable* getinfBlkfp() const { return blockTable_ ? &*blockTable_ : nullptr; }

  // Writers. Each writes the whole container to a new file (the path, else
  // the path with "0" to "9" appended) and changes the blocks in memory only
  // once that file is complete. 0, 3, 9, 11 or 13.
  int applySignature(const std::string& path, std::int32_t index, std::int32_t status, const char* signer,
                     const char* comment, const char* text);
  int disableUser(const std::string& path, std::int32_t index);
  static int createConfig(const std::string& path, const std::uint8_t* data, std::int32_t length,
                          std::uint8_t kind, const char* serial, std::uint16_t compatibilityId);

 protected:
  int createFile(const std::string& path);
  void initParams();

  int initSgInfBlk(const DirectoryEntry& entry);
  int initConfigBlk(const DirectoryEntry& entry);
  int initOpeLogBlk(const DirectoryEntry& entry);
  int initDataBlk(const DirectoryEntry& entry);
  int initSgStsBlk(const DirectoryEntry& entry);
  int initLoginInfBlk(const DirectoryEntry& entry);
  int initCombineInfBlk(const DirectoryEntry& entry);
  int initCCSettingBlk(const DirectoryEntry& entry);

 private:
  // Blocks a writer replaces; the others are written from the objects.
  struct Replacements {
    const BlockImage* signatureInfo = nullptr;
    const BlockImage* signatureStatus = nullptr;
    const BlockImage* operationLog = nullptr;
    const BlockImage* loginInfo = nullptr;
  };

  int initBlock(const DirectoryEntry& entry);
  template <typename Block>
  int setUpBlock(const DirectoryEntry& entry, std::unique_ptr<Block>& slot);
  int readBlock(const DirectoryEntry& entry, BlockImage& out) const;
  void mergeCrcStatus(int blockStatus);
  bool informationOf(InformationRecord& out) const;
  const BlockImage* imageOf(std::uint32_t type, const Replacements& replaced) const;
  int writeContainer(const std::string& path, const std::vector<DirectoryEntry>& directory,
                     const Replacements& replaced);
  // Offsets and sizes of the block table as the container's directory now has them.
  void refreshBlockTable();

  std::unique_ptr<CDataImageParser> parser_;
  std::unique_ptr<TealContainer> container_;
  std::unique_ptr<ConfigurationBlock> config_;
  std::unique_ptr<OperationLogBlock> opeLog_;
  std::unique_ptr<SignatureInfoBlock> sgInfo_;
  std::unique_ptr<SignatureStatusBlock> sgSts_;
  std::unique_ptr<DataBlockHolder> data_;
  std::unique_ptr<LoginInfoBlock> login_;
  std::unique_ptr<CombineInfoBlock> combine_;
  std::unique_ptr<CcSettingBlock> ccSetting_;
  std::optional<BlockTable> blockTable_;
  int crcStatus_ = -1;
  std::int32_t blockMask_ = 0;
  std::int32_t signedFlag_ = 0;
};

}  // namespace qm::readers::teal
