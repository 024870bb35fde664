// LumoGetInfo and LumoGetBatchInfo: the header and batch records of a Lumo
// file.
#include <algorithm>
#include <array>

#include "app/bindings/lumo/lumo_binding.h"
#include "app/bindings/lumo/lumo_code_texts.h"
#include "app/bindings/lumo/lumo_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

using Info = RecorderFileInfo;

// The fields LumoGetInfo owns.
constexpr std::int32_t Info::* kHeaderNumbers[] = {
    &Info::crcstatus, &Info::measchannelcount, &Info::mathchannelcount, &Info::extchannelcount,
    &Info::ctrlchannelcount, &Info::validdatacount, &Info::triggerpoint, &Info::alarmcount, &Info::eventcount,
    &Info::ctrlmodecount, &Info::pveventcount};
// The text fields LumoGetInfo sets, next to the numeric fields above; none of them appears in the
// batch-side list further down.
constexpr std::string Info::* kHeaderTexts[] = {
    &Info::filetype, &Info::recordertype, &Info::serialno, &Info::filemessage, &Info::starttime,
    &Info::endtime, &Info::samplerate, &Info::timechange, &Info::triggertime, &Info::triggerdate,
    &Info::triggerclock, &Info::startingcond, &Info::dividingcond, &Info::groupname};
// Handed to moveOwnedFields on both the clear and the success path of LumoGetInfo, so that this
// procedure writes only these header fields of the shared RecorderFileInfo and never the
// batch-side fields that LumoGetBatchInfo names.
constexpr OwnedInfoFields kHeaderFields{kHeaderNumbers, kHeaderTexts};

// The fields LumoGetBatchInfo owns in the header record.
constexpr std::string Info::* kBatchSideTexts[] = {
    &Info::startedby, &Info::stoppedby, &Info::startuser, &Info::stopuser};
// The batch side owns no numeric field, so the number list stays empty and only the four user and
// kind texts are moved.
constexpr OwnedInfoFields kBatchSideFields{{}, kBatchSideTexts};

}  // namespace

// The read runs inside procedure under the name "LumoGetInfo()"; clear empties the header fields
// and the optional interval output, and readInfo does the work. intervalEighths may be null, and
// then no interval is written.
bool DllLumoFileAccess::LumoGetInfo(const std::string& FileName, RecorderFileInfo& info,
                                    std::int32_t* intervalEighths) {
  // Moving an empty record through kHeaderFields blanks only the header fields, leaving the
  // batch-side fields of info as they were.
  const auto clear = [&] {
    moveOwnedFields(info, {}, kHeaderFields);
    if (intervalEighths) *intervalEighths = 0;
  };
  return procedure("LumoGetInfo()", false, clear,
                   [&](services::Trap&) { return readInfo(FileName, info, intervalEighths); });
}

