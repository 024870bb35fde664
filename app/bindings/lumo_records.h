// The per-record outputs of the Lumo binding. Every procedure resets its
// record first, so a read that fails leaves it empty, never holding values of
// an earlier record or file.
#pragma once

#include <cstdint>
#include <string>

namespace qm::bindings {

// One channel head, by its position in the file's channel table.
struct LumoChannelHead {
  std::int16_t number = 0;  // the digits of the name: the file's channel number + 1
  std::string name;
  std::string tag;
  std::string unit;
  std::int32_t flag = 0;  // 0 for a channel of data type 4, else 1
  std::int32_t decimals = 0;
  std::int32_t colour = 0;
  double scaleLow = 0;
  double scaleHigh = 0;
  std::int32_t logScale = 0;
  std::int32_t scaleKind = 0;
  std::int32_t logLow = 0;
  std::int32_t logHigh = 0;
};

// How a read by table position ended: read, past the end of the table (the
// library's answer, not a failure), or failed.
enum class LumoTableRead { kRead, kPastEnd, kFailed };

}  // namespace qm::bindings
