// The plain C exports of DllTealFileAccess: resolve the handle, ask the
// reader object, and only on status 0 hand the outputs out through the
// caller's pointers (the count queries also write their 0 with status 11).
#include <cstring>
#include <memory>

#include "readers/common/handle_table.h"
#include "readers/common/reader_export.h"
#include "readers/common/to_date_time.h"
#include "readers/dataimage/data_image_output_writers.h"
#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/teal_file_access.h"

using qm::readers::guardedExport;
using qm::readers::guardedProcedure;
using namespace qm::readers::teal;
using namespace qm::readers::dataimage;

namespace {

// A function-local static, so the table is built on the first call of any export and shared by
// every handle.
qm::readers::HandleTable<CDllTealFileAccess>& readers() {
  static qm::readers::HandleTable<CDllTealFileAccess> table;
  return table;
}

// Runs a query on the handle's reader: 1 for a dead handle, the status of
// the query otherwise, and the outputs only when that status is 0.
template <typename Output, typename Query, typename Write>
int32_t query(uint32_t handle, Query&& ask, Write&& write) {
  // guardedExport returns its first argument when the body throws, so a throwing query reports
  // TEAL_STATUS_NO_RECORD.
  return guardedExport(TEAL_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllTealFileAccess* reader = readers().get(handle);
    if (!reader) return TEAL_STATUS_NO_HANDLE;
    // The output starts default-constructed and write runs only on TEAL_STATUS_OK, so a failed
    // query leaves every caller pointer untouched.
    Output out;
    const int status = ask(*reader, out);
    if (status == TEAL_STATUS_OK) write(out);
    return status;
  });
}

// getMeasData and getMathData share this body.
int32_t readValues(uint32_t handle, int32_t column, int32_t first, int32_t count, uint32_t* time, int32_t* eighths,
                   void* values, int32_t* written) {
  return guardedExport(TEAL_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllTealFileAccess* reader = readers().get(handle);
    if (!reader) return TEAL_STATUS_NO_HANDLE;
    ImageTime start;
    int32_t n = 0;
    // values goes straight to getData, which fills it itself. The start time and count are handed
    // out only after status 0.
    const int status = reader->getData(column, first, count, &start, values, n);
    if (status != TEAL_STATUS_OK) return status;
    // The start time goes out only when at least one value was read, while written gets n, even 0,
    // on any success.
    if (n > 0) putTime(time, eighths, start);
    put(written, n);
    return TEAL_STATUS_OK;
  });
}

}  // namespace

// Opens path as a new reader and registers it. Returns the reader's open status, or
// TEAL_STATUS_CANNOT_OPEN for a null path or a refused table entry, and gives a handle only on
// success.
QM_READER_EXPORT int32_t DllTealopenReadFile(const char* path, int32_t* blockMask, uint32_t* handle) {
  // What can throw here is the allocation of the whole file's image.
  return guardedExport(TEAL_STATUS_CANNOT_READ, [&]() -> int32_t {
    // The handle is cleared first, so every failing path leaves the caller a 0 handle, the same
    // value add returns for no handle.
    if (handle) *handle = 0;
    if (!path) return TEAL_STATUS_CANNOT_OPEN;
    auto reader = std::make_unique<CDllTealFileAccess>();
    int32_t mask = 0;
    // A failed open destroys the reader with its unique_ptr, and nothing enters the table.
    const int status = reader->open(path, mask);
    if (status != TEAL_STATUS_OK) return status;
    // The block mask goes out before the handle check, so a call with a null handle still gets it.
    put(blockMask, mask);
    // Without a place for the handle the reader was only a check.
    if (!handle) return TEAL_STATUS_OK;
    const uint32_t added = readers().add(std::move(reader));
    if (added == 0) return TEAL_STATUS_CANNOT_OPEN;
    *handle = added;
    return TEAL_STATUS_OK;
  });
}

QM_READER_EXPORT void DllTealcloseReadFile(uint32_t handle) {
  // No status comes back, so closing a dead handle looks the same to the caller as closing a live
  // one.
  guardedProcedure([&] { readers().take(handle); });
}

