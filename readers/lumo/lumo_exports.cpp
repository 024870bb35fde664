// The plain C exports of DllLumoFileAccess: resolve the handle, ask the
// parser, and only on status 0 hand the outputs out through the caller's
// pointers.
#include <memory>

#include "readers/common/handle_table.h"
#include "readers/common/reader_export.h"
#include "readers/common/to_date_time.h"
#include "readers/dataimage/data_image_output_writers.h"
#include "readers/lumo/include/DllLumoFileAccess.h"
#include "readers/lumo/lumo_file_access.h"

using qm::readers::guardedExport;
using qm::readers::guardedProcedure;
using namespace qm::readers::lumo;

namespace {

// One table serves every export of this library and is built on first use as a function-local
// static. A handle from DllLumoopenReadFile is a key into it, and 0 never names a reader, because
// an add that answers 0 is treated as a failed open.
qm::readers::HandleTable<CDllLumoFileAccess>& readers() {
  static qm::readers::HandleTable<CDllLumoFileAccess> table;
  return table;
}

// Runs a query on the handle's parser: 1 for a dead handle, the status of
// the query otherwise, and the outputs only when that status is 0.
template <typename Output, typename Query, typename Write>
int32_t query(uint32_t handle, Query&& ask, Write&& write) {
  // The whole body runs under guardedExport with LUMO_STATUS_NO_RECORD as its fallback status. An
  // unknown or closed handle gives no reader, and a reader whose last initialize failed gives no
  // parser; both answer LUMO_STATUS_NO_HANDLE before any output is touched.
  return guardedExport(LUMO_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllLumoFileAccess* reader = readers().get(handle);
    const CDataImageParser* parser = reader ? reader->parser() : nullptr;
    if (!parser) return LUMO_STATUS_NO_HANDLE;
    // The record is built locally and handed out only after the parser reports LUMO_STATUS_OK. A
    // failed query, such as one for a channel out of range, therefore leaves every caller buffer
    // as it was; the tests check that a decimals output seeded with -9 keeps that value.
    Output out;
    const int status = ask(*parser, out);
    if (status == LUMO_STATUS_OK) write(out);
    return status;
  });
}

// getMeasData and getMathData share this body.
int32_t readValues(uint32_t handle, int32_t column, int32_t first, int32_t count, uint32_t* time, int32_t* eighths,
                   void* values, int32_t* written) {
  // Unlike query, this path always answers LUMO_STATUS_OK once the handle is live. How much was
  // read is told only through written, which receives the parser's count even when it is 0.
  return guardedExport(LUMO_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllLumoFileAccess* reader = readers().get(handle);
    if (!reader || !reader->parser()) return LUMO_STATUS_NO_HANDLE;
    ImageTime start;
    // values is passed through untyped, so its size is the caller's matter; the tests read columns
    // into int16_t arrays of six.
    const int32_t n = reader->parser()->getData(column, first, count, &start, values);
    // The start time is written only when at least one value was read. With first equal to the
    // number of records kept, the tests see time and eighths keep their earlier values while
    // written becomes 0.
    if (n > 0) putTime(time, eighths, start);
    put(written, n);
    return LUMO_STATUS_OK;
  });
}

}  // namespace

QM_READER_EXPORT int32_t DllLumoopenReadFile(const char* path, uint32_t* handle) {
  // What can throw here is the allocation of the whole file's image.
  return guardedExport(LUMO_STATUS_CANNOT_READ, [&]() -> int32_t {
    // The handle is cleared before anything can fail, so every non-OK answer leaves *handle at 0.
    // The tests seed it with 0xDEAD and check exactly that.
    if (handle) *handle = 0;
    // A null path is refused without touching the file system.
    if (!path) return LUMO_STATUS_CANNOT_OPEN;
    // The reader lives on the heap so the table can take ownership of it. On an early return
    // before add, the unique_ptr destroys it together with its file image.
    auto reader = std::make_unique<CDllLumoFileAccess>();
    const int status = reader->initialize(path);
    // Without a place for the handle the reader was only a check.
    if (status != LUMO_STATUS_OK || !handle) return status;
    // add answers 0 when it cannot store the reader. Because 0 is also the value every failed open
    // leaves, this case is reported as LUMO_STATUS_CANNOT_OPEN and the handle stays 0.
    const uint32_t added = readers().add(std::move(reader));
    if (added == 0) return LUMO_STATUS_CANNOT_OPEN;
    *handle = added;
    return LUMO_STATUS_OK;
  });
}

QM_READER_EXPORT void DllLumocloseReadFile(uint32_t handle) {
  // After take, queries with that handle answer LUMO_STATUS_NO_HANDLE, as the tests check. The
  // tests also call this with 0 after failed opens.
  guardedProcedure([&] { readers().take(handle); });
}

