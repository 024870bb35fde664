// The Vel file header: the acceptance checks every library runs first, and
// the decoded fields, in host order, of either layout.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "readers/common/byte_view.h"
#include "readers/vel/vel_layout.h"

namespace qm::readers::vel {

struct VelHeader {
  std::uint8_t formatByte = 0;
  std::uint8_t model = 0;
  std::uint8_t kind = 0;
  std::int16_t word10 = 0;
  std::array<std::uint8_t, kSerialWidth> serial{};
  std::array<std::uint8_t, kFileMessageWidth> fileMessage{};
  std::uint32_t word60 = 0;
  std::uint32_t word64 = 0;
  std::uint32_t totalWritten = 0;
  std::int8_t timeChange = 0;
  std::int8_t divideCondition = 0;
  std::int8_t startCondition = 0;
  std::uint32_t dataOffset = 0;
  std::int16_t channelCount = 0;
  std::int16_t recordSize = 0;
  std::uint32_t blockSize = 0;
  std::uint32_t recordsKept = 0;
  std::uint32_t oldestSlot = 0;
  std::uint32_t triggerPosition = 0;
  std::uint8_t intervalUnit = 0;
  std::int16_t intervalValue = 0;
  std::array<std::uint8_t, kStampSize> triggerTime{};
  std::uint8_t tagSwitch = 0;
  std::uint8_t handedCode = 0;
  std::int8_t secondIntervalCount = 0;
  std::uint8_t secondIntervalUnit = 0;

  bool display() const { return kind == kDisplayKind; }
};

// Decodes the header of `layout` from a big-endian view holding at least
// layout.headerSize bytes.
VelHeader decodeHeader(const ByteView& header, const VelLayout& layout);

struct Acceptance {
  int status;
  bool kindPassed;  // the kind byte was checked and is 0 or 1
};

// The acceptance checks in their order (lead byte, format byte out of
// `formatBytes`, "KR"; model; trigger year; layout word; kind; channel
// count; records kept) on a view of at least the header bytes both layouts
// share.
Acceptance acceptHeader(const ByteView& header, std::span<const std::uint8_t> formatBytes);

// The model text of a model code.
const char* modelName(std::uint8_t model);

}  // namespace qm::readers::vel
