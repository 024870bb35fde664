// The reader interface both Sorrel file layouts implement. Every operation
// returns a status of DllSorrelFileAccess.h unless it says it returns a
// value; outputs are pointers, and an operation that fails writes none.
#pragma once

#include <cstdint>

#include "readers/sorrel/include/DllSorrelFileAccess.h"

namespace qm::readers::sorrel {

// Sizes of the records some operations copy out whole.
inline constexpr std::size_t kMessageRecordSize = 104;
// GetAlarmEventData copies exactly this many bytes into the caller's record before patching it, so
// that buffer must hold at least kAlarmRecordSize bytes.
inline constexpr std::size_t kAlarmRecordSize = 32;
inline constexpr std::size_t kDescriptionRecordSize = 56;
// The fixed layout's GetBatchComment keeps a buffer of this size for GetBatchCommentData to fill,
// then unpacks that buffer into the separate outputs.
inline constexpr std::size_t kCommentRecordSize = 88;
inline constexpr std::size_t kLoginUserRecordSize = 88;
inline constexpr std::size_t kLogRecordSize = 84;
inline constexpr std::size_t kSubLogRecordSize = 80;
inline constexpr std::size_t kSignatureRecordSize = 80;
inline constexpr std::size_t kBlock6EntrySize = 136;

// Output pointers for GetCnctInfo. firstSample and lastSample take 64-bit sample numbers through
// putWords. words24 must point at room for four int32 values, because the fixed layout writes them
// one by one after a null check. deviceCode is built from the file's class, file kind and model
// bits.
struct CnctInfo {
  char* serial; std::int32_t* firstSample; std::int32_t* lastSample; std::int32_t* startSeconds;
  std::int32_t* startMs; std::int32_t* endSeconds; std::int32_t* endMs; std::int32_t* deviceCode;
  std::int32_t* word60; std::int32_t* startCondition; std::int32_t* dividingCondition; std::int32_t* words24;
  std::int32_t* word40;
};

// Output pointers for GetCommonInfo. In the fixed layout, fourth is always 1, and crcFlag is 1
// only when the parser reports a CRC mismatch. field68 and field70 carry the same start and
// dividing conditions that GetCnctInfo reports.
struct CommonInfo {
  char* model; std::int32_t* word40; std::int32_t* field54; std::int32_t* word56; std::int32_t* fourth;
  std::int32_t* field66; std::int32_t* field68; std::int32_t* field70; char* fileMessage;
  std::int32_t* field188; std::int32_t* crcFlag;
};

// Output pointers for GetSampleDataInfo. In the fixed layout, triggerPosition is the trigger
// sample minus the first sample, cut to 32 bits, and four is always 4.
struct SampleDataInfo {
  std::int32_t* firstSample; std::int32_t* lastSample; std::int32_t* triggerPosition;
  std::int32_t* triggerSeconds; std::int32_t* triggerMs; std::int32_t* intervalMs; std::int32_t* dataCount;
  std::int32_t* alarmStateCount; std::int32_t* alarmCount; std::int32_t* four;
};

// Output pointers for GetMessage. Two separate time pairs go out: the time of the message's sample
// and the time stored in the message record.
struct MessageInfo {
  std::int32_t* position; char* user; std::int32_t* number; std::int32_t* word0; std::int32_t* word4;
  char* text; std::int32_t* entryKind; std::int32_t* groupMask; std::int32_t* seconds1; std::int32_t* ms1;
  std::int32_t* seconds2; std::int32_t* ms2;
};

// Output pointers for one channel slot of a group. In the fixed layout, an empty slot writes -1 to
// channel and leaves every other output untouched. GetGroupChInfo fills only the first two marks.
struct GroupChInfo {
  std::int32_t* channel; std::int32_t* one; double* scaleLow; double* scaleHigh; std::int32_t* rawLow;
  std::int32_t* rawHigh; std::int32_t* mark1Shown; std::int32_t* mark2Shown; double* mark1Value;
  double* mark2Value; std::int32_t* colour; std::int32_t* displayFlag; std::int32_t* logFlag;
};

// Slot 19 adds the third and fourth marks to slot 20's outputs.
struct GroupChannelInfo {
  // Filled exactly as GetGroupChInfo would fill it, except that more marks are written.
  GroupChInfo base;
  std::int32_t* mark3Shown; std::int32_t* mark4Shown; double* mark3Value; double* mark4Value;
};

struct ChannelInfo {
  std::int32_t* kind; std::int32_t* valueType; char* identifier; char* tag; char* unit;
  std::int32_t* decimals; double* scaleLow; double* scaleHigh; std::int32_t* colour; std::int32_t* logFlag;
  std::int32_t* scaleKind; std::int32_t* logLow; std::int32_t* logHigh;
  // Both optional pointers may be null when the caller does not want these values.
  std::int32_t* field40;  // optional
  std::int32_t* field6;   // optional
};

// Abstract reader that each file layout overrides. The pure operations are shared by both layouts.
// The virtual ones with bodies below answer SORREL_STATUS_NOT_SUPPORTED unless a layout overrides
// them.
class CDllSorrelFileAccess {
 public:
  virtual ~CDllSorrelFileAccess() = default;