QM_READER_EXPORT int32_t DllLumogetCnctInfo(uint32_t handle, char* serial, uint32_t* count60Marker, uint32_t* count64,
                                            uint32_t* firstTime, int32_t* firstEighths, uint32_t* lastTime,
                                            int32_t* lastEighths, int32_t* typeWord, int32_t* byte72,
                                            int32_t* startReason, int32_t* stopReason) {
  // The query lambda needs no captures. The writer captures the caller's pointers by reference and
  // spreads the record over them through writeConnectInfo.
  return query<ConnectInfo>(
      handle, [](const CDataImageParser& p, ConnectInfo& o) { return p.getCnctInfo(o); },
      [&](const ConnectInfo& o) {
        writeConnectInfo(o, serial, count60Marker, count64, firstTime, firstEighths, lastTime, lastEighths, typeWord,
                         byte72, startReason, stopReason);
      });
}

QM_READER_EXPORT int32_t DllLumogetBasicInfo(
    uint32_t handle, char* serial, char* headerText, int32_t* measuredChannels, int32_t* mathChannels,
    int32_t* recordsKept, uint32_t* count60, uint32_t* count64, uint32_t* totalSamples, int32_t* word10,
    char* fileMessage, int32_t* byte72, int32_t* startReason, int32_t* stopReason, int32_t* tagsUsed,
    uint32_t* intervalSeconds, int32_t* intervalEighths, int32_t* samplesBefore, uint32_t* startTime,
    int32_t* startEighths, int32_t* constant4, int32_t* alarmCount, int32_t* messageCount,
    int32_t* batchTextsPresent, int32_t* batchExists, int32_t* eventCount, int32_t* controlModeCount,
    int32_t* groupCount, int32_t* membersPerGroup, int32_t* loopCount, int32_t* byte185, uint32_t* periodSeconds,
    int32_t* constant0, char* model, int32_t* crcStatus, int32_t* controlChannels, int32_t* externalChannels) {
  return query<BasicInfo>(
      handle, [](const CDataImageParser& p, BasicInfo& o) { return p.getBasicInfo(o); },
      [&](const BasicInfo& o) {
        // writeBasicInfo fills every output up to crcStatus, and the control and external channel
        // counts follow it separately here. In the tests crcStatus is 0 for an intact file and 1
        // after a byte of the data area is changed, while the call still answers LUMO_STATUS_OK.
        writeBasicInfo(o, serial, headerText, measuredChannels, mathChannels, recordsKept, count60, count64,
                       totalSamples, word10, fileMessage, byte72, startReason, stopReason, tagsUsed, intervalSeconds,
                       intervalEighths, samplesBefore, startTime, startEighths, constant4, alarmCount, messageCount,
                       batchTextsPresent, batchExists, eventCount, controlModeCount, groupCount, membersPerGroup,
                       loopCount, byte185, periodSeconds, constant0, model, crcStatus);
        put(controlChannels, o.controlChannels);
        put(externalChannels, o.externalChannels);
      });
}

QM_READER_EXPORT int32_t DllLumogetChDataInfo2(uint32_t handle, int32_t channel, int32_t* flag1, int32_t* flag2,
                                               char* name, char* tag, char* unit, int32_t* decimals, double* minimum,
                                               double* maximum, uint32_t* colour, int32_t* logScale,
                                               int32_t* scaleType, int32_t* exponentLow, int32_t* exponentHigh) {
  // channel is captured by reference into the query lambda. Each extended output from minimum
  // onward may be null, which is how DllLumogetChDataInfo uses this entry.
  return query<ChannelInfo>(
      handle, [&](const CDataImageParser& p, ChannelInfo& o) { return p.getChDataInfo(channel, o); },
      [&](const ChannelInfo& o) {
        writeChannelInfo(o, flag1, flag2, name, tag, unit, decimals, minimum, maximum, colour, logScale, scaleType,
                         exponentLow, exponentHigh);
      });
}

QM_READER_EXPORT int32_t DllLumogetChDataInfo(uint32_t handle, int32_t channel, int32_t* flag1, int32_t* flag2,
                                              char* name, char* tag, char* unit, int32_t* decimals) {
  // The shorter entry reads the same record and hands nullptr for the seven extended outputs, so
  // both entries answer the same status for the same channel.
  return DllLumogetChDataInfo2(handle, channel, flag1, flag2, name, tag, unit, decimals, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr);
}

