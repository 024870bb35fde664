// VelGetInfo and VelGetBatchInfo of the Sorrel binding: the header and the
// batch of a Sorrel file.
#include <array>

#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/bindings/sorrel/sorrel_code_texts.h"
#include "app/bindings/sorrel/sorrel_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// The characters kept of each text: narrower than the library's fields, as
// the recorder's own software shows them.
constexpr std::size_t kSerialWidth = 16;
constexpr std::size_t kModelWidth = 16;
constexpr std::size_t kFileMessageWidth = 50;
constexpr std::size_t kUserWidth = 20;
constexpr std::size_t kGroupNameWidth = 16;
constexpr std::size_t kBatchNameWidth = 32;
constexpr std::size_t kDescriptionTitleWidth = 20;
constexpr std::size_t kDescriptionTextWidth = 30;
constexpr std::size_t kCommentTextWidth = 50;

// Batch description slots read by readBatch: indexes 0 to 7, one per batchtext field.
constexpr std::int32_t kDescriptions = 8;

// An empty record but for the fields this procedure does not write (the
// extended block, users and group counts, and other families' fields): those
// keep what the caller put there.
RecorderFileInfo clearedKeepingUnwritten(const RecorderFileInfo& caller) {
  // Starts from a default-constructed record, so every field not copied below takes its default.
  // Both VelGetInfo and readInfo reset through here, so the copied fields survive even a failed
  // read.
  RecorderFileInfo cleared;
  cleared.extblockpresent = caller.extblockpresent;
  cleared.startuser = caller.startuser;
  cleared.stopuser = caller.stopuser;
  cleared.groupcount = caller.groupcount;
  cleared.groupchannels = caller.groupchannels;
  cleared.opelogcount = caller.opelogcount;
  cleared.ctrlchannelcount = caller.ctrlchannelcount;
  cleared.ctrlmodecount = caller.ctrlmodecount;
  cleared.pveventcount = caller.pveventcount;
  return cleared;
}

}  // namespace

// Reads the header of one file into info and, when numbers is not null, the numbers behind its
// texts. The clear lambda resets both the way readInfo starts. The body returns false when the
// file is not open or readInfo fails.
bool DllSorrelFileAccess::VelGetInfo(std::uint32_t hFile, const std::string& FileName, RecorderFileInfo& info,
                                     SorrelHeaderNumbers* numbers) {
  const auto clear = [&] {
    info = clearedKeepingUnwritten(info);
    // numbers is optional; a null pointer skips it here and in the body.
    if (numbers) *numbers = {};
  };
  return procedure("VelGetInfo()", false, clear, [&](services::Trap&) {
    const ScopedReader file = reader(hFile, FileName);
    if (!file.isOpen()) return false;
    // Read into a local and copied out only after readInfo succeeds, so this body never
    // half-writes the caller's numbers.
    SorrelHeaderNumbers read;
    if (!readInfo(file.handle(), info, read)) return false;
    if (numbers) *numbers = read;
    return true;
  });
}