  virtual std::int32_t GetCnctInfo(const CnctInfo& out) = 0;
  // Must succeed before the other operations can return data. In the fixed layout, they answer
  // SORREL_STATUS_NO_FILE until then.
  virtual std::int32_t OpenReadFile(const char* path) = 0;
  virtual std::int32_t GetCommonInfo(const CommonInfo& out) = 0;
  virtual std::int32_t GetChannelNumInfo(std::int32_t* total, std::int32_t* measured, std::int32_t* math,
                                         std::int32_t* external) = 0;
  virtual std::int32_t GetGroupNumInfo(std::int32_t* groups, std::int32_t* word16) = 0;
  virtual std::int32_t GetBatchInfo(std::int32_t* startKind, std::int32_t* stopKind, char* startUser,
                                    char* stopUser, std::int32_t* present, std::int32_t* one) = 0;
  virtual std::int32_t GetBatchNames(char* name, std::int32_t* number, std::int32_t* field66) = 0;
  // Returns a row count rather than a status. The fixed layout returns 1 when no file is open.
  virtual std::int32_t GetBatchDescriptionNum() = 0;  // a value
  virtual std::int32_t GetBatchDescriptionData(std::int32_t index, std::uint8_t* record) = 0;
  virtual std::int32_t GetBatchDescription(std::int32_t index, char* title, char* text) = 0;
  // Returns a count rather than a status. The fixed layout returns 1 when no file is open.
  virtual std::int32_t GetBatchCommentNum() = 0;  // a value
  virtual std::int32_t GetBatchCommentData(std::int32_t index, std::uint8_t* record) = 0;
  virtual std::int32_t GetBatchComment(std::int32_t index, std::int32_t* seconds, std::int32_t* ms, char* user,
                                       char* text) = 0;
  virtual std::int32_t GetSampleDataInfo(const SampleDataInfo& out) = 0;
  virtual std::int32_t GetMessageNum(std::int32_t* count) = 0;
  virtual std::int32_t GetMessageData(std::int32_t index, std::uint8_t* record, std::int32_t* seconds,
                                      std::int32_t* ms) = 0;
  virtual std::int32_t GetMessage(std::int32_t index, const MessageInfo& out) = 0;
  virtual std::int32_t GetGroupInfo(std::int32_t index, char* name, std::int32_t* channelCount,
                                    std::int32_t* groupNumber, std::int32_t* valid) = 0;
  virtual std::int32_t GetGroupChannelInfo(std::int32_t group, std::int32_t slot, const GroupChannelInfo& out) = 0;
  virtual std::int32_t GetGroupChInfo(std::int32_t group, std::int32_t slot, const GroupChInfo& out) = 0;
  virtual std::int32_t GetChannelInfo(std::int32_t index, const ChannelInfo& out) = 0;
  // buffer receives count values of the channel's own width, starting at sample position first.
  // With perSampleTimes non-zero, seconds and ms are arrays of count entries. Otherwise each
  // receives the single time of position first.
  virtual std::int32_t GetData(std::int32_t channel, std::int32_t first, std::int32_t valueIndex,
                               std::int32_t count, void* buffer, std::int32_t* seconds, std::int32_t* ms,
                               std::int32_t perSampleTimes) = 0;
  // bits receives one byte per sample, and bit k is set while alarm level k is active.
  virtual std::int32_t GetAlarmData(std::int32_t channel, std::int32_t first, std::int32_t count,
                                    std::uint8_t* bits) = 0;
  virtual std::int32_t GetAlarmEventData(std::int32_t index, std::uint8_t* record) = 0;
  // Returns a flag rather than a status. In the fixed layout it is 0 when the tag number list was
  // read, 3 when it was not, and 1 with no file open.
  virtual std::int32_t GetTagNoExFlag() = 0;  // a value
  virtual std::int32_t GetTagNo(std::int32_t channel, char* text) = 0;
  // Returns a flag rather than a status, with the same values as GetTagNoExFlag but for the tag
  // list.
  virtual std::int32_t GetTagExFlag() = 0;  // a value
  virtual std::int32_t GetTag(std::int32_t channel, char* text) = 0;
  virtual std::int32_t GetHostName(char* name) = 0;
  // In the fixed layout, a stored colour of zero is reported as SORREL_STATUS_NOT_FOUND rather
  // than written out.
  virtual std::int32_t GetAlarmLevelColor(std::int32_t level, std::int32_t* colour) = 0;
  virtual std::int32_t GetSampleNumberInfo(std::int32_t* sampleNumber) = 0;

  // Operations of the block-file layout; the fixed layout offers none.
  virtual std::int32_t OpenForEdit() { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t CommitEdit() { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetProcessType(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetLoginUserNum(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetLoginUserData(std::int32_t, std::uint8_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetLoginUserInfo(std::int32_t, std::uint8_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t DisableLoginUser(std::int32_t) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetLogNum(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetLogInfo(std::int32_t, std::uint8_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetSubLogInfo(std::int32_t, std::int32_t, std::uint8_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t AddLogEntry(std::int32_t, std::int32_t, const char*, const void*) {
    return SORREL_STATUS_NOT_SUPPORTED;
  }
  virtual std::int32_t GetSignatureNum(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetSignatureInfo(std::int32_t, std::uint8_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t ApplySignature(std::int32_t, const char*, const char*, std::int32_t) {
    return SORREL_STATUS_NOT_SUPPORTED;
  }
  virtual std::int32_t GetBlock6Value1(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetBlock6Value2(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetBlock6Value3(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetBlock6Texts(char*, char*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetBlock6Text2(char*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetBlock6Value4(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetBlock6EntryNum(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetBlock6Entry(std::int32_t, std::uint8_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  // Takes an untyped buffer, so each overriding layout decides how many bytes it writes.
  virtual std::int32_t GetBlock11Info(void*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetBlock3Size(std::int32_t*) { return SORREL_STATUS_NOT_SUPPORTED; }
  virtual std::int32_t GetBlock3Data(std::uint8_t*, std::int32_t) { return SORREL_STATUS_NOT_SUPPORTED; }
};

}  // namespace qm::readers::sorrel