QM_READER_EXPORT int32_t DllTealgetCrcStatus(uint32_t handle) {
  return guardedExport(-1, [&]() -> int32_t {
    const CDllTealFileAccess* reader = readers().get(handle);
    // A dead handle yields -1 here rather than TEAL_STATUS_NO_HANDLE. For a live handle the result
    // is the CRC status itself.
    return reader ? reader->getCrcStatus() : -1;
  });
}

// Hands out the connection information: the image fields go through the shared writer, then come
// the information-area words and the fields the shared writer does not cover.
QM_READER_EXPORT int32_t DllTealgetCnctInfo(uint32_t handle, char* serial, uint32_t* count60Marker, uint32_t* count64,
                                            uint32_t* firstTime, int32_t* firstEighths, uint32_t* lastTime,
                                            int32_t* lastEighths, int32_t* blockMask, int32_t* byte72,
                                            int32_t* startReason, int32_t* stopReason, uint32_t* infoWord16,
                                            uint32_t* infoWord28, uint32_t* word192, int32_t* word10,
                                            int32_t* saveType) {
  // The query lambda captures nothing, as getCnctInfo takes no index. The writer lambda captures
  // the caller's pointers by reference, which stay valid because query runs both lambdas before
  // returning.
  return query<TealConnectInfo>(
      handle, [](const CDllTealFileAccess& r, TealConnectInfo& o) { return r.getCnctInfo(o); },
      [&](const TealConnectInfo& o) {
        writeConnectInfo(o.image, serial, count60Marker, count64, firstTime, firstEighths, lastTime, lastEighths,
                         blockMask, byte72, startReason, stopReason);
        put(infoWord16, o.informationWord16);
        put(infoWord28, o.informationWord28);
        put(word192, o.image.word192);
        put(word10, static_cast<int16_t>(o.image.word10));  // a 16-bit word, handed out sign-extended
        put(saveType, o.saveType);
      });
}

// Hands out the basic information of the open file, with every output written only on status 0
// through one writer lambda.
QM_READER_EXPORT int32_t DllTealgetBasicInfo(
    uint32_t handle, char* serial, char* headerText, int32_t* measuredChannels, int32_t* mathChannels,
    int32_t* recordsKept, uint32_t* count60, uint32_t* count64, uint32_t* totalSamples, uint32_t* word10,
    char* fileMessage, int32_t* byte72, int32_t* startReason, int32_t* stopReason, int32_t* tagsUsed,
    uint32_t* intervalSeconds, int32_t* intervalEighths, int32_t* samplesBefore, uint32_t* startTime,
    int32_t* startEighths, int32_t* constant4, int32_t* alarmCount, int32_t* messageCount,
    int32_t* batchTextsPresent, int32_t* batchExists, int32_t* eventCount, int32_t* controlModeCount,
    int32_t* groupCount, int32_t* membersPerGroup, int32_t* loopCount, int32_t* byte185, uint32_t* periodSeconds,
    int32_t* constant0, char* model, int32_t* crcStatus, uint32_t* word88, int32_t* signedFlag) {
  return query<TealBasicInfo>(
      handle, [](const CDllTealFileAccess& r, TealBasicInfo& o) { return r.getBasicInfo(o); },
      [&](const TealBasicInfo& t) {
        const BasicInfo& o = t.image;
        // signedFlag goes out before the shared writer and word88 after it, so those two sit
        // outside writeBasicInfo's fields.
        put(signedFlag, t.signedFlag);
        writeBasicInfo(o, serial, headerText, measuredChannels, mathChannels, recordsKept, count60, count64,
                       totalSamples, word10, fileMessage, byte72, startReason, stopReason, tagsUsed, intervalSeconds,
                       intervalEighths, samplesBefore, startTime, startEighths, constant4, alarmCount, messageCount,
                       batchTextsPresent, batchExists, eventCount, controlModeCount, groupCount, membersPerGroup,
                       loopCount, byte185, periodSeconds, constant0, model, crcStatus);
        put(word88, t.word88);
      });
}