// Calls the library in a fixed order (connection, batch, common, sample data, groups, message
// count, channel counts) and then builds every text. The first non-OK status returns false,
// leaving info reset by clearedKeepingUnwritten and numbers zero.
bool DllSorrelFileAccess::readInfo(std::uint32_t handle, RecorderFileInfo& info, SorrelHeaderNumbers& numbers) {
  info = clearedKeepingUnwritten(info);
  numbers = {};
  // Filled aside, so that a failed call leaves the outputs empty.
  RecorderFileInfo i = info;
  SorrelHeaderNumbers n;

  LibraryText serial(SORREL_SERIAL_SIZE);
  std::array<std::int32_t, 2> firstSample{}, lastSample{};  // 64-bit sample numbers, low word first
  std::int32_t endSeconds = 0, endMs = 0, timeChange = 0, startCondition = 0,
               dividingCondition = 0, word40 = 0;
  std::array<std::int32_t, 4> words24{};
  // Start seconds, start milliseconds and the device code land straight in n; the end time, the
  // time change and the two conditions feed texts below.
  if (functions_.DllSorrelGetCnctInfo(handle, serial.blank(), firstSample.data(), lastSample.data(), &n.startSeconds, &n.startMs,
                                      &endSeconds, &endMs, &n.deviceCode, &timeChange, &startCondition,
                                      &dividingCondition, words24.data(), &word40) != SORREL_STATUS_OK) {
    return false;
  }
  // Only the start and stop kinds from this call reach info, as startedby and stoppedby.
  std::int32_t startKind = 0, stopKind = 0, batchPresent = 0;
  LibraryText startUser(SORREL_USER_SIZE), stopUser(SORREL_USER_SIZE);
  if (functions_.DllSorrelGetBatchInfo(handle, &startKind, &stopKind, startUser.blank(), stopUser.blank(),
                                       &batchPresent) != SORREL_STATUS_OK) {
    return false;
  }
  // Supplies the model, the file message and the CRC status.
  LibraryText model(SORREL_MODEL_SIZE), message(SORREL_FILE_MESSAGE_SIZE);
  std::int32_t field54 = 0, word56 = 0, fourth = 0, field66 = 0, field188 = 0, crc = 0;
  if (functions_.DllSorrelGetCommonInfo(handle, model.blank(), &field54, &word56, &fourth, &field66, message.blank(),
                                        &field188, &crc) != SORREL_STATUS_OK) {
    return false;
  }
  std::int32_t triggerPosition = 0, triggerSeconds = 0, triggerMs = 0, alarmStates = 0, alarms = 0, four = 0;
  // Gives the trigger point and time, the sample interval and data count for n, and the alarm
  // count.
  if (functions_.DllSorrelGetSampleDataInfo(handle, &triggerPosition, &triggerSeconds, &triggerMs, &n.intervalMs,
                                            &n.dataCount, &alarmStates, &alarms, &four) != SORREL_STATUS_OK) {
    return false;
  }
  std::int32_t groups = 0, slotsPerGroup = 0;
  if (functions_.DllSorrelGetGroupNumInfo(handle, &groups, &slotsPerGroup) != SORREL_STATUS_OK) return false;
  // A group count of zero or less runs no iterations and leaves groupname as reset.
  for (std::int32_t g = 0; g < groups; ++g) {
    LibraryText name(SORREL_GROUP_NAME_SIZE);
    std::int32_t channels = 0, number = 0, valid = 0;
    if (functions_.DllSorrelGetGroupInfo(handle, g, name.blank(), &channels, &number, &valid) != SORREL_STATUS_OK) {
      return false;
    }
    // Groups whose valid flag is 0 are skipped. Each valid group appends its name padded to 16,
    // its channel count in brackets and two blanks: a group with 3 channels adds the padded name,
    // then " [3]  ".
    if (valid == 0) continue;
    // The name reads as if from a blank-filled buffer: padded to its width.
    i.groupname += filtered(name, kGroupNameWidth, ' ') + " [" + std::to_string(channels) + "]  ";
  }
  std::int32_t messages = 0;
  // The message count becomes eventcount.
  if (functions_.DllSorrelGetMessageNum(handle, &messages) != SORREL_STATUS_OK) return false;
  std::int32_t meas = 0, math = 0, external = 0;
  // channelCount covers measured, math and external channels together and goes to n; the three
  // separate counts go to info.
  if (functions_.DllSorrelGetChannelNumInfo(handle, &n.channelCount, &meas, &math, &external) != SORREL_STATUS_OK) {
    return false;
  }

  i.filetype = sorrelFileTypeText(n.deviceCode);
  i.startingcond = sorrelStartingCondText(startCondition);
  i.dividingcond = sorrelDividingCondText(dividingCondition);
  i.startedby = sorrelStartedByText(startKind);
  i.stoppedby = sorrelStoppedByText(stopKind);
  // One format from the regional settings serves the start, end and trigger texts, so all three
  // match.
  const RecorderTimeFormat format(context_.regionalSettings);
  // The start time is split into full text, date and clock with milliseconds; the end time keeps
  // only its full text.
  const TimeTexts start = SorrelTimeText(functions_.DllSorreltoDateTime, format, n.startSeconds, n.startMs);
  i.starttime = start.fullText();
  i.startdate = start.dateText;
  i.startclock = start.clockMsText;
  i.endtime = SorrelTimeText(functions_.DllSorreltoDateTime, format, endSeconds, endMs).fullText();
  i.serialno = filtered(serial, kSerialWidth);
  i.timechange = std::to_string(timeChange);
  i.recordertype = filtered(model, kModelWidth);
  i.filemessage = filtered(message, kFileMessageWidth);
  i.crcstatus = crc;
  i.validdatacount = n.dataCount;
  i.alarmcount = alarms;
  i.triggerpoint = triggerPosition;
  const TimeTexts trigger = SorrelTimeText(functions_.DllSorreltoDateTime, format, triggerSeconds, triggerMs);
  i.triggerdate = trigger.dateText;
  i.triggerclock = trigger.clockMsText;
  i.triggertime = trigger.fullText();
  // The interval in milliseconds becomes text, using the decimal separator from the options.
  i.samplerate = sorrelSampleRateText(n.intervalMs, context_.options.decseparator);
  i.eventcount = messages;
  i.measchannelcount = meas;
  i.mathchannelcount = math;
  // A negative external count is stored as 0, so -1 gives 0 and 4 stays 4.
  i.extchannelcount = external < 0 ? 0 : external;

  // Reached only when every call succeeded. i began as the reset record, so the copied-over fields
  // pass through unchanged.
  info = std::move(i);
  numbers = n;
  return true;
}

