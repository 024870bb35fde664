// The plain C exports of DllSorrelFileAccess: resolve the handle, forward to
// the reader's operation, catch everything.
#include "readers/common/reader_export.h"
#include "readers/common/to_date_time.h"
#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/sorrel/sorrel_library.h"
#include "readers/sorrel/sorrel_outputs.h"

using qm::readers::guardedExport;
using qm::readers::guardedProcedure;
using namespace qm::readers::sorrel;

namespace {

// Runs `body` with the reader of a live handle; 1 for any other handle.
template <typename Body>
int32_t withReader(uint32_t handle, Body&& body) {
  // SORREL_STATUS_READ_ERROR is the status guardedExport is given for a body that does not return
  // normally.
  return guardedExport(SORREL_STATUS_READ_ERROR, [&]() -> int32_t {
    // Handles are looked up on each call, so a closed handle finds no reader.
    CDllSorrelFileAccess* reader = readers().get(handle);
    if (!reader) return SORREL_STATUS_NO_FILE;
    return body(*reader);
  });
}

// The count and flag exports answer 0 for a handle without a reader.
template <typename Body>
int32_t valueOf(uint32_t handle, Body&& body) {
  // A missing reader and a genuine zero both give 0, so callers cannot tell them apart.
  return guardedExport(0, [&]() -> int32_t {
    CDllSorrelFileAccess* reader = readers().get(handle);
    return reader ? body(*reader) : 0;
  });
}

}  // namespace

// openReader stores the new handle through handle; SORREL_STATUS_CANNOT_OPEN is the guarded
// fallback status.
QM_READER_EXPORT int32_t DllSorrelOpenReadFile(const char* path, uint32_t* handle) {
  return guardedExport(SORREL_STATUS_CANNOT_OPEN, [&] { return openReader(path, handle); });
}

// Takes the handle by pointer so closeReader can act on the caller's variable; nothing is
// returned, even on failure.
QM_READER_EXPORT void DllSorrelCloseFile(uint32_t* handle) {
  guardedProcedure([&] { closeReader(handle); });
}

// The pointers are packed in order into one aggregate, so their order must match the field order
// GetCnctInfo expects.
QM_READER_EXPORT int32_t DllSorrelGetCnctInfo(uint32_t handle, char* serial, int32_t* firstSample,
                                              int32_t* lastSample, int32_t* startSeconds, int32_t* startMs,
                                              int32_t* endSeconds, int32_t* endMs, int32_t* deviceCode,
                                              int32_t* word60, int32_t* startCondition,
                                              int32_t* dividingCondition, int32_t* words24, int32_t* word40) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    return r.GetCnctInfo({serial, firstSample, lastSample, startSeconds, startMs, endSeconds, endMs, deviceCode,
                          word60, startCondition, dividingCondition, words24, word40});
  });
}

QM_READER_EXPORT int32_t DllSorrelGetCommonInfo(uint32_t handle, char* model, int32_t* field54, int32_t* word56,
                                                int32_t* fourth, int32_t* field66, char* fileMessage,
                                                int32_t* field188, int32_t* crcFlag) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    // The null slots are outputs this export does not expose; their positions in the aggregate are
    // kept.
    return r.GetCommonInfo({model, nullptr, field54, word56, fourth, field66, nullptr, nullptr, fileMessage,
                            field188, crcFlag});
  });
}

QM_READER_EXPORT int32_t DllSorrelGetSampleDataInfo(uint32_t handle, int32_t* triggerPosition,
                                                    int32_t* triggerSeconds, int32_t* triggerMs,
                                                    int32_t* intervalMs, int32_t* dataCount,
                                                    int32_t* alarmStateCount, int32_t* alarmCount, int32_t* four) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    // The first two slots are left null, so only trigger, interval and count outputs are filled.
    return r.GetSampleDataInfo({nullptr, nullptr, triggerPosition, triggerSeconds, triggerMs, intervalMs, dataCount,
                                alarmStateCount, alarmCount, four});
  });
}

QM_READER_EXPORT int32_t DllSorrelGetBatchInfo(uint32_t handle, int32_t* startKind, int32_t* stopKind,
                                               char* startUser, char* stopUser, int32_t* present) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    int32_t value = 0;
    // The presence flag goes to a local first, and the last output is not requested.
    const int32_t status = r.GetBatchInfo(startKind, stopKind, startUser, stopUser, &value, nullptr);
    // present is written only on success, and any nonzero value becomes 1; on failure it is left
    // untouched.
    if (status == SORREL_STATUS_OK) put(present, value != 0 ? 1 : 0);
    return status;
  });
}

// Forwards directly; status and outputs come from GetBatchNames.
QM_READER_EXPORT int32_t DllSorrelGetBatchNames(uint32_t handle, char* name, int32_t* number, int32_t* field66) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetBatchNames(name, number, field66); });
}

// index picks one description; the count comes from DllSorrelGetBatchDescriptionNum.
QM_READER_EXPORT int32_t DllSorrelGetBatchDescription(uint32_t handle, int32_t index, char* title, char* text) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetBatchDescription(index, title, text); });
}

