// Which fields of each QN record a big-endian file stores in reverse order.
// The reader turns records to host order with these maps and the writer
// turns them back, so both follow one description of the format.
#pragma once

#include <cstdint>
#include <span>

namespace qm::readers::qn {

struct Field {
  std::uint16_t offset;
  std::uint8_t width;  // 2, 4 or 8 bytes, reversed as a whole
};

extern const std::span<const Field> kFixedHeaderFields;
extern const std::span<const Field> kChannelFields;  // 232-byte layout
extern const std::span<const Field> kConstantFields;
extern const std::span<const Field> kMathFields;
extern const std::span<const Field> kTimerFields;
extern const std::span<const Field> kGroupEntryFields;
extern const std::span<const Field> kMarkFields;
extern const std::span<const Field> kUnitHeaderFields;
extern const std::span<const Field> kFifoHeaderFields;

// Reverses every mapped field that lies wholly inside the record. Swapping is
// its own inverse: the same call converts either way.
void swapFields(std::span<std::uint8_t> record, std::span<const Field> fields);

// Reverses one field of `width` bytes.
void swapField(std::uint8_t* field, std::size_t width);

}  // namespace qm::readers::qn
