/*
 * Forwards each Vel query of the fuzz reads to the front library's exported DllVel functions,
 * unpacking an outputs bundle into the positional pointer arguments each function takes and
 * passing its status back unchanged. Two queries translate the front's answers: the connection
 * query turns a returned file type into a status plus an output, and the group count detects a
 * missing file by whether the counts were written. The data query is the only one with state, a
 * call counter that picks among three front data functions in turn.
 */
#include "readers/vel/fuzz/vel_front_queries.h"

#include <cstring>
#include <iterator>

#include "readers/vel/front/include/DllVelFileAccess32.h"
#include "readers/vel/fuzz/vel_call_outputs.h"

namespace qm::readers::vel::fuzz {

// readWithDeadHandle expects this to answer OK after every other query on the same handle has
// answered no file.
std::int32_t FrontQueries::close(std::uint32_t handle) { return DllVelcloseReadFile(handle); }

std::int32_t FrontQueries::connect(std::uint32_t handle, const ConnectOutputs& out) {
  // The front function answers with a file type rather than a status, so its result is kept as a
  // 16-bit value and mapped below.
  const std::int16_t result = DllVelgetFileCnctInfoHandle(
      handle, out.serial, out.wrapCount, out.word64, out.firstSeconds, out.firstEighths, out.lastSeconds,
      out.lastEighths, out.timeChange, out.startCondition, out.divideCondition);
  // -1 is the front's answer for a handle with no open file; out.type is left unwritten then.
  if (result == -1) return VEL_STATUS_NO_FILE;
  // Any other result is the file type, written only when the caller gave a type output; the call
  // counts as a success either way.
  if (out.type) *out.type = result;
  return VEL_STATUS_OK;
}

std::int32_t FrontQueries::info(std::uint32_t handle, const InfoOutputs& out) {
  // The outputs go in the positional order the front function declares, so the bundle's field
  // names only label positions and any mismatch here sends a value to the wrong output.
  return DllVelgetInfoFile(handle, out.measuringChannels, out.mathChannels, out.records, out.one, out.intervalSeconds,
                           out.intervalEighths, out.triggerPosition, out.triggerSeconds, out.triggerEighths,
                           out.alarmsPresent, out.four, out.messageCount, out.model, out.crcStatus, out.alarmCount,
                           out.externalChannels);
}

std::int32_t FrontQueries::info2(std::uint32_t handle, std::int16_t* type, const Info2Outputs& o) {
  return DllVelgetInfo2File(handle, type, o.serial, o.word60, o.word64, o.totalWritten, o.word10, o.fileMessage,
                            o.timeChange, o.startCondition, o.divideCondition, o.batchPresent, o.startedBy, o.startUser,
                            o.stoppedBy, o.stopUser, o.batchTextsPresent, o.application, o.supervisor, o.manager,
                            o.batchName, o.batchNumber, o.commentUser, o.commentSeconds, o.commentEighths, o.comment1,
                            o.comment2, o.comment3, o.tagsUsed, o.handedCode, o.secondInterval, o.zero);
}

std::int32_t FrontQueries::channelInfo(std::uint32_t handle, std::int32_t channel, const ChannelOutputs& out) {
  // Uses only the first seven outputs of the shared ChannelOutputs bundle; the scale, colour and
  // log fields are not passed.
  return DllVelgetChDataInfoFile(handle, channel, out.isMath, out.isMath2, out.name, out.tag, out.spare, out.unit,
                                 out.decimals);
}

std::int32_t FrontQueries::channelInfo2(std::uint32_t handle, std::int32_t channel, const ChannelOutputs& out) {
  // Same leading arguments as channelInfo, then the scale, colour and log outputs, so a caller can
  // compare the two queries field by field.
  return DllVelgetChDataInfo2File(handle, channel, out.isMath, out.isMath2, out.name, out.tag, out.spare, out.unit,
                                  out.decimals, out.scaleLow, out.scaleHigh, out.colour, out.logScale, out.scaleType,
                                  out.logLow, out.logHigh);
}

std::int32_t FrontQueries::channelAlarmInfo(std::uint32_t handle, std::int32_t channel, std::int32_t* hasAlarms,
                                            std::int32_t* types, std::int32_t* zero, double* values) {
  return DllVelgetChAlarmInfoFile(handle, channel, hasAlarms, types, zero, values);
}

std::int32_t FrontQueries::blockInfo(std::uint32_t handle, std::int32_t block, std::int32_t* firstSeconds,
                                     std::int32_t* firstEighths, std::int32_t* startIndex, std::int32_t* blockSize,
                                     std::int32_t* records) {
  return DllVelgetBlockInfoFile(handle, block, firstSeconds, firstEighths, startIndex, blockSize, records);
}

std::int32_t FrontQueries::data(std::uint32_t handle, std::int32_t column, std::int32_t start, std::int32_t count,
                                std::int32_t* firstSeconds, std::int32_t* firstEighths, void* values,
                                std::int32_t* countRead) {
  // The array's element type is DllVelgetDataFile's own pointer type, so all three front functions
  // must share that signature.
  constexpr decltype(&DllVelgetDataFile) kNames[] = {DllVelgetDataFile, DllVelgetMeasDataFile, DllVelgetMathDataFile};
  // The counter advances on every call, even one that fails. Calls 0, 3 and 6 go to
  // DllVelgetDataFile, calls 1 and 4 to DllVelgetMeasDataFile, and calls 2 and 5 to
  // DllVelgetMathDataFile.
  const auto query = kNames[dataCalls_++ % std::size(kNames)];
  return query(handle, column, start, count, firstSeconds, firstEighths, values, countRead);
}

std::int32_t FrontQueries::alarmBits(std::uint32_t handle, std::int32_t channel, std::int32_t start, std::int32_t count,
                                     std::uint8_t* bits, std::int32_t* countRead) {
  return DllVelgetAlarmFile(handle, channel, start, count, bits, countRead);
}

std::int32_t FrontQueries::time(std::uint32_t handle, std::int32_t index, std::int32_t* seconds,
                                std::int32_t* eighths) {
  return DllVelgetTimeFile(handle, index, seconds, eighths);
}

std::int32_t FrontQueries::times(std::uint32_t handle, std::int32_t start, std::int32_t count, std::int32_t* seconds,
                                 std::int32_t* eighths, std::int32_t* countRead) {
  return DllVelgetTimesFile(handle, start, count, seconds, eighths, countRead);
}

std::int32_t FrontQueries::messageInfo(std::uint32_t handle, std::int32_t message, const MessageOutputs& out) {
  return DllVelgetEventInfoFile(handle, message, out.recordIndex, out.seconds, out.eighths, out.text, out.number,
                                out.entryKind, out.user);
}

std::int32_t FrontQueries::groupNum(std::uint32_t handle, std::int32_t* groups, std::int32_t* channelsPerGroup) {
  // The front answers no file with 0 and writes nothing; a file always
  // writes both counts.
  std::int32_t counts[2];
  // memset fills byte by byte, so each count starts as kMarker repeated through its bytes;
  // untouched below compares against that fill.
  std::memset(counts, kMarker, sizeof counts);
  const std::int32_t status = DllVelgetGroupNumFile(handle, &counts[0], &counts[1]);
  // An OK status with both counts still holding the fill means the front saw no file. NO_FILE is
  // returned then, and neither caller output is written.
  if (status == VEL_STATUS_OK && untouched(counts, 2)) return VEL_STATUS_NO_FILE;
  // Caller outputs are optional; each is copied only when given, whatever the status was.
  if (groups) *groups = counts[0];
  if (channelsPerGroup) *channelsPerGroup = counts[1];
  return status;
}

std::int32_t FrontQueries::groupInfo(std::uint32_t handle, std::int32_t group, char* name, std::int32_t* channelCount) {
  return DllVelgetGroupInfoFile(handle, group, name, channelCount);
}

std::int32_t FrontQueries::groupPlaceInfo(std::uint32_t handle, std::int32_t group, std::int32_t place,
                                          const GroupPlaceOutputs& o) {
  return DllVelgetGroupChInfoFile(handle, group, place, o.channel, o.one, o.scaleLow, o.scaleHigh, o.zoneLow,
                                  o.zoneHigh, o.mark1Shown, o.mark2Shown, o.mark1Value, o.mark2Value, o.colour,
                                  o.displayFlag, o.logScale);
}

std::int32_t FrontQueries::alarmInfo(std::uint32_t handle, std::int32_t alarm, const AlarmOutputs& o) {
  return DllVelgetAlarmInfoFile(handle, alarm, o.channel, o.level, o.type, o.onIndex, o.onSeconds, o.onEighths,
                                o.offIndex, o.offSeconds, o.offEighths);
}

}  // namespace qm::readers::vel::fuzz
