/*
 * Builds a TealFunctions table whose entries are lambdas answering from a FakeTealFile that tests
 * fill with fields, records and per-call statuses. The lambdas hold the file's address, so the
 * file must outlive the table, and a test can change it between calls. Calls that take a handle
 * answer TEAL_STATUS_NO_HANDLE for any handle but FakeTealFile::kHandle, except close, which
 * counts any handle, and the CRC status, which gives -1. An index outside the file's records gives
 * TEAL_STATUS_NO_RECORD, or TEAL_STATUS_NO_CHANNEL for channels, so the binding's end-of-table and
 * unsigned paths can be driven.
 */
#include "app/bindings/teal/tests/fake_teal_library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/bindings/core/tests/fake_library_outputs.h"

namespace qm::bindings::test {
TealFunctions fakeTealFunctions(FakeTealFile& file) {
  // Every lambda copies this pointer, not the file itself.
  FakeTealFile* f = &file;
  // The status of a call on `handle` that answers `status` when open.
  const auto answer = [](std::uint32_t handle, std::int32_t status) {
    return handle == FakeTealFile::kHandle ? status : std::int32_t{TEAL_STATUS_NO_HANDLE};
  };
  TealFunctions t;
  // The handle is zeroed before the status check. A failing openStatus therefore leaves handle 0
  // and adds nothing to opens, and only a successful open is counted.
  t.DllTealopenReadFile = [f](const char*, std::int32_t* blockMask, std::uint32_t* handle) {
    put(handle, 0);
    if (f->openStatus != TEAL_STATUS_OK) return f->openStatus;
    ++f->opens;
    put(blockMask, f->blockMask);
    put(handle, FakeTealFile::kHandle);
    return std::int32_t{TEAL_STATUS_OK};
  };
  // Counts closes whatever the handle, so a test can compare closes with opens to see that each
  // opened file was closed.
  t.DllTealcloseReadFile = [f](std::uint32_t) { ++f->closes; };
  t.DllTealgetCrcStatus = [f](std::uint32_t handle) { return handle == FakeTealFile::kHandle ? f->crc : -1; };
  t.DllTealgetCnctInfo = [f, answer](std::uint32_t handle, char* serial, std::uint32_t*, std::uint32_t*,
                                     std::uint32_t* firstTime, std::int32_t* firstEighths, std::uint32_t* lastTime,
                                     std::int32_t* lastEighths, std::int32_t* blockMask, std::int32_t* byte72,
                                     std::int32_t* startReason, std::int32_t* stopReason, std::uint32_t*,
                                     std::uint32_t*, std::uint32_t*, std::int32_t*, std::int32_t*) {
    const std::int32_t status = answer(handle, f->cnctStatus);
    if (status != TEAL_STATUS_OK) return status;
    putTerminated(serial, f->serial, TEAL_SERIAL_SIZE);
    put(firstTime, f->firstSeconds);
    put(firstEighths, f->firstEighths);
    put(lastTime, f->lastSeconds);
    put(lastEighths, f->lastEighths);
    put(blockMask, f->blockMask);
    // The time-change flag and the start and stop reasons are given here, while the basic
    // information below reports zeros for them.
    put(byte72, f->timeChange);
    put(startReason, f->startCondition);
    put(stopReason, f->stopCondition);
    return status;
  };
  t.DllTealgetBasicInfo =
      [f, answer](std::uint32_t handle, char* serial, char* headerText, std::int32_t* meas, std::int32_t* math,
                  std::int32_t* records, std::uint32_t*, std::uint32_t*, std::uint32_t*, std::uint32_t*,
                  char* message, std::int32_t* byte72, std::int32_t* startReason, std::int32_t* stopReason,
                  std::int32_t*, std::uint32_t* intervalSeconds, std::int32_t* intervalEighths,
                  std::int32_t* samplesBefore, std::uint32_t* startTime, std::int32_t* startEighths,
                  std::int32_t* levels, std::int32_t* alarms, std::int32_t* messages, std::int32_t* batchTexts,
                  std::int32_t* batchExists, std::int32_t*, std::int32_t*, std::int32_t* groups,
                  std::int32_t* perGroup, std::int32_t*, std::int32_t*, std::uint32_t*, std::int32_t*, char* model,
                  std::int32_t* crc, std::uint32_t*, std::int32_t*) {
        const std::int32_t status = answer(handle, f->basicStatus);
        if (status != TEAL_STATUS_OK) return status;
        putTerminated(serial, f->serial, TEAL_SERIAL_SIZE);
        putTerminated(headerText, f->headerText, TEAL_HEADER_TEXT_SIZE);
        put(meas, f->measuring);
        put(math, f->math);
        put(records, f->records);
        putTerminated(message, f->message, TEAL_FILE_MESSAGE_SIZE);
        // The basic information's reasons and flag; the connection
        // information's ones are the binding's.
        put(byte72, 0);
        put(startReason, 0);
        put(stopReason, 0);
        put(intervalSeconds, f->intervalSeconds);
        put(intervalEighths, f->intervalEighths);
        put(samplesBefore, f->samplesBefore);
        put(startTime, f->triggerSeconds);
        put(startEighths, f->triggerEighths);
        // The level count is fixed at 4 and channels per group at 10, whatever the file holds.
        put(levels, 4);
        put(alarms, f->alarms);
        put(messages, f->messages);
        put(batchTexts, f->textsPresent);
        // The batch flag follows batchStatus. A test that makes the batch call fail also gets a
        // file that reports no batch, so the two answers agree.
        put(batchExists, f->batchStatus == TEAL_STATUS_OK ? 1 : 0);
        put(groups, f->groups.size());
        put(perGroup, 10);
        putTerminated(model, f->model, TEAL_MODEL_SIZE);
        put(crc, f->crc);
        return status;
      };
  t.DllTealgetGroupInfo = [f, answer](std::uint32_t handle, std::int32_t group, char* name,
                                      std::int32_t* memberCount) {
    const std::int32_t status = answer(handle, f->groupStatus);
    if (status != TEAL_STATUS_OK) return status;
    // Beyond the groups the library names a default group.
    char fallback[TEAL_GROUP_NAME_SIZE];
    // The default name counts from 1 with two digits: group 0 gives Group01, and group 11 gives
    // Group12. It is used only when the group is not among f->groups, and then the member count is
    // 0.
    std::snprintf(fallback, sizeof fallback, "Group%02d", group + 1);
    const bool known = inRange(group, f->groups);
    putTerminated(name, known ? f->groups[static_cast<std::size_t>(group)].name : std::string(fallback),
                  TEAL_GROUP_NAME_SIZE);
    put(memberCount, known ? f->groups[static_cast<std::size_t>(group)].members : 0);
    return status;
  };
  t.DllTealgetBatchInfo = [f, answer](std::uint32_t handle, std::int32_t* startKind, char* startUser,
                                      std::int32_t* stopKind, char* stopUser, std::int32_t* textsPresent,
                                      char* text1, char* text2, char* text3, char* batchName,
                                      std::int32_t* batchNumber, std::int32_t* commentCount) {
    const std::int32_t status = answer(handle, f->batchStatus);
    if (status != TEAL_STATUS_OK) return status;
    put(startKind, f->startKind);
    putTerminated(startUser, f->startUser, TEAL_BATCH_USER_SIZE);
    put(stopKind, f->stopKind);
    putTerminated(stopUser, f->stopUser, TEAL_BATCH_USER_SIZE);
    put(textsPresent, f->textsPresent);
    putTerminated(text1, f->batchTexts[0], TEAL_BATCH_TEXT_SIZE);
    putTerminated(text2, f->batchTexts[1], TEAL_BATCH_TEXT_SIZE);
    putTerminated(text3, f->batchTexts[2], TEAL_BATCH_TEXT_SIZE);
    putTerminated(batchName, f->batchName, TEAL_BATCH_NAME_SIZE);
    put(batchNumber, f->batchNumber);
    put(commentCount, f->commentCount);
    return status;
  };
  t.DllTealgetBatchComment = [f, answer](std::uint32_t handle, std::int32_t comment, char* user,
                                         std::uint32_t* time, std::int32_t* eighths, char* text) {
    // A failing batchStatus takes precedence over commentStatus, so comments fail the way the
    // batch does. Otherwise commentStatus decides, and then a comment index past the file's
    // comments gives TEAL_STATUS_NO_RECORD.
    std::int32_t status = answer(handle, f->batchStatus != TEAL_STATUS_OK ? f->batchStatus : f->commentStatus);
    if (status == TEAL_STATUS_OK && !inRange(comment, f->comments)) status = TEAL_STATUS_NO_RECORD;
    if (status != TEAL_STATUS_OK) return status;
    putComment(f->comments[static_cast<std::size_t>(comment)], user, TEAL_COMMENT_USER_SIZE, time, eighths, text,
               TEAL_COMMENT_SIZE);
    return status;
  };
  // Shared by both forms of the channel-head call. A channel past the file's channels gives
  // TEAL_STATUS_NO_CHANNEL, which TealGetChDataInfo turns into kPastEnd.
  const auto channelInfo = [f, answer](std::uint32_t handle, std::int32_t channel, std::int32_t* flag1,
                                       std::int32_t* flag2, char* name, char* tag, char* unit,
                                       std::int32_t* decimals) {
    std::int32_t status = answer(handle, f->channelStatus);
    if (status == TEAL_STATUS_OK && !inRange(channel, f->channels)) status = TEAL_STATUS_NO_CHANNEL;
    if (status != TEAL_STATUS_OK) return status;
    const FakeTealChannel& c = f->channels[static_cast<std::size_t>(channel)];
    putChannelHead(c, flag1, flag2, name, TEAL_CHANNEL_NAME_SIZE, tag, TEAL_TAG_SIZE, unit, TEAL_UNIT_SIZE, decimals);
    return status;
  };
  t.DllTealgetChDataInfo = channelInfo;
  t.DllTealgetChDataInfo2 = [f, channelInfo](std::uint32_t handle, std::int32_t channel, std::int32_t* flag1,
                                             std::int32_t* flag2, char* name, char* tag, char* unit,
                                             std::int32_t* decimals, double* minimum, double* maximum,
                                             std::uint32_t* colour, std::int32_t* logScale, std::int32_t* scaleType,
                                             std::int32_t* exponentLow, std::int32_t* exponentHigh,
                                             std::int32_t* byte45) {
    // The second form runs the first and adds the scale only when it succeeds, so both forms agree
    // on status and head fields. byte45 is always written as 0.
    const std::int32_t status = channelInfo(handle, channel, flag1, flag2, name, tag, unit, decimals);
    if (status != TEAL_STATUS_OK) return status;
    const FakeTealChannel& c = f->channels[static_cast<std::size_t>(channel)];
    putChannelScale(c, minimum, maximum, colour, logScale, scaleType, exponentLow, exponentHigh);
    put(byte45, 0);
    return status;
  };
  t.DllTealgetAlarmInfo = [f, answer](std::uint32_t handle, std::int32_t index, std::int32_t* channelIndex,
                                      std::int32_t* level, std::int32_t* type, std::int32_t* onIndex,
                                      std::uint32_t* onTime, std::int32_t* onEighths, std::int32_t* offIndex,
                                      std::uint32_t* offTime, std::int32_t* offEighths, std::int32_t* longForm,
                                      std::int32_t* ackIndex, char* ackUser, std::int32_t* ackSource,
                                      std::uint32_t* ackTime, std::int32_t* ackEighths) {
    // Alarm and message reads have no per-call status in the file, so only the handle and the
    // index can make them fail.
    std::int32_t status = answer(handle, 0);
    if (status == TEAL_STATUS_OK && !inRange(index, f->alarmRecords)) status = TEAL_STATUS_NO_RECORD;
    if (status != TEAL_STATUS_OK) return status;
    const FakeTealAlarm& a = f->alarmRecords[static_cast<std::size_t>(index)];
    put(channelIndex, a.channelIndex);
    put(level, a.level);
    put(type, a.type);
    put(onIndex, a.onIndex);
    put(onTime, a.onSeconds);
    put(onEighths, a.onEighths);
    put(offIndex, a.offIndex);
    put(offTime, a.offSeconds);
    put(offEighths, a.offEighths);
    // The long-form flag is fixed at 1 and the acknowledgement source at 0.
    put(longForm, 1);
    put(ackIndex, a.ackIndex);
    putTerminated(ackUser, a.ackUser, TEAL_ALARM_USER_SIZE);
    put(ackSource, 0);
    put(ackTime, a.ackSeconds);
    put(ackEighths, a.ackEighths);
    return status;
  };
  t.DllTealgetMessageInfo = [f, answer](std::uint32_t handle, std::int32_t index, std::int32_t* dataIndex,
                                        std::uint32_t* time, std::int32_t* eighths, char* text,
                                        std::int32_t* attributeA, std::int32_t* attributeB,
                                        std::int32_t* attributeC, char* user) {
    std::int32_t status = answer(handle, 0);
    if (status == TEAL_STATUS_OK && !inRange(index, f->messageRecords)) status = TEAL_STATUS_NO_RECORD;
    if (status != TEAL_STATUS_OK) return status;
    const FakeTealMessage& m = f->messageRecords[static_cast<std::size_t>(index)];
    put(dataIndex, m.dataIndex);
    put(time, m.seconds);
    put(eighths, m.eighths);
    putTerminated(text, m.text, TEAL_MESSAGE_SIZE);
    // The number goes to the second of the three integers and the input type to the third,
    // matching the positions TealGetEventInfo reads them from.
    put(attributeA, 0);
    put(attributeB, m.number);
    put(attributeC, m.inputType);
    putTerminated(user, m.user, TEAL_MESSAGE_USER_SIZE);
    return status;
  };
  // Caps how many records a read returns by the test's deliveredRecords, so a test can make a call
  // write fewer values than asked.
  const auto delivered = [f](std::int32_t first, std::int32_t count, std::size_t kept) {
    return deliveredCount(first, count, kept, f->deliveredRecords);
  };
  // Serves both measured and math data. An event file has one column per channel, and any other
  // file has two, the even column holding values and the odd one secondValues. In a display file,
  // column 5 reads channel 2's secondValues.
  const auto values = [f, answer, delivered](std::uint32_t handle, std::int32_t column, std::int32_t first,
                                             std::int32_t count, std::uint32_t*, std::int32_t*, void* out,
                                             std::int32_t* written) {
    const std::size_t perChannel = f->eventFile ? 1 : 2;
    const auto channel = static_cast<std::size_t>(column) / perChannel;
    if (handle != FakeTealFile::kHandle) return answer(handle, 0);
    // A negative column or first record, or a channel past the file's channels, fails with
    // TEAL_STATUS_NO_CHANNEL. TealMeasReader's width probe treats that as a failed read.
    if (column < 0 || first < 0 || channel >= f->channels.size()) return std::int32_t{TEAL_STATUS_NO_CHANNEL};
    const FakeTealChannel& c = f->channels[channel];
    const std::vector<std::int32_t>& source = column % 2 == 1 && !f->eventFile ? c.secondValues : c.values;
    const std::int32_t n = delivered(first, count, source.size());
    // c.wide chooses between writing 32-bit and 16-bit entries, so tests cover both widths the
    // reader probes for.
    putSampleValues(source, first, n, c.wide, out);
    put(written, n);
    return std::int32_t{TEAL_STATUS_OK};
  };
  t.DllTealgetMeasData = values;
  t.DllTealgetMathData = values;
  // For the right handle this always answers OK; how many times were written tells the caller how
  // many records it got.
  t.DllTealgetTimes = [f, answer](std::uint32_t handle, std::int32_t first, std::int32_t count,
                                  std::uint32_t* seconds, std::int32_t* eighths, std::int32_t* written) {
    if (handle != FakeTealFile::kHandle) return answer(handle, 0);
    put(written, putSampleTimes(f->seconds, f->eighths, first, count, seconds, eighths));
    return std::int32_t{TEAL_STATUS_OK};
  };
  // The calendar split takes no handle and uses the shared fake helper.
  t.DllTealtoDateTime = putCalendarSplit;
  t.DllTealgetEachSigninSts = [f, answer](std::uint32_t handle, std::int32_t index, std::int32_t* status,
                                          char* signer, char* comment, std::uint32_t* time, std::int32_t* eighths,
                                          char* text) {
    // signatureBlockStatus lets a test give TEAL_STATUS_NO_BLOCK for a file without signatures. An
    // index past the file's signatures gives TEAL_STATUS_NO_RECORD. readSignature reads both as an
    // unsigned slot.
    std::int32_t result = answer(handle, f->signatureBlockStatus);
    if (result == TEAL_STATUS_OK && !inRange(index, f->signatures)) result = TEAL_STATUS_NO_RECORD;
    if (result != TEAL_STATUS_OK) return result;
    const FakeTealSignature& s = f->signatures[static_cast<std::size_t>(index)];
    put(status, s.status);
    putTerminated(signer, s.signer, TEAL_SIGNER_SIZE);
    putTerminated(comment, s.comment, TEAL_SIGN_COMMENT_SIZE);
    put(time, s.seconds);
    put(eighths, s.eighths);
    putTerminated(text, s.hardwareId, TEAL_SIGN_TEXT_SIZE);
    return result;
  };
  t.DllTealgetOpeLogInf = [f, answer](std::uint32_t handle, std::uint32_t* count) {
    const std::int32_t status = answer(handle, f->logStatus);
    // On TEAL_STATUS_NO_BLOCK the count is set to 0 before the status is returned, while other
    // failures leave the count as the caller had it.
    if (status == TEAL_STATUS_NO_BLOCK) put(count, 0);
    if (status != TEAL_STATUS_OK) return status;
    put(count, f->log.size());
    return status;
  };
  t.DllTealgetEachOpeLoginf = [f, answer](std::uint32_t handle, std::int32_t index, std::uint32_t* time,
                                          std::int32_t* eighths, std::uint32_t* sequence, std::uint32_t* word12,
                                          std::uint32_t* word16, std::int32_t* inputType, std::int32_t* actionCode,
                                          char* user, std::uint32_t* word44, char* detail) {
    std::int32_t status = answer(handle, f->logStatus);
    if (status == TEAL_STATUS_OK && !inRange(index, f->log)) status = TEAL_STATUS_NO_RECORD;
    if (status != TEAL_STATUS_OK) return status;
    const FakeTealLogEntry& e = f->log[static_cast<std::size_t>(index)];
    put(time, e.seconds);
    put(eighths, e.eighths);
    put(sequence, e.sequence);
    // The config serial goes to word12 and the data number to word16, matching the outputs
    // TealGetOperatingLogInf stores as configSerialNumber and dataNumber.
    put(word12, e.configSerial);
    put(word16, e.dataNumber);
    put(inputType, e.inputType);
    put(actionCode, e.action);
    putTerminated(user, e.user, TEAL_LOG_USER_SIZE);
    // The code is written only when the entry has one. Otherwise word44 keeps the caller's value,
    // and TealGetOperatingLogInf starts it at 0, so that entry is read by its action. The detail
    // is then filled with 'D' over its whole size, with no terminator.
    if (e.code) {
      put(word44, static_cast<std::uint32_t>(*e.code));
      std::memset(detail, 'D', TEAL_LOG_DETAIL_SIZE);
    }
    return status;
  };
  return t;
}

}  // namespace qm::bindings::test
