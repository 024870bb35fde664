/*
 * Each query is handed to the VelLibrary instance under the same handle, so the shared reads and
 * checks run directly on a core library. Most calls pass their outputs through unchanged. Four of
 * them bend the core's answers to what VelQueries promises. info hides the external-channel count
 * unless the layout has a directory. info2 ignores the type pointer. The first channel query drops
 * the scale outputs. data picks the event or display read by the kind fixed at construction.
 */
#include "readers/vel/fuzz/vel_library_queries.h"

namespace qm::readers::vel::fuzz {

std::int32_t LibraryQueries::close(std::uint32_t handle) { return library_.close(handle); }

// This is the by-handle connection query, unlike connectImage in the fuzz driver, which reads the
// bytes without opening them.
std::int32_t LibraryQueries::connect(std::uint32_t handle, const ConnectOutputs& out) {
  return library_.connectInfoOfHandle(handle, out);
}

std::int32_t LibraryQueries::info(std::uint32_t handle, const InfoOutputs& out) {
  // With a directory (the extended-channel layout), the library writes the external count itself.
  if (layout_.hasDirectory) return library_.info(handle, out);
  // The standard export has no external channel count.
  InfoOutputs standard = out;
  standard.externalChannels = nullptr;
  const std::int32_t status = library_.info(handle, standard);
  // -1 is written only on status 0. A refused call, such as one with handle 0 or a closed handle,
  // therefore leaves every output untouched, as readWithDeadHandle expects.
  if (status == 0 && out.externalChannels) *out.externalChannels = -1;
  return status;
}

// The type pointer is unnamed and never written: an inner library writes no type here, unlike the
// front.
std::int32_t LibraryQueries::info2(std::uint32_t handle, std::int16_t*, const Info2Outputs& out) {
  return library_.info2(handle, out);
}

std::int32_t LibraryQueries::channelInfo(std::uint32_t handle, std::int32_t channel, const ChannelOutputs& out) {
  // Only the first seven members are rebuilt into a new record, so the scale outputs the caller
  // passed never reach this query.
  return library_.channelInfo(handle, channel,
                              {out.isMath, out.isMath2, out.name, out.tag, out.spare, out.unit, out.decimals});
}

std::int32_t LibraryQueries::channelInfo2(std::uint32_t handle, std::int32_t channel, const ChannelOutputs& out) {
  // The second channel query takes the whole record, scale outputs included.
  return library_.channelInfo(handle, channel, out);
}

std::int32_t LibraryQueries::channelAlarmInfo(std::uint32_t handle, std::int32_t channel, std::int32_t* hasAlarms,
                                              std::int32_t* types, std::int32_t* zero, double* values) {
  return library_.channelAlarmInfo(handle, channel, hasAlarms, types, zero, values);
}

std::int32_t LibraryQueries::blockInfo(std::uint32_t handle, std::int32_t block, std::int32_t* firstSeconds,
                                       std::int32_t* firstEighths, std::int32_t* startIndex, std::int32_t* blockSize,
                                       std::int32_t* records) {
  return library_.blockInfo(handle, block, firstSeconds, firstEighths, startIndex, blockSize, records);
}

std::int32_t LibraryQueries::data(std::uint32_t handle, std::int32_t column, std::int32_t start, std::int32_t count,
                                  std::int32_t* firstSeconds, std::int32_t* firstEighths, void* values,
                                  std::int32_t* countRead) {
  // For a display file, column is 2 × channel for the minimum and 2 × channel + 1 for the maximum.
  // For an event file it is the channel itself.
  return library_.data(handle, display_, column, start, count, firstSeconds, firstEighths, values, countRead);
}

std::int32_t LibraryQueries::alarmBits(std::uint32_t handle, std::int32_t channel, std::int32_t start,
                                       std::int32_t count, std::uint8_t* bits, std::int32_t* countRead) {
  return library_.alarmBits(handle, channel, start, count, bits, countRead);
}

std::int32_t LibraryQueries::time(std::uint32_t handle, std::int32_t index, std::int32_t* seconds,
                                  std::int32_t* eighths) {
  return library_.time(handle, index, seconds, eighths);
}

std::int32_t LibraryQueries::times(std::uint32_t handle, std::int32_t start, std::int32_t count, std::int32_t* seconds,
                                   std::int32_t* eighths, std::int32_t* countRead) {
  return library_.times(handle, start, count, seconds, eighths, countRead);
}

std::int32_t LibraryQueries::messageInfo(std::uint32_t handle, std::int32_t message, const MessageOutputs& out) {
  return library_.messageInfo(handle, message, out);
}

std::int32_t LibraryQueries::groupNum(std::uint32_t handle, std::int32_t* groups, std::int32_t* channelsPerGroup) {
  return library_.groupNum(handle, groups, channelsPerGroup);
}

std::int32_t LibraryQueries::groupInfo(std::uint32_t handle, std::int32_t group, char* name,
                                       std::int32_t* channelCount) {
  return library_.groupInfo(handle, group, name, channelCount);
}

std::int32_t LibraryQueries::groupPlaceInfo(std::uint32_t handle, std::int32_t group, std::int32_t place,
                                            const GroupPlaceOutputs& out) {
  return library_.groupPlaceInfo(handle, group, place, out);
}

std::int32_t LibraryQueries::alarmInfo(std::uint32_t handle, std::int32_t alarm, const AlarmOutputs& out) {
  return library_.alarmInfo(handle, alarm, out);
}

}  // namespace qm::readers::vel::fuzz
