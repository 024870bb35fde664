/*
 * Builds a Vel function table whose entries are all lambdas that answer from one FakeVelFile, so
 * binding tests can run the Vel reader code without the real library. Every lambda holds a pointer
 * to that file, so the file must outlive the table, and fields a test changes after this call show
 * in later calls. Opens and closes are counted on the file, and calls on an open file only succeed
 * for FakeVelFile::kHandle. Status fields and the failRecordsFrom and failAlarmsFrom limits let a
 * test make single calls fail.
 */
#include "app/bindings/vel/tests/fake_vel_library.h"

#include <algorithm>
#include <cstring>

#include "app/bindings/core/tests/fake_library_outputs.h"

namespace qm::bindings::test {
VelFunctions fakeVelFunctions(FakeVelFile& file) {
  // Captured as a pointer, so every lambda shares the caller's file instead of a copy.
  FakeVelFile* f = &file;
  // The handle is only compared with kHandle; the open and close counts are not consulted, so a
  // call still succeeds after a close.
  const auto open = [f](std::uint32_t handle) { return handle == FakeVelFile::kHandle; };
  VelFunctions v;
  v.DllVelopenReadFile = [f](const char*, std::uint32_t* handle) {
    // A failing open neither counts as an open nor writes the handle.
    if (f->openStatus != VEL_STATUS_OK) return f->openStatus;
    ++f->opens;
    *handle = FakeVelFile::kHandle;
    return std::int32_t{VEL_STATUS_OK};
  };
  // Every close is counted, whatever the handle, and always succeeds.
  v.DllVelcloseReadFile = [f](std::uint32_t) {
    ++f->closes;
    return std::int32_t{VEL_STATUS_OK};
  };
  // Answered from typeCode alone: the path is ignored and no open is needed.
  v.DllVelgetTypeFile = [f](const char*) { return f->typeCode; };
  v.DllVelgetFileCnctInfoHandle = [f, open](std::uint32_t handle, char* serial, std::int32_t*, std::int32_t*,
                                            std::int32_t* firstSeconds, std::int32_t* firstEighths,
                                            std::int32_t* lastSeconds, std::int32_t* lastEighths, std::int32_t*,
                                            std::int32_t*, std::int32_t*) -> std::int16_t {
    // Returns -1 for a foreign handle or a negative connectStatus; any other connectStatus, zero
    // or positive, is written out and then returned as the status.
    if (!open(handle) || f->connectStatus < 0) return -1;
    putTerminated(serial, f->serial, VEL_SERIAL_SIZE);
    put(firstSeconds, f->startSeconds);
    put(firstEighths, f->startEighths);
    put(lastSeconds, f->endSeconds);
    put(lastEighths, f->endEighths);
    return static_cast<std::int16_t>(f->connectStatus);
  };
  v.DllVelgetInfoFile = [f, open](std::uint32_t handle, std::int32_t* meas, std::int32_t* math,
                                  std::int32_t* records, std::int32_t* one, std::int32_t* intervalSeconds,
                                  std::int32_t* intervalEighths, std::int32_t* triggerPosition,
                                  std::int32_t* triggerSeconds, std::int32_t* triggerEighths, std::int32_t*,
                                  std::int32_t* four, std::int32_t* messages, char* model, std::int32_t* crc,
                                  std::int32_t* alarms, std::int32_t* external) {
    // The handle is checked before infoStatus, so a foreign handle gives VEL_STATUS_NO_FILE even
    // when the test set a failing status.
    if (!open(handle)) return std::int32_t{VEL_STATUS_NO_FILE};
    if (f->infoStatus != VEL_STATUS_OK) return f->infoStatus;
    put(meas, f->measuring);
    put(math, f->math);
    put(records, f->records);
    // The two fixed outputs are 1 and 4 for every file.
    put(one, 1);
    put(intervalSeconds, f->intervalSeconds);
    put(intervalEighths, f->intervalEighths);
    put(triggerPosition, f->triggerPosition);
    put(triggerSeconds, f->triggerSeconds);
    put(triggerEighths, f->triggerEighths);
    put(four, 4);
    // Message and alarm counts are vector sizes, so they always match what the event and alarm
    // calls hand out.
    put(messages, static_cast<std::int32_t>(f->messages.size()));
    putTerminated(model, f->model, VEL_MODEL_SIZE);
    put(crc, f->crc);
    put(alarms, static_cast<std::int32_t>(f->alarms.size()));
    put(external, f->external);
    return std::int32_t{VEL_STATUS_OK};
  };
  v.DllVelgetInfo2File = [f, open](std::uint32_t handle, std::int16_t* type, char* serial, std::int32_t*,
                                   std::int32_t*, std::int32_t*, std::int16_t*, char* message,
                                   std::int32_t* timeChange, std::int32_t* startCondition,
                                   std::int32_t* dividingCondition, std::int32_t* extBlock, std::int32_t* startedBy,
                                   char* startUser, std::int32_t* stoppedBy, char* stopUser, std::int32_t* batch,
                                   char* application, char* supervisor, char* manager, char* batchName,
                                   std::int16_t* batchNumber, char* commentUser, std::int32_t* commentSeconds,
                                   std::int32_t* commentEighths, char* comment1, char* comment2, char* comment3,
                                   std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) {
    if (!open(handle)) return std::int32_t{VEL_STATUS_NO_FILE};
    if (f->info2Status != VEL_STATUS_OK) return f->info2Status;
    // put() deduces a single T from both arguments, so typeCode and batchNumber must have the
    // std::int16_t type of their outputs.
    put(type, f->typeCode);
    putTerminated(serial, f->serial, VEL_SERIAL_SIZE);
    putTerminated(message, f->message, VEL_FILE_MESSAGE_SIZE);
    put(timeChange, f->timeChange);
    put(startCondition, f->startCondition);
    put(dividingCondition, f->dividingCondition);
    put(extBlock, f->extBlock);
    put(startedBy, f->startedBy);
    putTerminated(startUser, f->startUser, VEL_USER_SIZE);
    put(stoppedBy, f->stoppedBy);
    putTerminated(stopUser, f->stopUser, VEL_USER_SIZE);
    put(batch, f->batchFlag);
    putTerminated(application, f->application, VEL_BATCH_TEXT_SIZE);
    putTerminated(supervisor, f->supervisor, VEL_BATCH_TEXT_SIZE);
    putTerminated(manager, f->manager, VEL_BATCH_TEXT_SIZE);
    putTerminated(batchName, f->batchName, VEL_BATCH_TEXT_SIZE);
    put(batchNumber, f->batchNumber);
    putTerminated(commentUser, f->commentUser, VEL_USER_SIZE);
    put(commentSeconds, f->commentSeconds);
    put(commentEighths, f->commentEighths);
    // Reads comments[0] to [2], so the fake must hold at least three comments.
    putTerminated(comment1, f->comments[0], VEL_COMMENT_SIZE);
    putTerminated(comment2, f->comments[1], VEL_COMMENT_SIZE);
    putTerminated(comment3, f->comments[2], VEL_COMMENT_SIZE);
    return std::int32_t{VEL_STATUS_OK};
  };
  // Unlike the other calls, a foreign handle still gets VEL_STATUS_OK here, with both outputs left
  // unwritten.
  v.DllVelgetGroupNumFile = [f, open](std::uint32_t handle, std::int32_t* groups, std::int32_t* perGroup) {
    if (open(handle)) {
      put(groups, f->groupCount);
      put(perGroup, f->channelsPerGroup);
    }
    return std::int32_t{VEL_STATUS_OK};
  };
  v.DllVelgetGroupInfoFile = [f, open](std::uint32_t handle, std::int32_t group, char* name, std::int32_t* count) {
    // The range is checked against the group names, not groupCount, so a test can make the two
    // disagree.
    if (!open(handle) || group < 0 || group >= static_cast<std::int32_t>(f->groups.size())) {
      return std::int32_t{VEL_STATUS_OUT_OF_RANGE};
    }
    putTerminated(name, f->groups[static_cast<std::size_t>(group)], VEL_GROUP_NAME_SIZE);
    // Every group reports channelsPerGroup as its member count.
    put(count, f->channelsPerGroup);
    return std::int32_t{VEL_STATUS_OK};
  };
  // Shared by both channel info calls: null for a foreign handle or an index outside channels.
  const auto channelAt = [f, open](std::uint32_t handle, std::int32_t index) -> const FakeVelChannel* {
    if (!open(handle) || index < 0 || index >= static_cast<std::int32_t>(f->channels.size())) return nullptr;
    return &f->channels[static_cast<std::size_t>(index)];
  };
  v.DllVelgetChDataInfoFile = [channelAt](std::uint32_t handle, std::int32_t index, std::int32_t* isMath,
                                          std::int32_t* isMath2, char* name, char* tag, char* spare, char* unit,
                                          std::int32_t* decimals) {
    const FakeVelChannel* c = channelAt(handle, index);
    if (!c) return std::int32_t{VEL_STATUS_OUT_OF_RANGE};
    // Both math flags come from the same field.
    put(isMath, c->math ? 1 : 0);
    put(isMath2, c->math ? 1 : 0);
    putTerminated(name, c->name, VEL_CHANNEL_NAME_SIZE);
    putTerminated(tag, c->tag, VEL_TAG_SIZE);
    putTerminated(spare, "", VEL_SPARE_SIZE);
    putTerminated(unit, c->unit, VEL_UNIT_SIZE);
    put(decimals, c->decimals);
    return std::int32_t{VEL_STATUS_OK};
  };
  // Reuses the first channel call through a copy of it, then adds the scale fields; the log and
  // scale kind outputs are always 0, whatever the channel holds.
  v.DllVelgetChDataInfo2File = [first = v.DllVelgetChDataInfoFile, channelAt](
                                   std::uint32_t handle, std::int32_t index, std::int32_t* isMath,
                                   std::int32_t* isMath2, char* name, char* tag, char* spare, char* unit,
                                   std::int32_t* decimals, double* scaleLow, double* scaleHigh,
                                   std::int32_t* colour, std::int32_t* logScale, std::int32_t* scaleKind,
                                   std::int32_t* logLow, std::int32_t* logHigh) {
    const std::int32_t status = first(handle, index, isMath, isMath2, name, tag, spare, unit, decimals);
    if (status != VEL_STATUS_OK) return status;
    // Cannot be null here, because the first call has already succeeded with the same handle and
    // index.
    const FakeVelChannel* c = channelAt(handle, index);
    put(scaleLow, c->scaleLow);
    put(scaleHigh, c->scaleHigh);
    put(colour, c->colour);
    put(logScale, 0);
    put(scaleKind, 0);
    put(logLow, 0);
    put(logHigh, 0);
    return std::int32_t{VEL_STATUS_OK};
  };
  v.DllVelgetMeasDataFile = [f, open](std::uint32_t handle, std::int32_t column, std::int32_t start,
                                      std::int32_t count, std::int32_t*, std::int32_t*, void* values,
                                      std::int32_t* countRead) {
    // A display file has two columns per channel, values on even columns and maxima on odd ones:
    // column 5 reads the maxima of channel 2.
    const auto index = static_cast<std::size_t>(f->display ? column / 2 : column);
    // The whole read fails, writing nothing, when start + count passes records or failRecordsFrom:
    // with 40 records and failRecordsFrom 30, start 20 and count 10 pass, while count 11 fails.
    if (!open(handle) || column < 0 || index >= f->channels.size() || start < 0 || count < 0 ||
        start + count > f->records || start + count > f->failRecordsFrom) {
      return std::int32_t{VEL_STATUS_OUT_OF_RANGE};
    }
    const FakeVelChannel& c = f->channels[index];
    const auto& source = f->display && column % 2 == 1 ? c.maxima : c.values;
    for (std::int32_t k = 0; k < count; ++k) {
      // at() throws when the values vector is shorter than records.
      const std::int32_t value = source.at(static_cast<std::size_t>(start + k));
      // Math channels are written as 32-bit entries and all others are cut to 16 bits, so the
      // caller's buffer must have the matching width.
      if (c.math) {
        static_cast<std::int32_t*>(values)[k] = value;
      } else {
        static_cast<std::int16_t*>(values)[k] = static_cast<std::int16_t>(value);
      }
    }
    put(countRead, count);
    return std::int32_t{VEL_STATUS_OK};
  };
  // Math and measured reads share one lambda, so both use the same column indexing and limits.
  v.DllVelgetMathDataFile = v.DllVelgetMeasDataFile;
  v.DllVelgetTimesFile = [f, open](std::uint32_t handle, std::int32_t start, std::int32_t count,
                                   std::int32_t* seconds, std::int32_t* eighths, std::int32_t* countRead) {
    // Times ignore failRecordsFrom, and seconds and eighths are written without a null check.
    if (!open(handle) || start < 0 || count < 0 || start + count > f->records) {
      return std::int32_t{VEL_STATUS_OUT_OF_RANGE};
    }
    for (std::int32_t k = 0; k < count; ++k) {
      seconds[k] = f->seconds.at(static_cast<std::size_t>(start + k));
      eighths[k] = f->eighths.at(static_cast<std::size_t>(start + k));
    }
    put(countRead, count);
    return std::int32_t{VEL_STATUS_OK};
  };
  v.DllVelgetEventInfoFile = [f, open](std::uint32_t handle, std::int32_t index, std::int32_t* record,
                                       std::int32_t* seconds, std::int32_t* eighths, char* text,
                                       std::int32_t* number, std::int32_t* kind, char* user) {
    if (!open(handle) || index < 0 || index >= static_cast<std::int32_t>(f->messages.size())) {
      return std::int32_t{VEL_STATUS_OUT_OF_RANGE};
    }
    const FakeVelMessage& m = f->messages[static_cast<std::size_t>(index)];
    put(record, m.record);
    put(seconds, m.seconds);
    put(eighths, m.eighths);
    putTerminated(text, m.text, VEL_MESSAGE_TEXT_SIZE);
    put(number, m.number);
    put(kind, m.kind);
    putTerminated(user, m.user, VEL_USER_SIZE);
    return std::int32_t{VEL_STATUS_OK};
  };
  v.DllVelgetAlarmInfoFile = [f, open](std::uint32_t handle, std::int32_t index, std::int32_t* channel,
                                       std::int32_t* level, std::int32_t* type, std::int32_t* onIndex,
                                       std::int32_t* onSeconds, std::int32_t* onEighths, std::int32_t* offIndex,
                                       std::int32_t* offSeconds, std::int32_t* offEighths) {
    // failAlarmsFrom fails every alarm index from it on, even when that alarm exists.
    if (!open(handle) || index < 0 || index >= static_cast<std::int32_t>(f->alarms.size()) ||
        index >= f->failAlarmsFrom) {
      return std::int32_t{VEL_STATUS_OUT_OF_RANGE};
    }
    const FakeVelAlarm& a = f->alarms[static_cast<std::size_t>(index)];
    put(channel, a.channel);
    put(level, a.level);
    put(type, a.type);
    put(onIndex, a.onRecord);
    put(onSeconds, a.onSeconds);
    put(onEighths, a.onEighths);
    put(offIndex, a.offRecord);
    put(offSeconds, a.offSeconds);
    put(offEighths, a.offEighths);
    return std::int32_t{VEL_STATUS_OK};
  };
  // Times are split in UTC, with every field 0 for a negative time.
  v.DllVeltoDateTime = putCalendarSplit;

  return v;
}

}  // namespace qm::bindings::test