// Reads the batch block. Unlike VelGetInfo, this hands opening the file to fileProcedure, which
// passes the body a ScopedReader; the lambda before the body resets batch to its defaults.
bool DllSorrelFileAccess::VelGetBatchInfo(std::uint32_t hFile, const std::string& FileName,
                                          RecorderBatchInfo& batch) {
  return fileProcedure(
      "VelGetBatchInfo()", hFile, FileName, false, [&] { batch = {}; },
      [&](services::Trap&, const ScopedReader& file) { return readBatch(file.handle(), batch); });
}

bool DllSorrelFileAccess::readBatch(std::uint32_t handle, RecorderBatchInfo& batch) {
  // Reset at once and built in b, so a failed call returns false with batch still at its defaults.
  batch = {};
  RecorderBatchInfo b;
  // Users, actions and the presence flag are read even when no batch is present.
  std::int32_t startKind = 0, stopKind = 0, present = 0;
  LibraryText startUser(SORREL_USER_SIZE), stopUser(SORREL_USER_SIZE);
  if (functions_.DllSorrelGetBatchInfo(handle, &startKind, &stopKind, startUser.blank(), stopUser.blank(),
                                       &present) != SORREL_STATUS_OK) {
    return false;
  }
  // The users are cut to 20 characters, and the start and stop kinds are turned into action texts.
  b.batchstartuser = filtered(startUser, kUserWidth);
  b.batchstopuser = filtered(stopUser, kUserWidth);
  b.batchstartaction = sorrelBatchActionText(startKind);
  b.batchstopaction = sorrelBatchActionText(stopKind);
  b.batchpresent = present;
  // With present equal to 0, the name, descriptions and comments are never asked for; batch then
  // holds only users, actions and the flag.
  if (present != 0) {
    LibraryText name(SORREL_BATCH_NAME_SIZE);
    std::int32_t number = 0, field66 = 0;
    if (functions_.DllSorrelGetBatchNames(handle, name.blank(), &number, &field66) != SORREL_STATUS_OK) return false;
    b.batchname = filtered(name, kBatchNameWidth);
    b.batchno = number;

    // Library description d maps to batchtext d + 1, so description 0 fills batchtext1 and
    // description 7 fills batchtext8.
    const std::array<std::string*, kDescriptions> texts = {&b.batchtext1, &b.batchtext2, &b.batchtext3,
                                                           &b.batchtext4, &b.batchtext5, &b.batchtext6,
                                                           &b.batchtext7, &b.batchtext8};
    for (std::int32_t d = 0; d < kDescriptions; ++d) {
      LibraryText title(SORREL_DESCRIPTION_TITLE_SIZE), text(SORREL_DESCRIPTION_TEXT_SIZE);
      const std::int32_t status = functions_.DllSorrelGetBatchDescription(handle, d, title.blank(), text.blank());
      if (status == SORREL_STATUS_NO_FILE) continue;  // no description at this index
      // Any status other than OK or no-file aborts the whole batch read.
      if (status != SORREL_STATUS_OK) return false;
      *texts[static_cast<std::size_t>(d)] = filtered(text, kDescriptionTextWidth);
      // Only description 0 keeps its title, as batchapplication; the titles of descriptions 1 to 7
      // are dropped.
      if (d == 0) b.batchapplication = filtered(title, kDescriptionTitleWidth);
    }

    // Three comment slots, each pointing at a text, user and time field of b; slot c is filled
    // from library comment c.
    const std::array<BatchCommentFields, 3> fields = batchCommentFields(b);
    const RecorderTimeFormat format(context_.regionalSettings);
    for (std::int32_t c = 0; c < static_cast<std::int32_t>(fields.size()); ++c) {
      LibraryText user(SORREL_USER_SIZE), text(SORREL_COMMENT_TEXT_SIZE);
      std::int32_t seconds = 0, ms = 0;
      // Unlike descriptions, any non-OK status here, no-file included, fails the whole read.
      if (functions_.DllSorrelGetBatchComment(handle, c, &seconds, &ms, user.blank(), text.blank()) !=
          SORREL_STATUS_OK) {
        return false;
      }
      const BatchCommentFields& to = fields[static_cast<std::size_t>(c)];
      *to.text = filtered(text, kCommentTextWidth, ' ');
      *to.user = filtered(user, kUserWidth, ' ');
      *to.time = SorrelTimeText(functions_.DllSorreltoDateTime, format, seconds, ms).fullText();
    }
  }
  // Moved out only after every read succeeded.
  batch = std::move(b);
  return true;
}

}  // namespace qm::bindings
