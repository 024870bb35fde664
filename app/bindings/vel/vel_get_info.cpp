// VelGetInfo and the header procedures it relies on: the file kind, the
// start/stop probe and the display groups.
#include <algorithm>

#include "app/bindings/vel/vel_binding.h"
#include "app/bindings/vel/vel_code_texts.h"
#include "app/bindings/vel/vel_time_texts.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {

// The library's test takes the path, not a handle, so this runs without opening the file; the
// returned code gives the kind text by its low 16 bits.
std::string DllVelFileAccess::VelgetTypeFile(const std::string& FileName) {
  return procedure(
      "VelgetTypeFile()", std::string(), [] {},
      [&](services::Trap&) { return velFileTypeText(functions_.DllVelgetTypeFile(FileName.c_str())); });
}

bool DllVelFileAccess::VelGetStartStop(std::uint32_t handle, VelStartStop& times) {
  // The public wrapper traps errors, and its reset empties times when the probe fails.
  return procedure(
      "VelGetStartStop()", false, [&] { times = {}; }, [&](services::Trap&) { return readStartStop(handle, times); });
}

bool DllVelFileAccess::readStartStop(std::uint32_t handle, VelStartStop& times) {
  // Emptied first so that a failed library call also returns default times to internal callers.
  times = {};
  LibraryText serial(VEL_SERIAL_SIZE);
  std::int32_t startSeconds = 0, startEighths = 0, endSeconds = 0, endEighths = 0;
  // Only a negative status fails here, unlike the other calls, which require VEL_STATUS_OK.
  if (functions_.DllVelgetFileCnctInfoHandle(handle, serial.blank(), nullptr, nullptr, &startSeconds, &startEighths,
                                             &endSeconds, &endEighths, nullptr, nullptr, nullptr) < 0) {
    return false;
  }
  // Both texts use the same regional date and clock layout.
  const RecorderTimeFormat format(context_.regionalSettings);
  // lStartTime keeps the raw start seconds, without eighths, for callers that split it into
  // calendar parts.
  times.lStartTime = startSeconds;
  times.sStartTime = VelTimeText(functions_, format, startSeconds, startEighths).fullText();
  times.sEndTime = VelTimeText(functions_, format, endSeconds, endEighths).fullText();
  return true;
}

bool DllVelFileAccess::VelGetGroupInfo(std::uint32_t handle, std::int32_t Index, std::string& name,
                                       std::int32_t& channelCount) {
  const auto clear = [&] {
    name.clear();
    channelCount = 0;
  };
  return procedure("VelGetGroupInfo()", false, clear,
                   [&](services::Trap&) { return readGroupName(handle, Index, name, channelCount); });
}

bool DllVelFileAccess::readGroupName(std::uint32_t handle, std::int32_t Index, std::string& name,
                                     std::int32_t& channelCount) {
  // The outputs are cleared first, so a rejected Index leaves an empty name and zero channels.
  name.clear();
  channelCount = 0;
  LibraryText buffer(VEL_GROUP_NAME_SIZE);
  std::int32_t count = 0;
  if (functions_.DllVelgetGroupInfoFile(handle, Index, buffer.blank(), &count) != VEL_STATUS_OK) return false;
  // filtered turns the fixed-size library buffer into a string; the channel count is copied only
  // on success.
  name = filtered(buffer);
  channelCount = count;
  return true;
}

bool DllVelFileAccess::VelGetInfo(const std::string& FileName, RecorderFileInfo& info, RecorderBatchInfo& batch) {
  const auto clear = [&] {
    info = {};
    batch = {};
  };
  return procedure("VelGetInfo()", false, clear, [&](services::Trap&) { return readInfo(FileName, info, batch); });
}

