// The queries of one core library instance, as the standard or the
// extended-channel library's exports make them: by handle, with the
// file's kind choosing the event or the display data query.
#pragma once

#include "readers/vel/fuzz/vel_queries.h"

namespace qm::readers::vel::fuzz {

// Adapts one VelLibrary instance to VelQueries. It is bound to a single file kind, so fuzzLibrary
// builds one with the opened file's kind and a second with false for the queries on handle 0.
class LibraryQueries final : public VelQueries {
 public:
  // `display`: the kind of the file the handles name.
  LibraryQueries(VelLibrary& library, const VelLayout& layout, bool display)
      : library_(library), layout_(layout), display_(display) {}

  std::int32_t close(std::uint32_t handle) override;
  std::int32_t connect(std::uint32_t handle, const ConnectOutputs& out) override;
  std::int32_t info(std::uint32_t handle, const InfoOutputs& out) override;
  std::int32_t info2(std::uint32_t handle, std::int16_t* type, const Info2Outputs& out) override;
  std::int32_t channelInfo(std::uint32_t handle, std::int32_t channel, const ChannelOutputs& out) override;
  std::int32_t channelInfo2(std::uint32_t handle, std::int32_t channel, const ChannelOutputs& out) override;
  std::int32_t channelAlarmInfo(std::uint32_t handle, std::int32_t channel, std::int32_t* hasAlarms,
                                std::int32_t* types, std::int32_t* zero, double* values) override;
  std::int32_t blockInfo(std::uint32_t handle, std::int32_t block, std::int32_t* firstSeconds,
                         std::int32_t* firstEighths, std::int32_t* startIndex, std::int32_t* blockSize,
                         std::int32_t* records) override;
  std::int32_t data(std::uint32_t handle, std::int32_t column, std::int32_t start, std::int32_t count,
                    std::int32_t* firstSeconds, std::int32_t* firstEighths, void* values,
                    std::int32_t* countRead) override;
  std::int32_t alarmBits(std::uint32_t handle, std::int32_t channel, std::int32_t start, std::int32_t count,
                         std::uint8_t* bits, std::int32_t* countRead) override;
  std::int32_t time(std::uint32_t handle, std::int32_t index, std::int32_t* seconds, std::int32_t* eighths) override;
  std::int32_t times(std::uint32_t handle, std::int32_t start, std::int32_t count, std::int32_t* seconds,
                     std::int32_t* eighths, std::int32_t* countRead) override;
  std::int32_t messageInfo(std::uint32_t handle, std::int32_t message, const MessageOutputs& out) override;
  std::int32_t groupNum(std::uint32_t handle, std::int32_t* groups, std::int32_t* channelsPerGroup) override;
  std::int32_t groupInfo(std::uint32_t handle, std::int32_t group, char* name, std::int32_t* channelCount) override;
  std::int32_t groupPlaceInfo(std::uint32_t handle, std::int32_t group, std::int32_t place,
                              const GroupPlaceOutputs& out) override;
  std::int32_t alarmInfo(std::uint32_t handle, std::int32_t alarm, const AlarmOutputs& out) override;

 private:
  // Held by reference and not owned: the library must outlive this object and keeps all open
  // handles.
  VelLibrary& library_;
  // Also a reference. Only hasDirectory is read from it, to decide whether info reports the
  // external channel count.
  const VelLayout& layout_;
  // Fixed for the object's lifetime and passed as the event/display switch of every data call. A
  // handle naming a file of the other kind therefore reads through the wrong query.
  bool display_;
};

}  // namespace qm::readers::vel::fuzz
