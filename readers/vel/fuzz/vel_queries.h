// The handle queries of a Vel reader as one interface with the inner
// libraries' answers, so the same reads and checks run on a library
// instance of the core and on the front library's exports. The outputs are
// the core's output records.
#pragma once

#include <cstdint>

#include "readers/vel/vel_library.h"

namespace qm::readers::vel::fuzz {

class VelQueries {
 public:
  virtual ~VelQueries() = default;

  virtual std::int32_t close(std::uint32_t handle) = 0;
  // 0 with the type code in *out.type, or 1 for no file.
  virtual std::int32_t connect(std::uint32_t handle, const ConnectOutputs& out) = 0;
  // externalChannels: the count of an extended-channel file; a standard
  // file leaves -1 there.
  virtual std::int32_t info(std::uint32_t handle, const InfoOutputs& out) = 0;
  // `type`: the front writes the file's type code there, an inner library nothing.
  virtual std::int32_t info2(std::uint32_t handle, std::int16_t* type, const Info2Outputs& out) = 0;
  // The first channel query (ignores the scale outputs) and the second.
  virtual std::int32_t channelInfo(std::uint32_t handle, std::int32_t channel, const ChannelOutputs& out) = 0;
  virtual std::int32_t channelInfo2(std::uint32_t handle, std::int32_t channel, const ChannelOutputs& out) = 0;
  virtual std::int32_t channelAlarmInfo(std::uint32_t handle, std::int32_t channel, std::int32_t* hasAlarms,
                                        std::int32_t* types, std::int32_t* zero, double* values) = 0;
  virtual std::int32_t blockInfo(std::uint32_t handle, std::int32_t block, std::int32_t* firstSeconds,
                                 std::int32_t* firstEighths, std::int32_t* startIndex, std::int32_t* blockSize,
                                 std::int32_t* records) = 0;
  // A channel of an event file, a column of a display file.
  virtual std::int32_t data(std::uint32_t handle, std::int32_t column, std::int32_t start, std::int32_t count,
                            std::int32_t* firstSeconds, std::int32_t* firstEighths, void* values,
                            std::int32_t* countRead) = 0;
  virtual std::int32_t alarmBits(std::uint32_t handle, std::int32_t channel, std::int32_t start, std::int32_t count,
                                 std::uint8_t* bits, std::int32_t* countRead) = 0;
  virtual std::int32_t time(std::uint32_t handle, std::int32_t index, std::int32_t* seconds, std::int32_t* eighths) = 0;
  virtual std::int32_t times(std::uint32_t handle, std::int32_t start, std::int32_t count, std::int32_t* seconds,
                             std::int32_t* eighths, std::int32_t* countRead) = 0;
  virtual std::int32_t messageInfo(std::uint32_t handle, std::int32_t message, const MessageOutputs& out) = 0;
  // 1 for no file, writing nothing.
  virtual std::int32_t groupNum(std::uint32_t handle, std::int32_t* groups, std::int32_t* channelsPerGroup) = 0;
  virtual std::int32_t groupInfo(std::uint32_t handle, std::int32_t group, char* name, std::int32_t* channelCount) = 0;
  virtual std::int32_t groupPlaceInfo(std::uint32_t handle, std::int32_t group, std::int32_t place,
                                      const GroupPlaceOutputs& out) = 0;
  virtual std::int32_t alarmInfo(std::uint32_t handle, std::int32_t alarm, const AlarmOutputs& out) = 0;
};

}  // namespace qm::readers::vel::fuzz