// The long channel query: the short form's outputs plus range, colour, scale and exponent fields
// and byte45, all written only on status 0.
QM_READER_EXPORT int32_t DllTealgetChDataInfo2(uint32_t handle, int32_t channel, int32_t* flag1, int32_t* flag2,
                                               char* name, char* tag, char* unit, int32_t* decimals, double* minimum,
                                               double* maximum, uint32_t* colour, int32_t* logScale,
                                               int32_t* scaleType, int32_t* exponentLow, int32_t* exponentHigh,
                                               int32_t* byte45) {
  // channel is captured by reference. query calls the lambda before returning, so the reference is
  // still live.
  return query<ChannelInfo>(
      handle, [&](const CDllTealFileAccess& r, ChannelInfo& o) { return r.getChDataInfo(channel, o); },
      [&](const ChannelInfo& o) {
        writeChannelInfo(o, flag1, flag2, name, tag, unit, decimals, minimum, maximum, colour, logScale, scaleType,
                         exponentLow, exponentHigh);
        // byte45 is handed out here because writeChannelInfo takes every output but this one.
        put(byte45, o.byte45);
      });
}

QM_READER_EXPORT int32_t DllTealgetChDataInfo(uint32_t handle, int32_t channel, int32_t* flag1, int32_t* flag2,
                                              char* name, char* tag, char* unit, int32_t* decimals) {
  // The short form passes null for the eight extended outputs, so both names share one body, one
  // set of statuses and one reader call.
  return DllTealgetChDataInfo2(handle, channel, flag1, flag2, name, tag, unit, decimals, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Hands out the batch's start and stop users and kinds, its three texts, name, number and comment
// count.
QM_READER_EXPORT int32_t DllTealgetBatchInfo(uint32_t handle, int32_t* startKind, char* startUser, int32_t* stopKind,
                                             char* stopUser, int32_t* textsPresent, char* text1, char* text2,
                                             char* text3, char* batchName, int32_t* batchNumber,
                                             int32_t* commentCount) {
  return query<BatchInfo>(
      handle, [](const CDllTealFileAccess& r, BatchInfo& o) { return r.getBatchInfo(o); },
      [&](const BatchInfo& o) {
        writeBatchInfo(o, startKind, startUser, stopKind, stopUser, textsPresent, text1, text2, text3, batchName,
                       batchNumber, commentCount);
      });
}

// Reads the batch comment numbered comment. Its range is left to getBatchComment, whose status is
// returned unchanged.
QM_READER_EXPORT int32_t DllTealgetBatchComment(uint32_t handle, int32_t comment, char* user, uint32_t* time,
                                                int32_t* eighths, char* text) {
  return query<BatchComment>(
      handle, [&](const CDllTealFileAccess& r, BatchComment& o) { return r.getBatchComment(comment, o); },
      [&](const BatchComment& o) { writeBatchComment(o, user, time, eighths, text); });
}

QM_READER_EXPORT int32_t DllTealgetChAlarmInfo(uint32_t handle, int32_t channel, int32_t* anyAlarm,
                                               int32_t* alarmTypes) {
  // Both alarm outputs come from one ChannelAlarmInfo, so a failed query leaves both untouched
  // together.
  return query<ChannelAlarmInfo>(
      handle, [&](const CDllTealFileAccess& r, ChannelAlarmInfo& o) { return r.getChAlarmInfo(channel, o); },
      [&](const ChannelAlarmInfo& o) { writeChannelAlarmInfo(o, anyAlarm, alarmTypes); });
}

QM_READER_EXPORT int32_t DllTealgetMessageInfo(uint32_t handle, int32_t index, int32_t* dataIndex, uint32_t* time,
                                               int32_t* eighths, char* text, int32_t* attributeA,
                                               int32_t* attributeB, int32_t* attributeC, char* user) {
  // index selects the message, and its time goes out as a seconds and eighths pair.
  return query<MessageInfo>(
      handle, [&](const CDllTealFileAccess& r, MessageInfo& o) { return r.getMessageInfo(index, o); },
      [&](const MessageInfo& o) {
        writeMessageInfo(o, dataIndex, time, eighths, text, attributeA, attributeB, attributeC, user);
      });
}

// Hands out one group's name and member count. Members are then read one by one through
// DllTealgetGroupChInfo.
QM_READER_EXPORT int32_t DllTealgetGroupInfo(uint32_t handle, int32_t group, char* name, int32_t* memberCount) {
  return query<GroupInfo>(
      handle, [&](const CDllTealFileAccess& r, GroupInfo& o) { return r.getGroupInfo(group, o); },
      [&](const GroupInfo& o) { writeGroupInfo(o, name, memberCount); });
}

QM_READER_EXPORT int32_t DllTealgetGroupChInfo(uint32_t handle, int32_t group, int32_t member, int32_t* channelIndex,
                                               int32_t* found, double* minimum, double* maximum, int32_t* spanLow,
                                               int32_t* spanHigh, int32_t* markAShown, int32_t* markBShown,
                                               double* markA, double* markB, uint32_t* colour, int32_t* colourFlag,
                                               int32_t* logScale) {
  // group and member are both captured by reference and passed to getGroupChInfo as given.
  return query<GroupMemberInfo>(
      handle, [&](const CDllTealFileAccess& r, GroupMemberInfo& o) { return r.getGroupChInfo(group, member, o); },
      [&](const GroupMemberInfo& o) {
        writeGroupMemberInfo(o, channelIndex, found, minimum, maximum, spanLow, spanHigh, markAShown, markBShown, markA,
                             markB, colour, colourFlag, logScale);
      });
}

// Hands out one alarm's on, off and acknowledgement indexes and times, each time as a seconds and
// eighths pair.
QM_READER_EXPORT int32_t DllTealgetAlarmInfo(uint32_t handle, int32_t index, int32_t* channelIndex, int32_t* level,
                                             int32_t* type, int32_t* onIndex, uint32_t* onTime, int32_t* onEighths,
                                             int32_t* offIndex, uint32_t* offTime, int32_t* offEighths,
                                             int32_t* longForm, int32_t* ackIndex, char* ackUser, int32_t* ackSource,
                                             uint32_t* ackTime, int32_t* ackEighths) {
  return query<AlarmInfo>(
      handle, [&](const CDllTealFileAccess& r, AlarmInfo& o) { return r.getAlarmInfo(index, o); },
      [&](const AlarmInfo& o) {
        writeAlarmInfo(o, channelIndex, level, type, onIndex, onTime, onEighths, offIndex, offTime, offEighths,
                       longForm, ackIndex, ackUser, ackSource, ackTime, ackEighths);
      });
}

QM_READER_EXPORT int32_t DllTealgetMeasData(uint32_t handle, int32_t column, int32_t first, int32_t count,
                                            uint32_t* time, int32_t* eighths, void* values, int32_t* written) {
  // Forwards to readValues, whose body DllTealgetMathData also reaches through its alias.
  return readValues(handle, column, first, count, time, eighths, values, written);
}

// One body under two names: math channels are columns like any other.
QM_READER_EXPORT int32_t DllTealgetMathData(uint32_t handle, int32_t column, int32_t first, int32_t count,
                                            uint32_t* time, int32_t* eighths, void* values, int32_t* written)
    __attribute__((alias("DllTealgetMeasData")));

// Reads alarm bits for one channel into bits, which getAlarm fills itself. written goes out only
// on status 0.
QM_READER_EXPORT int32_t DllTealgetAlarm(uint32_t handle, int32_t channel, int32_t first, int32_t count,
                                         uint8_t* bits, int32_t* written) {
  return guardedExport(TEAL_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllTealFileAccess* reader = readers().get(handle);
    if (!reader) return TEAL_STATUS_NO_HANDLE;
    int32_t n = 0;
    const int status = reader->getAlarm(channel, first, count, bits, n);
    if (status == TEAL_STATUS_OK) put(written, n);
    return status;
  });
}

// Reads record times: seconds and eighths are filled by getTimes itself, and written goes out only
// on status 0.
QM_READER_EXPORT int32_t DllTealgetTimes(uint32_t handle, int32_t first, int32_t count, uint32_t* seconds,
                                         int32_t* eighths, int32_t* written) {
  return guardedExport(TEAL_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllTealFileAccess* reader = readers().get(handle);
    if (!reader) return TEAL_STATUS_NO_HANDLE;
    int32_t n = 0;
    const int status = reader->getTimes(first, count, seconds, eighths, n);
    if (status == TEAL_STATUS_OK) put(written, n);
    return status;
  });
}

