// TealGetInfo and TealGetBatchInfo: the header and batch records of a Teal
// file.
#include <array>

#include "app/bindings/teal/teal_binding.h"
#include "app/bindings/teal/teal_code_texts.h"
#include "app/bindings/teal/teal_header.h"
#include "app/bindings/teal/teal_time_texts.h"
#include "app/bindings/vel/vel_code_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

using Info = RecorderFileInfo;

// The fields TealGetInfo owns.
constexpr std::int32_t Info::* kHeaderNumbers[] = {
    &Info::crcstatus, &Info::measchannelcount, &Info::mathchannelcount, &Info::validdatacount,
    &Info::triggerpoint, &Info::groupcount, &Info::groupchannels, &Info::alarmcount, &Info::eventcount,
    &Info::opelogcount};
// Together with kHeaderNumbers, this list names exactly the fields that the reset and the final
// move of TealGetInfo write, so the caller's other fields of the record keep their values.
constexpr std::string Info::* kHeaderTexts[] = {
    &Info::filetype, &Info::recordertype, &Info::serialno, &Info::filemessage, &Info::starttime,
    &Info::endtime, &Info::samplerate, &Info::timechange, &Info::triggertime, &Info::triggerdate,
    &Info::triggerclock, &Info::startuser, &Info::stopuser, &Info::startedby, &Info::stoppedby,
    &Info::startingcond, &Info::dividingcond, &Info::groupname};
constexpr OwnedInfoFields kHeaderFields{kHeaderNumbers, kHeaderTexts};

// Date, blank and clock; empty for no time, not even the blank.
std::string fullText(const TimeTexts& texts) { return texts.dateText.empty() ? std::string() : texts.fullText(); }

}  // namespace

bool DllTealFileAccess::TealGetInfo(std::uint32_t hFile, const std::string& FileName, RecorderFileInfo& info,
                                    std::int32_t* intervalEighths) {
  return fileProcedure(
      "TealGetInfo()", hFile, FileName, false,
      [&] {
        // Moving an empty record through kHeaderFields clears only the owned fields before the
        // read.
        moveOwnedFields(info, {}, kHeaderFields);
        if (intervalEighths) *intervalEighths = 0;
      },
      [&](services::Trap&, const ScopedReader& file) { return readInfo(file.handle(), info, intervalEighths); });
}

