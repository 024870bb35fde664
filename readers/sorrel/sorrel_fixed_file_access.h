// CSorrelFixedFileAccess: the reader of fixed-layout Sorrel files (.vad,
// .vae). Its parser reads all tables at open; this class unpacks them into
// the outputs of the reader interface.
#pragma once

#include <memory>
#include <vector>

#include "readers/common/byte_source.h"
#include "readers/sorrel/sorrel_file_access.h"
#include "readers/sorrel/sorrel_fixed_parser.h"
#include "readers/sorrel/sorrel_time.h"

namespace qm::readers::sorrel {

class CSorrelFixedFileAccess final : public CDllSorrelFileAccess {
 public:
  std::int32_t OpenReadFile(const char* path) override;
  // The same from any byte source (memory images in tests and fuzzing).
  std::int32_t openSource(std::unique_ptr<ByteSource> source);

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

 private:
  // The time of a sample position, and of a sample number.
  TimePair positionTime(std::int64_t position) const;
  TimePair sampleTime(std::int64_t sampleNumber) const;
  TimePair stored(const ByteView& v, std::size_t offset) const;
  std::int32_t groupSlot(std::int32_t group, std::int32_t slot, const GroupChInfo& out, std::size_t marks,
                         const GroupChannelInfo* more);
  std::int32_t tagText(std::int32_t channel, bool numbers, char* text) const;

  std::unique_ptr<CSorrelFixedFileParser> parser_;
  // Kept between data reads, so that a run of single-sample reads (one a
  // sample for its time) allocates nothing, and records read last (the
  // channels of one block, one after the other) are not read again.
  std::vector<std::uint8_t> values_, chunk_;
  std::int32_t chunkFirst_ = 0, chunkRecords_ = 0;  // the records chunk_ holds
  std::vector<TimePair> times_;
};

}  // namespace qm::readers::sorrel