QM_READER_EXPORT void DllTealtoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                        int32_t* minute, int32_t* second) {
  // A plain conversion with no handle and no status. The six date parts go out through the
  // pointers.
  guardedProcedure([&] { qm::readers::toDateTime(seconds, year, month, day, hour, minute, second); });
}

QM_READER_EXPORT int32_t DllTealgetSigninInf(uint32_t handle, int32_t* count, int32_t* byte2) {
  return guardedExport(TEAL_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllTealFileAccess* reader = readers().get(handle);
    if (!reader) return TEAL_STATUS_NO_HANDLE;
    int32_t n = 0, b = 0;
    const int status = reader->getSigninInf(n, b);
    // Both outputs are written whatever the status, so a failing reader hands out the zeros set
    // before the call.
    put(count, n);
    put(byte2, b);
    return status;
  });
}

QM_READER_EXPORT int32_t DllTealgetEachSigninInf(uint32_t handle, int32_t index, int32_t* inUse, int32_t* byte1,
                                                 char* userName, char* userId, int32_t* userState, char* entryText) {
  // The sign-in entry index is passed as given. The three texts go out through putText, the rest
  // through put.
  return query<SignInEntry>(
      handle, [&](const CDllTealFileAccess& r, SignInEntry& o) { return r.getEachSigninInf(index, o); },
      [&](const SignInEntry& o) {
        put(inUse, o.inUse);
        put(byte1, o.byte1);
        putText(userName, o.userName);
        putText(userId, o.userId);
        put(userState, o.userState);
        putText(entryText, o.entryText);
      });
}