// Reads basic information, connection information, CRC status, the log count, group names and the
// batch head in that order; any failed status returns before the move at the end, so info keeps
// the state the reset gave it.
bool DllTealFileAccess::readInfo(std::uint32_t handle, RecorderFileInfo& info, std::int32_t* intervalOut) {
  TealBasicInfo basic;
  if (readBasicInfo(functions_, handle, basic) != TEAL_STATUS_OK) return false;
  TealConnectInfo cnct;
  if (readConnectInfo(functions_, handle, cnct) != TEAL_STATUS_OK) return false;

  // Filled aside, so that a failed call leaves the record's fields empty.
  RecorderFileInfo i;
  i.serialno = trimmedFiltered(basic.serial);
  i.recordertype = filtered(basic.model);
  i.measchannelcount = basic.measured;
  i.mathchannelcount = basic.math;
  i.triggerpoint = basic.samplesBefore;
  i.validdatacount = basic.records;
  i.filemessage = filtered(basic.message);
  i.eventcount = basic.messages;
  i.alarmcount = basic.alarms;
  // The CRC status is stored unchanged; the file summary treats any positive value as damage.
  i.crcstatus = functions_.DllTealgetCrcStatus(handle);
  i.filetype = tealFileTypeText(cnct.blockMask);
  i.samplerate = velSampleRateText(static_cast<std::int32_t>(basic.intervalSeconds), basic.intervalEighths,
                                   context_.options.decseparator);

  const RecorderTimeFormat format(context_.regionalSettings);
  // Library times are unsigned seconds; the split takes them as int32.
  i.starttime = fullText(TealTimeText(toDateTime_, format, static_cast<std::int32_t>(cnct.firstTime), cnct.firstEighths));
  i.endtime = fullText(TealTimeText(toDateTime_, format, static_cast<std::int32_t>(cnct.lastTime), cnct.lastEighths));
  // Any nonzero time-change count reads "YES".
  i.timechange = cnct.timeChange == 0 ? "None" : "YES";
  // The trigger time is split once and supplies the date, the clock with milliseconds and the full
  // text.
  const TimeTexts trigger = TealTimeText(toDateTime_, format, static_cast<std::int32_t>(basic.triggerTime), basic.triggerEighths);
  i.triggerdate = trigger.dateText;
  i.triggerclock = trigger.clockMsText;
  i.triggertime = fullText(trigger);
  i.startingcond = tealStartingCondText(cnct.startCondition);
  i.dividingcond = tealDividingCondText(cnct.stopCondition);
  i.groupcount = basic.groups;
  i.groupchannels = basic.perGroup;

  std::uint32_t logEntries = 0;
  const std::int32_t logStatus = functions_.DllTealgetOpeLogInf(handle, &logEntries);
  // A missing operation-log block is not a failure: the count becomes 0; any other non-OK status
  // fails the read.
  if (logStatus != TEAL_STATUS_OK && logStatus != TEAL_STATUS_NO_BLOCK) return false;
  i.opelogcount = logStatus == TEAL_STATUS_OK ? static_cast<std::int32_t>(logEntries) : 0;

  // Only the groups the file has: no default name for a file without groups.
  for (std::int32_t g = 0; g < basic.groups; ++g) {
    LibraryText name(TEAL_GROUP_NAME_SIZE);
    std::int32_t members = 0;
    if (functions_.DllTealgetGroupInfo(handle, g, name.blank(), &members) != TEAL_STATUS_OK) return false;
    if (g > 0) i.groupname += " - ";
    i.groupname += filtered(name);
  }

  TealBatchHead batch;
  const std::int32_t batchStatus = readBatchHead(functions_, handle, batch);
  // Without a batch block the file still answers: kinds 0, no users.
  if (batchStatus != TEAL_STATUS_OK && batchStatus != TEAL_STATUS_NO_RECORD) return false;
  // Kind 0 reads "[KEY]"; kind 1 adds the filtered user, as in "[KEY - name]".
  i.startedby = tealBatchKindText(batch.startKind, filtered(batch.startUser));
  i.stoppedby = tealBatchKindText(batch.stopKind, filtered(batch.stopUser));

  moveOwnedFields(info, std::move(i), kHeaderFields);
  // The interval in eighths of a second: 2 s and 4 eighths give 2 * 8 + 4 = 20.
  if (intervalOut) *intervalOut = static_cast<std::int32_t>(basic.intervalSeconds) * 8 + basic.intervalEighths;
  return true;
}

bool DllTealFileAccess::TealGetBatchInfo(std::uint32_t hFile, const std::string& FileName,
                                         RecorderBatchInfo& batch) {
  return fileProcedure(
      "TealGetBatchInfo()", hFile, FileName, false, [&] { batch = {}; },
      [&](services::Trap&, const ScopedReader& file) { return readBatch(file.handle(), batch); });
}

// A missing batch block returns true without touching batch, so it stays as the reset in
// TealGetBatchInfo left it.
bool DllTealFileAccess::readBatch(std::uint32_t handle, RecorderBatchInfo& batch) {
  TealBatchHead head;
  const std::int32_t status = readBatchHead(functions_, handle, head);
  // A file without a batch block carries no batch data: nothing to read.
  if (status == TEAL_STATUS_NO_RECORD) return true;
  if (status != TEAL_STATUS_OK) return false;

  RecorderBatchInfo b;
  b.batchpresent = head.present;
  b.batchapplication = filtered(head.text1);
  b.batchsupervisor = filtered(head.text2);
  b.batchmanager = filtered(head.text3);
  b.batchname = filtered(head.name);
  b.batchno = head.number;

  const RecorderTimeFormat format(context_.regionalSettings);
  // Each element points into b at one comment's text, user and time; the loop index doubles as the
  // library's comment number, 0 to 2.
  const std::array<BatchCommentFields, 3> fields = batchCommentFields(b);
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(fields.size()); ++c) {
    LibraryText user(TEAL_COMMENT_USER_SIZE), text(TEAL_COMMENT_SIZE);
    std::uint32_t time = 0;
    std::int32_t eighths = 0;
    if (functions_.DllTealgetBatchComment(handle, c, user.blank(), &time, &eighths, text.blank()) !=
        TEAL_STATUS_OK) {
      return false;
    }
    *fields[c].text = filtered(text);
    *fields[c].user = filtered(user);
    *fields[c].time = fullText(TealTimeText(toDateTime_, format, static_cast<std::int32_t>(time), eighths));
  }
  // batch is replaced only after all three comments have been read, so a failure part way through
  // leaves it reset.
  batch = std::move(b);
  return true;
}

}  // namespace qm::bindings
