/*
 * Reads the fixed header of an open QN file with a single library call into QNHeaderValues. It
 * also rebuilds doubles that the library hands out as two 32-bit words.
 */
#include "app/bindings/qn/qn_header.h"

#include <bit>

namespace qm::bindings {

std::optional<QNHeaderValues> readQNHeader(const QNFunctions& functions, std::uint32_t handle) {
  QNHeaderValues h;
  const std::int32_t status = functions.DllQNGetFileHeader(
      handle, &h.fileType, &h.fileStatus, &h.timeZone0, &h.timeZone1, &h.postProcessing, &h.creator,
      h.fileIdentifier.data(), &h.value48, &h.startReason, &h.stopReason, &h.value64, &h.pcTimeLimit,
      &h.startSeconds, &h.startMilliseconds, &h.endSeconds, &h.endMilliseconds, &h.timeChange, &h.commentLength,
      &h.channelCount, &h.alarmDataFlag, &h.groupCount, &h.channelsPerGroup, &h.markCount,
      h.referenceFileIdentifier.data(), &h.referenceFileCount, &h.unitCount);
  // Any status other than QN_STATUS_OK drops every field the call may have written.
  if (status != QN_STATUS_OK) return std::nullopt;
  return h;
}

double qnDouble(const std::array<std::uint32_t, 2>& words) {
  // Words {0, 0x3FF00000} join to 0x3FF0000000000000, which is 1.0 as an IEEE 754 double.
  return std::bit_cast<double>(std::uint64_t{words[1]} << 32 | words[0]);
}

}  // namespace qm::bindings
