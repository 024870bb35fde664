// The fixed-size records of a Vel file, decoded from big-endian views:
// channel records (64 bytes), alarm records (28), message records (48) and
// the batch block (256). Texts stay as their fixed-width field bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "readers/common/byte_view.h"
#include "readers/vel/vel_layout.h"

namespace qm::readers::vel {

inline constexpr std::uint8_t kMathKind = 6;
inline constexpr std::uint8_t kLogScaleType = 3;
inline constexpr std::size_t kUnitWidth = 6;
inline constexpr std::size_t kTextWidth = 16;  // tags, users, message and batch texts
inline constexpr std::size_t kCommentWidth = 32;

using Text16 = std::array<std::uint8_t, kTextWidth>;
using Stamp = std::array<std::uint8_t, kStampSize>;

// A fixed-width field copied out of a view.
template <std::size_t N>
std::array<std::uint8_t, N> fieldBytes(const ByteView& view, std::size_t offset) {
  std::array<std::uint8_t, N> out{};
  const auto bytes = view.bytes(offset, N);
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

struct VelChannel {
  std::int32_t scaleLow = 0;
  std::int32_t scaleHigh = 0;
  std::int16_t zoneLow = 0;
  std::int16_t zoneHigh = 0;
  std::int16_t number = 0;
  std::int16_t valueOffset = 0;
  std::uint8_t kind = 0;  // the low 7 bits of the kind byte
  std::uint8_t scaleType = 0;
  std::uint8_t decimals = 0;
  std::array<std::uint8_t, kUnitWidth> unit{};
  Text16 tag{};
  std::uint8_t colour = 0;
  std::uint8_t displayFlag = 0;
  std::int16_t logLow = 0;
  std::int16_t logHigh = 0;

  bool isMath() const { return kind == kMathKind; }
  // A math channel's values are 32-bit, every other channel's 16-bit.
  std::uint32_t valueWidth() const { return isMath() ? 4 : 2; }
  bool logarithmic() const { return scaleType == kLogScaleType; }
};

struct VelAlarmRecord {
  std::int32_t channel = 0;  // channel number
  std::int8_t level = 0;
  std::int8_t type = 0;
  Stamp onTime{};
  std::uint32_t onRecord = 0;  // absolute record number; 0 = before the first record
  Stamp offTime{};
  std::uint32_t offRecord = 0;  // 0 = still on at the end
};

struct VelMessage {
  Text16 text{};
  Stamp time{};
  std::uint32_t record = 0;  // absolute record number
  std::int8_t number = 0;
  std::int8_t entryKind = 0;
  Text16 user{};
};

struct VelBatch {
  std::int8_t startedBy = 0;
  Text16 startUser{};
  std::int8_t stoppedBy = 0;
  Text16 stopUser{};
  bool texts = false;  // the fields below are valid
  Text16 application{};
  Text16 supervisor{};
  Text16 manager{};
  Text16 name{};
  std::int16_t number = 0;
  Text16 commentUser{};
  std::array<std::array<std::uint8_t, kCommentWidth>, 3> comments{};
  Stamp commentTime{};
};

VelChannel decodeChannel(const ByteView& record);
// The channel field is one byte in the standard layout and two in the
// extended one; level and type follow it.
VelAlarmRecord decodeAlarm(const ByteView& record, const VelLayout& layout);
VelMessage decodeMessage(const ByteView& record);
VelBatch decodeBatch(const ByteView& block);

}  // namespace qm::readers::vel