// Forwards index and the time, user and text outputs unchanged.
QM_READER_EXPORT int32_t DllSorrelGetBatchComment(uint32_t handle, int32_t index, int32_t* seconds, int32_t* ms,
                                                  char* user, char* text) {
  return withReader(handle,
                    [&](CDllSorrelFileAccess& r) { return r.GetBatchComment(index, seconds, ms, user, text); });
}

// Gives the count that bounds index in DllSorrelGetMessage.
QM_READER_EXPORT int32_t DllSorrelGetMessageNum(uint32_t handle, int32_t* count) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetMessageNum(count); });
}

QM_READER_EXPORT int32_t DllSorrelGetMessage(uint32_t handle, int32_t index, int32_t* position, char* user,
                                             int32_t* number, char* text, int32_t* entryKind, int32_t* groupMask,
                                             int32_t* seconds1, int32_t* ms1, int32_t* seconds2, int32_t* ms2) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    // The fourth and fifth slots are null, so those outputs are never filled through this export.
    return r.GetMessage(index, {position, user, number, nullptr, nullptr, text, entryKind, groupMask, seconds1, ms1,
                                seconds2, ms2});
  });
}

// Reports the number of groups and the slots each one holds, which bound group and slot in
// DllSorrelGetGroupChInfo.
QM_READER_EXPORT int32_t DllSorrelGetGroupNumInfo(uint32_t handle, int32_t* groups, int32_t* slotsPerGroup) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetGroupNumInfo(groups, slotsPerGroup); });
}

QM_READER_EXPORT int32_t DllSorrelGetGroupInfo(uint32_t handle, int32_t index, char* name, int32_t* channelCount,
                                               int32_t* groupNumber, int32_t* valid) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    int32_t flag = 0;
    // Same pattern as the batch export: valid is set, as 0 or 1, only when the status is OK.
    const int32_t status = r.GetGroupInfo(index, name, channelCount, groupNumber, &flag);
    if (status == SORREL_STATUS_OK) put(valid, flag != 0 ? 1 : 0);
    return status;
  });
}

// All thirteen outputs are packed in parameter order into one aggregate.
QM_READER_EXPORT int32_t DllSorrelGetGroupChInfo(uint32_t handle, int32_t group, int32_t slot, int32_t* channel,
                                                 int32_t* one, double* scaleLow, double* scaleHigh, int32_t* rawLow,
                                                 int32_t* rawHigh, int32_t* mark1Shown, int32_t* mark2Shown,
                                                 double* mark1Value, double* mark2Value, int32_t* colour,
                                                 int32_t* displayFlag, int32_t* logFlag) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    return r.GetGroupChInfo(group, slot,
                            {channel, one, scaleLow, scaleHigh, rawLow, rawHigh, mark1Shown, mark2Shown, mark1Value,
                             mark2Value, colour, displayFlag, logFlag});
  });
}

// Splits the channel count into total, measured, math and external.
QM_READER_EXPORT int32_t DllSorrelGetChannelNumInfo(uint32_t handle, int32_t* total, int32_t* measured,
                                                    int32_t* math, int32_t* external) {
  return withReader(handle,
                    [&](CDllSorrelFileAccess& r) { return r.GetChannelNumInfo(total, measured, math, external); });
}

QM_READER_EXPORT int32_t DllSorrelGetChannelInfo(uint32_t handle, int32_t index, int32_t* kind, int32_t* valueType,
                                                 char* identifier, char* tag, char* unit, int32_t* decimals,
                                                 double* scaleLow, double* scaleHigh, int32_t* colour,
                                                 int32_t* logFlag, int32_t* scaleKind, int32_t* logLow,
                                                 int32_t* logHigh) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    // The last two slots are null; the other outputs follow parameter order.
    return r.GetChannelInfo(index, {kind, valueType, identifier, tag, unit, decimals, scaleLow, scaleHigh, colour,
                                    logFlag, scaleKind, logLow, logHigh, nullptr, nullptr});
  });
}

// bits needs at least count bytes, one per sample.
QM_READER_EXPORT int32_t DllSorrelGetAlarmData(uint32_t handle, int32_t channel, int32_t first, int32_t count,
                                               uint8_t* bits) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetAlarmData(channel, first, count, bits); });
}

QM_READER_EXPORT int32_t DllSorrelGetAlarmEventData(uint32_t handle, int32_t index, int32_t* channel,
                                                    int32_t* position, int32_t* seconds, int32_t* ms,
                                                    int32_t* levelBit, int32_t* alarmType, int32_t* alarmStatus) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    // unpackAlarmEvent fills the outputs for the alarm event at index.
    return unpackAlarmEvent(r, index, {channel, position, seconds, ms, levelBit, alarmType, alarmStatus});
  });
}

QM_READER_EXPORT int32_t DllSorrelGetShortData(uint32_t handle, int32_t channel, int32_t first, int32_t valueIndex,
                                               int32_t count, void* buffer, int32_t* firstSeconds,
                                               int32_t* firstMs) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    // The final 0 is passed for every call of this export.
    return r.GetData(channel, first, valueIndex, count, buffer, firstSeconds, firstMs, 0);
  });
}

