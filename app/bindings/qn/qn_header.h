// The fixed header of an open QN file as the QN binding reads it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/bindings/qn/qn_functions.h"

namespace qm::bindings {

struct QNHeaderValues {
  std::uint16_t fileType = 0;
  std::uint16_t fileStatus = 0;
  std::uint32_t timeZone0 = 0;
  std::uint32_t timeZone1 = 0;
  std::uint32_t postProcessing = 0;
  std::uint32_t creator = 0;
  std::array<std::uint8_t, QN_IDENTIFIER_SIZE> fileIdentifier{};
  std::int64_t value48 = 0;
  std::uint32_t startReason = 0;
  std::uint32_t stopReason = 0;
  std::int64_t value64 = 0;
  std::int64_t pcTimeLimit = 0;
  std::int32_t startSeconds = 0;
  std::int32_t startMilliseconds = 0;
  std::int32_t endSeconds = 0;
  std::int32_t endMilliseconds = 0;
  std::uint32_t timeChange = 0;
  std::uint32_t commentLength = 0;
  std::uint32_t channelCount = 0;
  std::uint32_t alarmDataFlag = 0;  // alarm settings per channel; 0: the samples carry no alarm data
  std::uint32_t groupCount = 0;
  std::uint32_t channelsPerGroup = 0;
  std::uint32_t markCount = 0;
  std::array<std::uint8_t, QN_IDENTIFIER_SIZE> referenceFileIdentifier{};
  std::uint32_t referenceFileCount = 0;
  std::uint32_t unitCount = 0;
};

// Nothing when the library reports a failure.
std::optional<QNHeaderValues> readQNHeader(const QNFunctions& functions, std::uint32_t handle);

// An 8-byte value the library hands out as two words (low word first) that
// the file stores as a double.
double qnDouble(const std::array<std::uint32_t, 2>& words);

}  // namespace qm::bindings
