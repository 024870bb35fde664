/*
 * Tables of (offset, width) pairs, one per QN record type, each published as a span. swapFields
 * walks one table over a raw record and reverses each listed field, turning a big-endian record
 * into host order or back. Bytes that no table lists are left as stored.
 */
#include "readers/qn/qn_field_maps.h"

#include <algorithm>

namespace qm::readers::qn {
namespace {

// Offsets 0 to 3 and 32 to 47 are not listed and stay as stored.
constexpr Field kFixedHeader[] = {
    {4, 4},  {8, 4},  {12, 2}, {14, 2}, {16, 4}, {20, 4}, {24, 4}, {28, 4}, {48, 8}, {56, 4},
    {60, 4}, {64, 8}, {72, 8}, {80, 4}, {84, 4}, {88, 4}, {92, 4}, {96, 4}, {100, 4}};

// The 4 bytes after each alarm type are padding and stay as they are.
constexpr Field kChannel[] = {
    {0, 4},   {4, 4},   {64, 4},  {68, 4},  {72, 4},  {76, 4},  {80, 8},  {88, 8},
    {96, 8},  {104, 8}, {112, 8}, {120, 8}, {128, 4}, {136, 8}, {144, 8}, {152, 4},
    {160, 8}, {168, 8}, {176, 4}, {184, 8}, {192, 8}, {200, 4}, {208, 8}, {216, 8},
    {224, 4}};

constexpr Field kConstant[] = {{12, 4}};
constexpr Field kMath[] = {{0, 4}, {4, 4}};
constexpr Field kTimer[] = {{0, 4}, {4, 4}, {8, 4}, {12, 4}};
constexpr Field kGroupEntry[] = {{0, 4},  {4, 4},  {8, 4},  {12, 4}, {16, 4}, {20, 4},
                                 {24, 8}, {32, 8}, {40, 4}, {44, 4}, {48, 4}, {52, 4},
                                 {56, 8}, {64, 8}, {72, 4}};
constexpr Field kMark[] = {{0, 2}, {2, 2}, {4, 4}, {8, 8}};
constexpr Field kUnitHeader[] = {{0, 4}, {4, 4}, {8, 8}, {16, 4}, {20, 4}};
constexpr Field kFifoHeader[] = {{0, 4},  {4, 4},  {8, 4},  {12, 4}, {16, 8}, {24, 8},
                                 {32, 4}, {36, 4}, {40, 4}, {44, 4}, {48, 4}, {52, 4},
                                 {56, 4}, {60, 4}, {64, 4}, {68, 4}};

}  // namespace

const std::span<const Field> kFixedHeaderFields(kFixedHeader);
const std::span<const Field> kChannelFields(kChannel);
const std::span<const Field> kConstantFields(kConstant);
const std::span<const Field> kMathFields(kMath);
const std::span<const Field> kTimerFields(kTimer);
const std::span<const Field> kGroupEntryFields(kGroupEntry);
const std::span<const Field> kMarkFields(kMark);
const std::span<const Field> kUnitHeaderFields(kUnitHeader);
const std::span<const Field> kFifoHeaderFields(kFifoHeader);

// Reversing a field's bytes swaps its byte order; for example 00 00 01 02 becomes 02 01 00 00, and
// a second call restores it.
void swapField(std::uint8_t* field, std::size_t width) { std::reverse(field, field + width); }

void swapFields(std::span<std::uint8_t> record, std::span<const Field> fields) {
  for (const Field& f : fields) {
    // A field that runs past the end of a shorter record is skipped, so applying a long map to a
    // short record swaps only the fields it fully holds.
    if (f.offset + f.width <= record.size()) swapField(record.data() + f.offset, f.width);
  }
}

}  // namespace qm::readers::qn