bool DllVelFileAccess::readInfo(const std::string& FileName, RecorderFileInfo& info, RecorderBatchInfo& batch) {
  info = {};
  batch = {};
  // The reader keeps the file open for the whole read and closes it on every return.
  const ScopedReader file = reader(0, FileName);
  if (!file.isOpen()) return false;
  const std::uint32_t handle = file.handle();
  // Filled aside, so that a failed call leaves both records empty.
  RecorderFileInfo i;
  RecorderBatchInfo b;

  VelStartStop times;
  // The probe runs first, so a file without readable times fails before any header call.
  if (!readStartStop(handle, times)) return false;
  i.starttime = times.sStartTime;
  i.endtime = times.sEndTime;

  std::int32_t meas = 0, math = 0, records = 0, intervalSeconds = 0, intervalEighths = 0, triggerPosition = 0,
               triggerSeconds = 0, triggerEighths = 0, messages = 0, crc = 0, alarms = 0, external = 0;
  LibraryText model(VEL_MODEL_SIZE);
  // Every library call below must succeed; the first failure returns false with info and batch
  // still empty.
  if (functions_.DllVelgetInfoFile(handle, &meas, &math, &records, nullptr, &intervalSeconds, &intervalEighths,
                                   &triggerPosition, &triggerSeconds, &triggerEighths, nullptr, nullptr, &messages,
                                   model.blank(), &crc, &alarms, &external) != VEL_STATUS_OK) {
    return false;
  }

  std::int16_t type = 0, batchNumber = 0;
  std::int32_t timeChange = 0, startCondition = 0, dividingCondition = 0, extBlock = 0, startedBy = 0,
               stoppedBy = 0, batchFlag = 0, commentSeconds = 0, commentEighths = 0;
  LibraryText serial(VEL_SERIAL_SIZE), message(VEL_FILE_MESSAGE_SIZE), startUser(VEL_USER_SIZE),
      stopUser(VEL_USER_SIZE), application(VEL_BATCH_TEXT_SIZE), supervisor(VEL_BATCH_TEXT_SIZE),
      manager(VEL_BATCH_TEXT_SIZE), batchName(VEL_BATCH_TEXT_SIZE), commentUser(VEL_USER_SIZE),
      comment1(VEL_COMMENT_SIZE), comment2(VEL_COMMENT_SIZE), comment3(VEL_COMMENT_SIZE);
  // The second header call supplies the recording conditions, the users and the batch block; the
  // fields it does not need are passed as nullptr.
  if (functions_.DllVelgetInfo2File(handle, &type, serial.blank(), nullptr, nullptr, nullptr, nullptr,
                                    message.blank(), &timeChange, &startCondition, &dividingCondition, &extBlock,
                                    &startedBy, startUser.blank(), &stoppedBy, stopUser.blank(), &batchFlag,
                                    application.blank(), supervisor.blank(), manager.blank(), batchName.blank(),
                                    &batchNumber, commentUser.blank(), &commentSeconds, &commentEighths,
                                    comment1.blank(), comment2.blank(), comment3.blank(), nullptr, nullptr, nullptr,
                                    nullptr) != VEL_STATUS_OK) {
    return false;
  }

  std::int32_t groups = 0, channelsPerGroup = 0;
  if (functions_.DllVelgetGroupNumFile(handle, &groups, &channelsPerGroup) != VEL_STATUS_OK) return false;

  i.crcstatus = crc;
  // The kind is tested again by path, a second library access besides the open handle.
  i.filetype = velFileTypeText(functions_.DllVelgetTypeFile(FileName.c_str()));
  i.recordertype = filtered(model);
  // The serial number and the comments are trimmed as well as filtered; the other texts keep their
  // spaces.
  i.serialno = trimmedFiltered(serial);
  i.filemessage = filtered(message);
  i.measchannelcount = meas;
  i.mathchannelcount = math;
  i.extchannelcount = external < 0 ? 0 : external;  // -1: the standard layout
  i.validdatacount = records;
  // The interval uses the user's decimal separator; for example, 2 s and 1 eighth with "," gives
  // "2,125 sec".
  i.samplerate = velSampleRateText(intervalSeconds, intervalEighths, context_.options.decseparator);
  // A timeChange of 0 gives "None", and any other value, negative included, gives "YES".
  i.timechange = timeChange == 0 ? "None" : "YES";
  const RecorderTimeFormat format(context_.regionalSettings);
  // The trigger time is split into full, date and clock-with-milliseconds texts from one
  // conversion.
  const TimeTexts trigger = VelTimeText(functions_, format, triggerSeconds, triggerEighths);
  i.triggertime = trigger.fullText();
  i.triggerdate = trigger.dateText;
  i.triggerclock = trigger.clockMsText;
  i.triggerpoint = triggerPosition;
  i.extblockpresent = extBlock;
  i.startuser = filtered(startUser);
  i.stopuser = filtered(stopUser);
  StartStopTexts causes = GetStartStopReason(startedBy, stoppedBy, startCondition, dividingCondition);
  i.startedby = std::move(causes.startedby);
  i.stoppedby = std::move(causes.stoppedby);
  i.startingcond = std::move(causes.startingcond);
  i.dividingcond = std::move(causes.dividingcond);
  i.groupcount = groups;
  i.groupchannels = channelsPerGroup;
  // At least group 0 is tried: with 0 groups, a missing group 0 is skipped, but a failing index
  // below groups fails the whole read.
  for (std::int32_t g = 0; g < std::max(groups, 1); ++g) {
    std::string name;
    std::int32_t count = 0;
    // A file without groups still names group 0 when the library has one.
    if (!readGroupName(handle, g, name, count) && g < groups) return false;
    // Names are joined with " - "; for example, groups "A" and "B" give "A - B".
    if (g > 0) i.groupname += " - ";
    i.groupname += name;
  }
  i.alarmcount = alarms;
  i.eventcount = messages;

  b.batchpresent = batchFlag;
  b.batchapplication = filtered(application);
  b.batchsupervisor = filtered(supervisor);
  b.batchmanager = filtered(manager);
  b.batchname = filtered(batchName);
  b.batchno = batchNumber;
  b.batchcommentuser = filtered(commentUser);
  // The comment time uses the same format as the start and trigger times.
  b.batchcommenttime = VelTimeText(functions_, format, commentSeconds, commentEighths).fullText();
  b.batchcomment1 = trimmedFiltered(comment1);
  b.batchcomment2 = trimmedFiltered(comment2);
  b.batchcomment3 = trimmedFiltered(comment3);

  // Both records are replaced only here, after every call has succeeded.
  info = std::move(i);
  batch = std::move(b);
  return true;
}

}  // namespace qm::bindings