QM_READER_EXPORT int32_t DllLumogetBatchInfo(uint32_t handle, int32_t* startKind, char* startUser, int32_t* stopKind,
                                             char* stopUser, int32_t* textsPresent, char* text1, char* text2,
                                             char* text3, char* batchName, int32_t* batchNumber,
                                             int32_t* commentCount) {
  // Batch start and stop details and the three batch texts all come from one BatchInfo record,
  // written only on LUMO_STATUS_OK.
  return query<BatchInfo>(
      handle, [](const CDataImageParser& p, BatchInfo& o) { return p.getBatchInfo(o); },
      [&](const BatchInfo& o) {
        writeBatchInfo(o, startKind, startUser, stopKind, stopUser, textsPresent, text1, text2, text3, batchName,
                       batchNumber, commentCount);
      });
}

QM_READER_EXPORT int32_t DllLumogetBatchComment(uint32_t handle, int32_t comment, char* user, uint32_t* time,
                                                int32_t* eighths, char* text) {
  // comment is an index into the batch comments; in the tests, index 1 of the sample file yields
  // the text c1.
  return query<BatchComment>(
      handle, [&](const CDataImageParser& p, BatchComment& o) { return p.getBatchComment(comment, o); },
      [&](const BatchComment& o) { writeBatchComment(o, user, time, eighths, text); });
}

QM_READER_EXPORT int32_t DllLumogetChAlarmInfo(uint32_t handle, int32_t channel, int32_t* anyAlarm,
                                               int32_t* alarmTypes) {
  // alarmTypes is an array filled by writeChannelAlarmInfo. The tests give it four elements and
  // find types[1] set to 5 for channel 1.
  return query<ChannelAlarmInfo>(
      handle, [&](const CDataImageParser& p, ChannelAlarmInfo& o) { return p.getChAlarmInfo(channel, o); },
      [&](const ChannelAlarmInfo& o) { writeChannelAlarmInfo(o, anyAlarm, alarmTypes); });
}

QM_READER_EXPORT int32_t DllLumogetMessageInfo(uint32_t handle, int32_t index, int32_t* dataIndex, uint32_t* time,
                                               int32_t* eighths, char* text, int32_t* attributeA,
                                               int32_t* attributeB, int32_t* attributeC, char* user) {
  return query<MessageInfo>(
      handle, [&](const CDataImageParser& p, MessageInfo& o) { return p.getMessageInfo(index, o); },
      [&](const MessageInfo& o) {
        writeMessageInfo(o, dataIndex, time, eighths, text, attributeA, attributeB, attributeC, user);
      });
}

QM_READER_EXPORT int32_t DllLumogetGroupInfo(uint32_t handle, int32_t group, char* name, int32_t* memberCount) {
  return query<GroupInfo>(
      handle, [&](const CDataImageParser& p, GroupInfo& o) { return p.getGroupInfo(group, o); },
      [&](const GroupInfo& o) { writeGroupInfo(o, name, memberCount); });
}

QM_READER_EXPORT int32_t DllLumogetGroupChInfo(uint32_t handle, int32_t group, int32_t member, int32_t* channelIndex,
                                               int32_t* found, double* minimum, double* maximum, int32_t* spanLow,
                                               int32_t* spanHigh, int32_t* markAShown, int32_t* markBShown,
                                               double* markA, double* markB, uint32_t* colour, int32_t* colourFlag,
                                               int32_t* logScale) {
  return query<GroupMemberInfo>(
      handle, [&](const CDataImageParser& p, GroupMemberInfo& o) { return p.getGroupChInfo(group, member, o); },
      [&](const GroupMemberInfo& o) {
        writeGroupMemberInfo(o, channelIndex, found, minimum, maximum, spanLow, spanHigh, markAShown, markBShown, markA,
                             markB, colour, colourFlag, logScale);
      });
}

QM_READER_EXPORT int32_t DllLumogetAlarmInfo(uint32_t handle, int32_t index, int32_t* channelIndex, int32_t* level,
                                             int32_t* type, int32_t* onIndex, uint32_t* onTime, int32_t* onEighths,
                                             int32_t* offIndex, uint32_t* offTime, int32_t* offEighths,
                                             int32_t* longForm, int32_t* ackIndex, char* ackUser, int32_t* ackSource,
                                             uint32_t* ackTime, int32_t* ackEighths) {
  return query<AlarmInfo>(
      handle, [&](const CDataImageParser& p, AlarmInfo& o) { return p.getAlarmInfo(index, o); },
      [&](const AlarmInfo& o) {
        writeAlarmInfo(o, channelIndex, level, type, onIndex, onTime, onEighths, offIndex, offTime, offEighths,
                       longForm, ackIndex, ackUser, ackSource, ackTime, ackEighths);
      });
}

QM_READER_EXPORT int32_t DllLumogetMeasData(uint32_t handle, int32_t column, int32_t first, int32_t count,
                                            uint32_t* time, int32_t* eighths, void* values, int32_t* written) {
  // Measured columns are read through readValues. DllLumogetMathData below is an alias of this
  // symbol, so both names reach the same code with the same column numbering.
  return readValues(handle, column, first, count, time, eighths, values, written);
}

