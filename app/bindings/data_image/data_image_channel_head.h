// One channel head of a file whose samples the data-image libraries (Lumo,
// Teal) read, by its position in the file's channel table.
#pragma once

#include <cstdint>
#include <string>

namespace qm::bindings {

struct DataImageChannelHead {
  std::int16_t number = 0;  // the digits of the name
  std::string name;
  std::string tag;
  std::string unit;
  std::int32_t inUse = 0;  // 0 for a channel of data type 4, else 1
  std::int32_t decimals = 0;
  std::int32_t colour = 0;
  double scaleLow = 0;
  double scaleHigh = 0;
  std::int32_t logScale = 0;
  std::int32_t scaleKind = 0;  // 3: logarithmic
  std::int32_t logLow = 0;
  std::int32_t logHigh = 0;
};

}  // namespace qm::bindings
