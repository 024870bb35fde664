/*
 * Builds a LumoFunctions table whose entries are lambdas answering from a FakeLumoFile, so tests
 * can run the binding without the real library. Each lambda holds a pointer to the caller's file,
 * so a test may change statuses and data after building the table and can read the open and close
 * counters afterwards, and the file must outlive the table. Calls check the handle against
 * FakeLumoFile::kHandle, then the file's status field for that call, then the index against the
 * stored records, answering NO_HANDLE, the set status, or NO_RECORD or NO_CHANNEL in that order.
 */
#include "app/bindings/lumo/tests/fake_lumo_library.h"

#include <algorithm>
#include <cstring>

#include "app/bindings/core/tests/fake_library_outputs.h"

namespace qm::bindings::test {
// A pointer, not a copy, is captured, so every lambda sees the caller's file as it is at call
// time.
LumoFunctions fakeLumoFunctions(FakeLumoFile& file) {
  FakeLumoFile* f = &file;
  // The status of a call on `handle` that answers `status` when open.
  const auto answer = [](std::uint32_t handle, std::int32_t status) {
    // Calls that have no status field of their own pass 0 as status.
    return handle == FakeLumoFile::kHandle ? status : std::int32_t{LUMO_STATUS_NO_HANDLE};
  };
  LumoFunctions l;
  // A failing open returns openStatus without counting it; a successful one counts the open and
  // hands out kHandle.
  l.DllLumoopenReadFile = [f](const char*, std::uint32_t* handle) {
    if (f->openStatus != LUMO_STATUS_OK) return f->openStatus;
    ++f->opens;
    *handle = FakeLumoFile::kHandle;
    return std::int32_t{LUMO_STATUS_OK};
  };
  // Close never fails; it only counts, so tests can match opens against closes.
  l.DllLumocloseReadFile = [f](std::uint32_t) { ++f->closes; };
  // byte72 is filled from timeChange, and the start and stop reasons come from the cnct-specific
  // fields, which are separate from those DllLumogetBasicInfo returns.
  l.DllLumogetCnctInfo = [f, answer](std::uint32_t handle, char* serial, std::uint32_t*, std::uint32_t*,
                                     std::uint32_t* firstTime, std::int32_t* firstEighths, std::uint32_t* lastTime,
                                     std::int32_t* lastEighths, std::int32_t* typeWord, std::int32_t* byte72,
                                     std::int32_t* startReason, std::int32_t* stopReason) {
    const std::int32_t status = answer(handle, f->cnctStatus);
    if (status != LUMO_STATUS_OK) return status;
    putTerminated(serial, f->serial, LUMO_SERIAL_SIZE);
    put(firstTime, f->firstSeconds);
    put(firstEighths, f->firstEighths);
    put(lastTime, f->lastSeconds);
    put(lastEighths, f->lastEighths);
    put(typeWord, f->typeWord);
    put(byte72, f->timeChange);
    put(startReason, f->cnctStartReason);
    put(stopReason, f->cnctStopReason);
    return status;
  };
  // The parameter named startTime is filled from triggerSeconds, and the binding reads it as the
  // trigger time; the group count is the size of the groups vector.
  l.DllLumogetBasicInfo =
      [f, answer](std::uint32_t handle, char* serial, char* headerText, std::int32_t* meas, std::int32_t* math,
                  std::int32_t* records, std::uint32_t*, std::uint32_t*, std::uint32_t*, std::int32_t*,
                  char* message, std::int32_t*, std::int32_t* startReason, std::int32_t* stopReason, std::int32_t*,
                  std::uint32_t* intervalSeconds, std::int32_t* intervalEighths, std::int32_t* samplesBefore,
                  std::uint32_t* startTime, std::int32_t* startEighths, std::int32_t*, std::int32_t* alarms,
                  std::int32_t* messages, std::int32_t*, std::int32_t*, std::int32_t* events,
                  std::int32_t* controlModes, std::int32_t* groups, std::int32_t*, std::int32_t*, std::int32_t*,
                  std::uint32_t*, std::int32_t*, char* model, std::int32_t* crc, std::int32_t* control,
                  std::int32_t* external) {
        const std::int32_t status = answer(handle, f->basicStatus);
        if (status != LUMO_STATUS_OK) return status;
        putTerminated(serial, f->serial, LUMO_SERIAL_SIZE);
        putTerminated(headerText, f->headerText, LUMO_HEADER_TEXT_SIZE);
        put(meas, f->measuring);
        put(math, f->math);
        put(records, f->records);
        putTerminated(message, f->message, LUMO_MESSAGE_SIZE);
        put(startReason, f->startReason);
        put(stopReason, f->stopReason);
        put(intervalSeconds, f->intervalSeconds);
        put(intervalEighths, f->intervalEighths);
        put(samplesBefore, f->samplesBefore);
        put(startTime, f->triggerSeconds);
        put(startEighths, f->triggerEighths);
        put(alarms, f->alarms);
        put(messages, f->messages);
        put(events, f->events);
        put(controlModes, f->controlModes);
        put(groups, static_cast<std::int32_t>(f->groups.size()));
        putTerminated(model, f->model, LUMO_MODEL_SIZE);
        put(crc, f->crc);
        put(control, f->control);
        put(external, f->external);
        return status;
      };
  // groupStatus is checked first; a group outside the stored vector answers LUMO_STATUS_NO_RECORD.
  l.DllLumogetGroupInfo = [f, answer](std::uint32_t handle, std::int32_t group, char* name,
                                      std::int32_t* memberCount) {
    std::int32_t status = answer(handle, f->groupStatus);
    if (status == LUMO_STATUS_OK && !inRange(group, f->groups)) {
      status = LUMO_STATUS_NO_RECORD;
    }
    if (status != LUMO_STATUS_OK) return status;
    putTerminated(name, f->groups[static_cast<std::size_t>(group)].name, LUMO_GROUP_NAME_SIZE);
    put(memberCount, f->groups[static_cast<std::size_t>(group)].members);
    return status;
  };
  // batchTexts[0], [1] and [2] go to text1, text2 and text3, which the binding reads as
  // application, supervisor and manager.
  l.DllLumogetBatchInfo = [f, answer](std::uint32_t handle, std::int32_t* startKind, char* startUser,
                                      std::int32_t* stopKind, char* stopUser, std::int32_t* textsPresent,
                                      char* text1, char* text2, char* text3, char* batchName,
                                      std::int32_t* batchNumber, std::int32_t* commentCount) {
    const std::int32_t status = answer(handle, f->batchStatus);
    if (status != LUMO_STATUS_OK) return status;
    put(startKind, f->startKind);
    putTerminated(startUser, f->startUser, LUMO_USER_SIZE);
    put(stopKind, f->stopKind);
    putTerminated(stopUser, f->stopUser, LUMO_USER_SIZE);
    put(textsPresent, f->textsPresent);
    putTerminated(text1, f->batchTexts[0], LUMO_BATCH_TEXT_SIZE);
    putTerminated(text2, f->batchTexts[1], LUMO_BATCH_TEXT_SIZE);
    putTerminated(text3, f->batchTexts[2], LUMO_BATCH_TEXT_SIZE);
    putTerminated(batchName, f->batchName, LUMO_BATCH_NAME_SIZE);
    put(batchNumber, f->batchNumber);
    put(commentCount, f->commentCount);
    return status;
  };
  l.DllLumogetBatchComment = [f, answer](std::uint32_t handle, std::int32_t comment, char* user,
                                         std::uint32_t* time, std::int32_t* eighths, char* text) {
    // A failing batchStatus wins over commentStatus, so a file without a batch block fails its
    // comments too; only comment indices 0 to 2 exist.
    std::int32_t status = answer(handle, f->batchStatus != LUMO_STATUS_OK ? f->batchStatus : f->commentStatus);
    if (status == LUMO_STATUS_OK && (comment < 0 || comment > 2)) status = LUMO_STATUS_NO_RECORD;
    if (status != LUMO_STATUS_OK) return status;
    putComment(f->comments[static_cast<std::size_t>(comment)], user, LUMO_USER_SIZE, time, eighths, text,
               LUMO_COMMENT_SIZE);
    return status;
  };
  // channelStatus is checked first; a channel outside the stored vector answers
  // LUMO_STATUS_NO_CHANNEL.
  l.DllLumogetChDataInfo2 = [f, answer](std::uint32_t handle, std::int32_t channel, std::int32_t* flag1,
                                        std::int32_t* flag2, char* name, char* tag, char* unit,
                                        std::int32_t* decimals, double* minimum, double* maximum,
                                        std::uint32_t* colour, std::int32_t* logScale, std::int32_t* scaleType,
                                        std::int32_t* exponentLow, std::int32_t* exponentHigh) {
    std::int32_t status = answer(handle, f->channelStatus);
    if (status == LUMO_STATUS_OK && !inRange(channel, f->channels)) {
      status = LUMO_STATUS_NO_CHANNEL;
    }
    if (status != LUMO_STATUS_OK) return status;
    const FakeLumoChannel& c = f->channels[static_cast<std::size_t>(channel)];
    putChannelHead(c, flag1, flag2, name, LUMO_CHANNEL_NAME_SIZE, tag, LUMO_TAG_SIZE, unit, LUMO_UNIT_SIZE, decimals);
    putChannelScale(c, minimum, maximum, colour, logScale, scaleType, exponentLow, exponentHigh);
    return status;
  };
  // Alarms have no status field; only the handle and the index are checked.
  l.DllLumogetAlarmInfo = [f, answer](std::uint32_t handle, std::int32_t index, std::int32_t* channelIndex,
                                      std::int32_t* level, std::int32_t* type, std::int32_t* onIndex,
                                      std::uint32_t* onTime, std::int32_t* onEighths, std::int32_t* offIndex,
                                      std::uint32_t* offTime, std::int32_t* offEighths, std::int32_t* longForm,
                                      std::int32_t* ackIndex, char* ackUser, std::int32_t* ackSource,
                                      std::uint32_t* ackTime, std::int32_t* ackEighths) {
    std::int32_t status = answer(handle, 0);
    if (status == LUMO_STATUS_OK && !inRange(index, f->alarmRecords)) {
      status = LUMO_STATUS_NO_RECORD;
    }
    if (status != LUMO_STATUS_OK) return status;
    const FakeLumoAlarm& a = f->alarmRecords[static_cast<std::size_t>(index)];
    put(channelIndex, a.channelIndex);
    put(level, a.level);
    put(type, a.type);
    put(onIndex, a.onIndex);
    put(onTime, a.onSeconds);
    put(onEighths, a.onEighths);
    put(offIndex, a.offIndex);
    put(offTime, a.offSeconds);
    put(offEighths, a.offEighths);
    put(longForm, a.longForm);
    put(ackIndex, a.ackIndex);
    putTerminated(ackUser, a.ackUser, LUMO_USER_SIZE);
    put(ackSource, a.ackSource);
    put(ackTime, a.ackSeconds);
    put(ackEighths, a.ackEighths);
    return status;
  };
  l.DllLumogetMessageInfo = [f, answer](std::uint32_t handle, std::int32_t index, std::int32_t* dataIndex,
                                        std::uint32_t* time, std::int32_t* eighths, char* text,
                                        std::int32_t* attributeA, std::int32_t* attributeB,
                                        std::int32_t* attributeC, char* user) {
    std::int32_t status = answer(handle, 0);
    if (status == LUMO_STATUS_OK && !inRange(index, f->messageRecords)) {
      status = LUMO_STATUS_NO_RECORD;
    }
    if (status != LUMO_STATUS_OK) return status;
    const FakeLumoMessage& m = f->messageRecords[static_cast<std::size_t>(index)];
    put(dataIndex, m.dataIndex);
    put(time, m.seconds);
    put(eighths, m.eighths);
    putTerminated(text, m.text, LUMO_MESSAGE_SIZE);
    put(attributeA, m.attributeA);
    put(attributeB, m.attributeB);
    put(attributeC, m.attributeC);
    putTerminated(user, m.user, LUMO_USER_SIZE);
    return status;
  };
  l.DllLumogetTPVEventInfo = [f, answer](std::uint32_t handle, std::int32_t index, std::int32_t* number,
                                         std::int32_t* byte2, std::int32_t* byte3, std::int32_t* byte4,
                                         std::int32_t* onIndex, std::uint32_t* onTime, std::int32_t* onEighths,
                                         std::int32_t* offIndex, std::uint32_t* offTime, std::int32_t* offEighths) {
    std::int32_t status = answer(handle, 0);
    if (status == LUMO_STATUS_OK && !inRange(index, f->eventRecords)) {
      status = LUMO_STATUS_NO_RECORD;
    }
    if (status != LUMO_STATUS_OK) return status;
    const FakeLumoEvent& e = f->eventRecords[static_cast<std::size_t>(index)];
    put(number, e.number);
    put(byte2, e.byte2);
    put(byte3, e.byte3);
    put(byte4, e.byte4);
    put(onIndex, e.onIndex);
    put(onTime, e.onSeconds);
    put(onEighths, e.onEighths);
    put(offIndex, e.offIndex);
    put(offTime, e.offSeconds);
    put(offEighths, e.offEighths);
    return status;
  };
  // c.modes may hold at most 11 entries, one for each output pointer from mode4 to mode14, filled
  // in that order.
  l.DllLumogetCtrlModeInfo = [f, answer](std::uint32_t handle, std::int32_t index, std::int32_t* word0,
                                         std::int32_t* word2, std::int32_t* mode4, std::int32_t* mode5,
                                         std::int32_t* mode6, std::int32_t* mode7, std::int32_t* mode8,
                                         std::int32_t* mode9, std::int32_t* mode10, std::int32_t* mode11,
                                         std::int32_t* mode12, std::int32_t* mode13, std::int32_t* mode14,
                                         std::int32_t* dataIndex, std::uint32_t* time, std::int32_t* eighths) {
    std::int32_t status = answer(handle, 0);
    if (status == LUMO_STATUS_OK && !inRange(index, f->controlModeRecords)) {
      status = LUMO_STATUS_NO_RECORD;
    }
    if (status != LUMO_STATUS_OK) return status;
    const FakeLumoControlMode& c = f->controlModeRecords[static_cast<std::size_t>(index)];
    put(word0, c.word0);
    put(word2, c.modeWord);
    std::int32_t* modes[] = {mode4, mode5, mode6, mode7, mode8, mode9, mode10, mode11, mode12, mode13, mode14};
    for (std::size_t m = 0; m < c.modes.size(); ++m) put(modes[m], c.modes[m]);
    put(dataIndex, c.dataIndex);
    put(time, c.seconds);
    put(eighths, c.eighths);
    return status;
  };
  // The word output is the loop index itself and the byte output is always 0.
  l.DllLumogetLoopInfo = [f, answer](std::uint32_t handle, std::int32_t index, std::int32_t* word,
                                     std::int32_t* byte, char* first, char* second) {
    std::int32_t status = answer(handle, f->loopStatus);
    if (status == LUMO_STATUS_OK && !inRange(index, f->loops)) {
      status = LUMO_STATUS_NO_RECORD;
    }
    if (status != LUMO_STATUS_OK) return status;
    const FakeLumoLoop& loop = f->loops[static_cast<std::size_t>(index)];
    put(word, index);
    put(byte, 0);
    putTerminated(first, loop.first, LUMO_LOOP_TEXT_SIZE);
    putTerminated(second, loop.second, LUMO_LOOP_TEXT_SIZE);
    return status;
  };
  // Passes the file's deliveredRecords setting, together with the number of samples kept, to
  // deliveredCount.
  const auto delivered = [f](std::int32_t first, std::int32_t count, std::size_t kept) {
    return deliveredCount(first, count, kept, f->deliveredRecords);
  };
  // Shared by the measuring and math entries. A display file has two columns per channel, so
  // column 5 reads channel 2; an event file maps each column to the channel of the same number.
  const auto values = [f, answer, delivered](std::uint32_t handle, std::int32_t column, std::int32_t first,
                                             std::int32_t count, std::uint32_t*, std::int32_t*, void* out,
                                             std::int32_t* written) {
    const std::size_t perChannel = f->eventFile ? 1 : 2;
    const auto channel = static_cast<std::size_t>(column) / perChannel;
    // The handle is checked before the column, so a wrong handle answers the handle status even
    // for a bad column.
    if (handle != FakeLumoFile::kHandle) return answer(handle, 0);
    if (column < 0 || first < 0 || channel >= f->channels.size()) return std::int32_t{LUMO_STATUS_NO_CHANNEL};
    const FakeLumoChannel& c = f->channels[channel];
    // In a display file an odd column reads the channel's second values and an even column its
    // first values.
    const std::vector<std::int32_t>& source = column % 2 == 1 && !f->eventFile ? c.secondValues : c.values;
    const std::int32_t n = delivered(first, count, source.size());
    // The channel's wide flag decides the width in which the samples are written.
    putSampleValues(source, first, n, c.wide, out);
    put(written, n);
    return std::int32_t{LUMO_STATUS_OK};
  };
  l.DllLumogetMeasData = values;
  l.DllLumogetMathData = values;
  // Copies the channel's alarm bytes starting at record first, for as many records as delivered
  // allows.
  l.DllLumogetAlarm = [f, answer, delivered](std::uint32_t handle, std::int32_t channel, std::int32_t first,
                                             std::int32_t count, std::uint8_t* bits, std::int32_t* written) {
    if (handle != FakeLumoFile::kHandle) return answer(handle, 0);
    if (channel < 0 || first < 0 || static_cast<std::size_t>(channel) >= f->channels.size()) {
      return std::int32_t{LUMO_STATUS_NO_CHANNEL};
    }
    const auto& source = f->channels[static_cast<std::size_t>(channel)].alarmBits;
    const std::int32_t n = delivered(first, count, source.size());
    std::copy_n(source.begin() + first, n, bits);
    put(written, n);
    return std::int32_t{LUMO_STATUS_OK};
  };
  // Only the handle is checked; putSampleTimes returns the count that goes into written.
  l.DllLumogetTimes = [f, answer](std::uint32_t handle, std::int32_t first, std::int32_t count,
                                  std::uint32_t* seconds, std::int32_t* eighths, std::int32_t* written) {
    if (handle != FakeLumoFile::kHandle) return answer(handle, 0);
    put(written, putSampleTimes(f->seconds, f->eighths, first, count, seconds, eighths));
    return std::int32_t{LUMO_STATUS_OK};
  };
  // Date-time splitting is answered by putCalendarSplit.
  l.DllLumotoDateTime = putCalendarSplit;

  return l;
}

}  // namespace qm::bindings::test