// Two header calls, then one call per group, all on one open file; every failure returns false
// before anything is moved into info, so the caller's record keeps only what it held before this
// method ran.
bool DllLumoFileAccess::readInfo(const std::string& FileName, RecorderFileInfo& info,
                                 std::int32_t* intervalOut) {
  // The file stays open through file for the whole method, since every library call below needs
  // its handle.
  const ScopedReader file = reader(0, FileName);
  if (!file.isOpen()) return false;
  const std::uint32_t handle = file.handle();

  // Only the times, the type word and the time change are taken from this call; the serial it
  // writes lands in a scratch buffer, and the serial that is kept comes from DllLumogetBasicInfo
  // below.
  LibraryText scratchSerial(LUMO_SERIAL_SIZE);
  std::uint32_t firstTime = 0, lastTime = 0;
  std::int32_t firstEighths = 0, lastEighths = 0, typeWord = 0, timeChange = 0;
  // Outputs the binding does not use are passed as nullptr.
  if (functions_.DllLumogetCnctInfo(handle, scratchSerial.blank(), nullptr, nullptr, &firstTime, &firstEighths,
                                    &lastTime, &lastEighths, &typeWord, &timeChange, nullptr,
                                    nullptr) != LUMO_STATUS_OK) {
    return false;
  }

  LibraryText serial(LUMO_SERIAL_SIZE), headerText(LUMO_HEADER_TEXT_SIZE), message(LUMO_MESSAGE_SIZE),
      model(LUMO_MODEL_SIZE);
  std::int32_t meas = 0, math = 0, records = 0, startReason = 0, stopReason = 0, intervalEighths = 0,
               samplesBefore = 0, triggerEighths = 0, alarms = 0, messages = 0, events = 0, ctrlModes = 0,
               groups = 0, crc = 0, ctrl = 0, external = 0;
  std::uint32_t intervalSeconds = 0, triggerTime = 0;
  // Any status other than LUMO_STATUS_OK from either header call fails the whole read.
  if (functions_.DllLumogetBasicInfo(handle, serial.blank(), headerText.blank(), &meas, &math, &records, nullptr,
                                     nullptr, nullptr, nullptr, message.blank(), nullptr, &startReason, &stopReason,
                                     nullptr, &intervalSeconds, &intervalEighths, &samplesBefore, &triggerTime,
                                     &triggerEighths, nullptr, &alarms, &messages, nullptr, nullptr, &events,
                                     &ctrlModes, &groups, nullptr, nullptr, nullptr, nullptr, nullptr, model.blank(),
                                     &crc, &ctrl, &external) != LUMO_STATUS_OK) {
    return false;
  }

  // Filled aside, so that a failed call leaves the record's fields empty.
  RecorderFileInfo i;
  // Each group adds its name and member count, separated by two spaces; groups "A" with 3 and "B"
  // with 5 give "A [3]  B [5]  ". A count of 0 or below leaves groupname empty, and one failing
  // group call fails the whole read.
  for (std::int32_t g = 0; g < groups; ++g) {
    LibraryText name(LUMO_GROUP_NAME_SIZE);
    std::int32_t members = 0;
    if (functions_.DllLumogetGroupInfo(handle, g, name.blank(), &members) != LUMO_STATUS_OK) return false;
    i.groupname += filtered(name) + " [" + std::to_string(members) + "]  ";
  }

  // Recorder type and file type are both derived from the same text of the type word.
  const std::string typeText = lumoTypeWordText(typeWord);
  i.recordertype = lumoRecorderTypeText(typeText);
  i.filetype = lumoFileTypeText(typeText);
  i.startingcond = lumoStartingCondText(startReason);
  i.dividingcond = lumoDividingCondText(stopReason);
  // Every time text below follows the program's regional settings.
  const RecorderTimeFormat format(context_.regionalSettings);
  // Library times are unsigned seconds; the split takes them as int32 (see DllLumotoDateTime).
  i.starttime = LumoTimeText(functions_, format, static_cast<std::int32_t>(firstTime), firstEighths).fullText();
  i.endtime = LumoTimeText(functions_, format, static_cast<std::int32_t>(lastTime), lastEighths).fullText();
  i.timechange = std::to_string(timeChange);
  i.serialno = filtered(serial);
  i.filemessage = filtered(message);
  i.crcstatus = crc;
  // The sample rate text is built from whole seconds and eighths of a second, the same pair the
  // interval output uses.
  i.samplerate = lumoSampleRateText(static_cast<std::int32_t>(intervalSeconds), intervalEighths);
  // One split of the trigger time feeds three fields: the date, the clock with milliseconds and
  // the full text.
  const TimeTexts trigger = LumoTimeText(functions_, format, static_cast<std::int32_t>(triggerTime), triggerEighths);
  i.triggerdate = trigger.dateText;
  i.triggerclock = trigger.clockMsText;
  i.triggertime = trigger.fullText();
  i.triggerpoint = samplesBefore;
  i.validdatacount = records;
  i.alarmcount = alarms;
  // eventcount takes the library's message count, while pveventcount takes its event count.
  i.eventcount = messages;
  i.ctrlmodecount = ctrlModes;
  i.pveventcount = events;
  i.measchannelcount = meas;
  i.mathchannelcount = math;
  // Negative external and control channel counts from the library are stored as 0.
  i.extchannelcount = std::max(external, 0);
  i.ctrlchannelcount = std::max(ctrl, 0);

  // Reached only after every library call succeeded, so the header fields change all together or
  // not at all.
  moveOwnedFields(info, std::move(i), kHeaderFields);
  // The interval is given in eighths of a second: 2 seconds and 4 eighths give 2 * 8 + 4 = 20. It
  // is written only on success.
  if (intervalOut) *intervalOut = static_cast<std::int32_t>(intervalSeconds) * 8 + intervalEighths;
  return true;
}