QM_READER_EXPORT int32_t DllTealgetSigninSts(uint32_t handle, int32_t* count) {
  return guardedExport(TEAL_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllTealFileAccess* reader = readers().get(handle);
    if (!reader) return TEAL_STATUS_NO_HANDLE;
    int32_t n = 0;
    const int status = reader->getSigninSts(n);
    // The count is handed out whatever the status, like DllTealgetSigninInf, so a failure still
    // writes its 0.
    put(count, n);
    return status;
  });
}

QM_READER_EXPORT int32_t DllTealgetEachSigninSts(uint32_t handle, int32_t index, int32_t* status, char* signer,
                                                 char* comment, uint32_t* time, int32_t* eighths, char* text) {
  return query<SignatureEntry>(
      handle, [&](const CDllTealFileAccess& r, SignatureEntry& o) { return r.getEachSigninSts(index, o); },
      [&](const SignatureEntry& o) {
        // The entry's own status goes to the status pointer and is separate from the status this
        // export returns.
        put(status, o.status);
        putText(signer, o.signer);
        putText(comment, o.comment);
        putTime(time, eighths, o.time);
        putText(text, o.text);
      });
}

QM_READER_EXPORT int32_t DllTealgetOpeLogInf(uint32_t handle, uint32_t* count) {
  return guardedExport(TEAL_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllTealFileAccess* reader = readers().get(handle);
    if (!reader) return TEAL_STATUS_NO_HANDLE;
    uint32_t n = 0;
    const int status = reader->getOpeLogInf(n);
    // The count goes out whatever the status, as an unsigned 32-bit value, unlike the other count
    // queries.
    put(count, n);
    return status;
  });
}

// Hands out one operation-log entry. word44 and detail exist only in the long form.
QM_READER_EXPORT int32_t DllTealgetEachOpeLoginf(uint32_t handle, int32_t index, uint32_t* time, int32_t* eighths,
                                                 uint32_t* sequence, uint32_t* word12, uint32_t* word16,
                                                 int32_t* inputType, int32_t* actionCode, char* user,
                                                 uint32_t* word44, char* detail) {
  return query<LogEntry>(
      handle, [&](const CDllTealFileAccess& r, LogEntry& o) { return r.getEachOpeLoginf(index, o); },
      [&](const LogEntry& o) {
        // The entry time goes out through the seconds and eighths pair.
        putTime(time, eighths, o.time);
        put(sequence, o.sequence);
        put(word12, o.word12);
        put(word16, o.word16);
        put(inputType, o.inputType);
        put(actionCode, o.actionCode);
        putText(user, o.user);
        if (!o.longForm) return;  // the 44-byte form has neither
        put(word44, o.word44);
        // detail gets exactly o.detail.size() bytes with no terminator added here, so the caller's
        // buffer must hold that many.
        if (detail) std::memcpy(detail, o.detail.data(), o.detail.size());
      });
}