// One function under both names.
extern "C" __attribute__((visibility("default"), alias("DllSorrelGetShortData"))) int32_t DllSorrelGetLongData(
    uint32_t, int32_t, int32_t, int32_t, int32_t, void*, int32_t*, int32_t*);

// Takes no handle, so it needs no reader; the call is guarded and returns nothing.
QM_READER_EXPORT void DllSorreltoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                          int32_t* minute, int32_t* second) {
  guardedProcedure([&] { qm::readers::toDateTime(seconds, year, month, day, hour, minute, second); });
}

// Copies the host name into name; buffer size is the caller's concern.
QM_READER_EXPORT int32_t DllSorrelGetHostName(uint32_t handle, char* name) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetHostName(name); });
}

// Fills text for one channel, given by channel.
QM_READER_EXPORT int32_t DllSorrelGetTagNo(uint32_t handle, int32_t channel, char* text) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetTagNo(channel, text); });
}

// Same as DllSorrelGetTagNo, but forwards to GetTag.
QM_READER_EXPORT int32_t DllSorrelGetTag(uint32_t handle, int32_t channel, char* text) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetTag(channel, text); });
}

// Returns the count itself rather than a status.
QM_READER_EXPORT int32_t DllSorrelGetBatchDescriptionNum(uint32_t handle) {
  return valueOf(handle, [](CDllSorrelFileAccess& r) { return r.GetBatchDescriptionNum(); });
}

// Returns the flag directly, 0 when the handle has no reader.
QM_READER_EXPORT int32_t DllSorrelGetTagNoExFlag(uint32_t handle) {
  return valueOf(handle, [](CDllSorrelFileAccess& r) { return r.GetTagNoExFlag(); });
}

// Same as DllSorrelGetTagNoExFlag, but reads the tag flag.
QM_READER_EXPORT int32_t DllSorrelGetTagExFlag(uint32_t handle) {
  return valueOf(handle, [](CDllSorrelFileAccess& r) { return r.GetTagExFlag(); });
}

// Writes the colour for one alarm level to colour.
QM_READER_EXPORT int32_t DllSorrelGetAlarmLevelColor(uint32_t handle, int32_t level, int32_t* colour) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetAlarmLevelColor(level, colour); });
}

// Gives the count that bounds index in DllSorrelGetLoginUserInfo.
QM_READER_EXPORT int32_t DllSorrelGetLoginUserNum(uint32_t handle, int32_t* count) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetLoginUserNum(count); });
}

// unpackLoginUser fills the eight outputs for the user at index.
QM_READER_EXPORT int32_t DllSorrelGetLoginUserInfo(uint32_t handle, int32_t index, int32_t* word0, int32_t* word4,
                                                   char* text1, char* text2, char* text3, int32_t* word72,
                                                   int32_t* enabled, int32_t* word80) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    return unpackLoginUser(r, index, {word0, word4, text1, text2, text3, word72, enabled, word80});
  });
}

// Gives the count that bounds index in DllSorrelGetSignatureInfo.
QM_READER_EXPORT int32_t DllSorrelGetSignatureNum(uint32_t handle, int32_t* count) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetSignatureNum(count); });
}

QM_READER_EXPORT int32_t DllSorrelGetSignatureInfo(uint32_t handle, int32_t index, int32_t* state, char* text1,
                                                   char* text2, int32_t* seconds, int32_t* ms) {
  return withReader(handle,
                    [&](CDllSorrelFileAccess& r) { return unpackSignature(r, index, {state, text1, text2, seconds, ms}); });
}

QM_READER_EXPORT int32_t DllSorrelGetLogNum(uint32_t handle, int32_t* count) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetLogNum(count); });
}

// unpackLog fills the outputs for the entry at index; subCount bounds subIndex in
// DllSorrelGetSubLogInfo.
QM_READER_EXPORT int32_t DllSorrelGetLogInfo(uint32_t handle, int32_t index, int32_t* word8, int32_t* seconds,
                                             int32_t* ms, int32_t* word28, int32_t* code, char* text,
                                             int32_t* value1, int32_t* value2, char* valueText, int32_t* subCount) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) {
    return unpackLog(r, index, {word8, seconds, ms, word28, code, text, value1, value2, valueText, subCount});
  });
}

// logIndex picks the entry and subIndex one of its sub entries.
QM_READER_EXPORT int32_t DllSorrelGetSubLogInfo(uint32_t handle, int32_t logIndex, int32_t subIndex, int32_t* value,
                                                char* data) {
  return withReader(handle,
                    [&](CDllSorrelFileAccess& r) { return unpackSubLog(r, logIndex, subIndex, value, data); });
}

// Forwards to GetProcessType, which writes processType.
QM_READER_EXPORT int32_t DllSorrelGetProcessType(uint32_t handle, int32_t* processType) {
  return withReader(handle, [&](CDllSorrelFileAccess& r) { return r.GetProcessType(processType); });
}