// Runs readBatch inside procedure; clear empties the batch-side fields of info, the whole batch
// record and the comment count.
bool DllLumoFileAccess::LumoGetBatchInfo(const std::string& FileName, RecorderFileInfo& info,
                                         RecorderBatchInfo& batch, std::int32_t& commentCount) {
  const auto clear = [&] {
    moveOwnedFields(info, {}, kBatchSideFields);
    batch = {};
    commentCount = 0;
  };
  return procedure("LumoGetBatchInfo()", false, clear,
                   [&](services::Trap&) { return readBatch(FileName, info, batch, commentCount); });
}

// Reads the batch block and its three comments from one open file; outputs change only on a true
// return.
bool DllLumoFileAccess::readBatch(const std::string& FileName, RecorderFileInfo& info, RecorderBatchInfo& batch,
                                  std::int32_t& commentCount) {
  const ScopedReader file = reader(0, FileName);
  if (!file.isOpen()) return false;
  const std::uint32_t handle = file.handle();

  std::int32_t startKind = 0, stopKind = 0, textsPresent = 0, number = 0, comments = 0;
  LibraryText startUser(LUMO_USER_SIZE), stopUser(LUMO_USER_SIZE), application(LUMO_BATCH_TEXT_SIZE),
      supervisor(LUMO_BATCH_TEXT_SIZE), manager(LUMO_BATCH_TEXT_SIZE), name(LUMO_BATCH_NAME_SIZE);
  // The status is kept rather than tested at once, because LUMO_STATUS_NO_RECORD is a valid
  // answer, not a failure.
  const std::int32_t status =
      functions_.DllLumogetBatchInfo(handle, &startKind, startUser.blank(), &stopKind, stopUser.blank(),
                                     &textsPresent, application.blank(), supervisor.blank(), manager.blank(),
                                     name.blank(), &number, &comments);
  RecorderFileInfo i;
  RecorderBatchInfo b;
  // Without a batch block the file still answers: kinds 0, nothing else.
  if (status == LUMO_STATUS_NO_RECORD) {
    // Both kinds get the kind-0 text; the users stay empty, and batch and commentCount are not
    // written on this path.
    i.startedby = lumoBatchKindText(0);
    i.stoppedby = lumoBatchKindText(0);
    moveOwnedFields(info, std::move(i), kBatchSideFields);
    return true;
  }
  // Every other failing status fails the read.
  if (status != LUMO_STATUS_OK) return false;

  i.startedby = lumoBatchKindText(startKind);
  i.stoppedby = lumoBatchKindText(stopKind);
  i.startuser = filtered(startUser);
  i.stopuser = filtered(stopUser);
  // batchpresent takes the texts-present flag as the library gave it.
  b.batchpresent = textsPresent;
  b.batchno = number;
  b.batchname = filtered(name);
  // The three batch texts are read into application, supervisor and manager, in the library's
  // argument order.
  b.batchapplication = filtered(application);
  b.batchsupervisor = filtered(supervisor);
  b.batchmanager = filtered(manager);

  const RecorderTimeFormat format(context_.regionalSettings);
  // batchCommentFields yields, for each of the three comments, pointers to its text, user and time
  // fields inside b. The loop asks for comments 0, 1 and 2 whatever count the library reported.
  const std::array<BatchCommentFields, 3> fields = batchCommentFields(b);
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(fields.size()); ++c) {
    LibraryText user(LUMO_USER_SIZE), text(LUMO_COMMENT_SIZE);
    std::uint32_t time = 0;
    std::int32_t eighths = 0;
    // A failing comment call fails the whole read, so info, batch and commentCount stay as this
    // method found them.
    if (functions_.DllLumogetBatchComment(handle, c, user.blank(), &time, &eighths, text.blank()) !=
        LUMO_STATUS_OK) {
      return false;
    }
    *fields[c].text = filtered(text);
    *fields[c].user = filtered(user);
    *fields[c].time = LumoTimeText(functions_, format, static_cast<std::int32_t>(time), eighths).fullText();
  }
  // The unnumbered comment user and time repeat those of the ...1 fields.
  b.batchcommentuser = b.batchcommentuser1;
  b.batchcommenttime = b.batchcommenttime1;

  // All three outputs are written together, only after every call has succeeded.
  moveOwnedFields(info, std::move(i), kBatchSideFields);
  batch = std::move(b);
  // commentCount is the count the library reported, not the number of comment slots read above.
  commentCount = comments;
  return true;
}

}  // namespace qm::bindings