// One body under two names: math channels are columns like any other.
QM_READER_EXPORT int32_t DllLumogetMathData(uint32_t handle, int32_t column, int32_t first, int32_t count,
                                            uint32_t* time, int32_t* eighths, void* values, int32_t* written)
    __attribute__((alias("DllLumogetMeasData")));

QM_READER_EXPORT int32_t DllLumogetAlarm(uint32_t handle, int32_t channel, int32_t first, int32_t count,
                                         uint8_t* bits, int32_t* written) {
  // Like readValues, this answers LUMO_STATUS_OK for any live handle and reports the outcome only
  // as the count in written.
  return guardedExport(LUMO_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllLumoFileAccess* reader = readers().get(handle);
    if (!reader || !reader->parser()) return LUMO_STATUS_NO_HANDLE;
    put(written, reader->parser()->getAlarm(channel, first, count, bits));
    return LUMO_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllLumogetTimes(uint32_t handle, int32_t first, int32_t count, uint32_t* seconds,
                                         int32_t* eighths, int32_t* written) {
  return guardedExport(LUMO_STATUS_NO_RECORD, [&]() -> int32_t {
    const CDllLumoFileAccess* reader = readers().get(handle);
    if (!reader || !reader->parser()) return LUMO_STATUS_NO_HANDLE;
    // A count of 0 is accepted and gives written 0, as the tests check with room for two times.
    put(written, reader->parser()->getTimes(first, count, seconds, eighths));
    return LUMO_STATUS_OK;
  });
}

QM_READER_EXPORT int32_t DllLumogetTPVEventInfo(uint32_t handle, int32_t index, int32_t* number, int32_t* byte2,
                                                int32_t* byte3, int32_t* byte4, int32_t* onIndex, uint32_t* onTime,
                                                int32_t* onEighths, int32_t* offIndex, uint32_t* offTime,
                                                int32_t* offEighths) {
  // The event's three raw bytes, bytes[0] to bytes[2], go to the outputs named byte2, byte3 and
  // byte4. The on and off stamps each go out as a seconds and eighths pair through putTime.
  return query<EventInfo>(
      handle, [&](const CDataImageParser& p, EventInfo& o) { return p.getTPVEventInfo(index, o); },
      [&](const EventInfo& o) {
        put(number, o.number);
        put(byte2, o.bytes[0]);
        put(byte3, o.bytes[1]);
        put(byte4, o.bytes[2]);
        put(onIndex, o.onIndex);
        putTime(onTime, onEighths, o.on);
        put(offIndex, o.offIndex);
        putTime(offTime, offEighths, o.off);
      });
}

QM_READER_EXPORT int32_t DllLumogetCtrlModeInfo(uint32_t handle, int32_t index, int32_t* word0, int32_t* word2,
                                                int32_t* mode4, int32_t* mode5, int32_t* mode6, int32_t* mode7,
                                                int32_t* mode8, int32_t* mode9, int32_t* mode10, int32_t* mode11,
                                                int32_t* mode12, int32_t* mode13, int32_t* mode14,
                                                int32_t* dataIndex, uint32_t* time, int32_t* eighths) {
  return query<ControlModeInfo>(
      handle, [&](const CDataImageParser& p, ControlModeInfo& o) { return p.getCtrlModeInfo(index, o); },
      [&](const ControlModeInfo& o) {
        // The pointers follow the order of o.values: value i goes to outs[i], so word0 receives
        // values[0], word2 receives values[1], and so on. The two lists must stay in step.
        int32_t* outs[] = {word0, word2, mode4, mode5, mode6, mode7, mode8,
                           mode9, mode10, mode11, mode12, mode13, mode14, dataIndex};
        for (std::size_t i = 0; i < o.values.size(); ++i) put(outs[i], o.values[i]);
        putTime(time, eighths, o.time);
      });
}

QM_READER_EXPORT int32_t DllLumogetLoopInfo(uint32_t handle, int32_t index, int32_t* word, int32_t* byte,
                                            char* first, char* second) {
  return query<LoopInfo>(
      handle, [&](const CDataImageParser& p, LoopInfo& o) { return p.getLoopInfo(index, o); },
      [&](const LoopInfo& o) {
        // word and byte are numbers; first and second are texts copied into caller buffers by
        // putText.
        put(word, o.word);
        put(byte, o.byte);
        putText(first, o.first);
        putText(second, o.second);
      });
}

QM_READER_EXPORT void DllLumotoDateTime(int32_t seconds, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                        int32_t* minute, int32_t* second) {
  // This needs no handle: it is a plain conversion of a seconds count into calendar fields, run
  // under guardedProcedure as close is.
  guardedProcedure([&] { qm::readers::toDateTime(seconds, year, month, day, hour, minute, second); });
}
