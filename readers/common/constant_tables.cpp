#include "readers/common/constant_tables.h"

#include <cmath>
#include <iterator>

namespace qm::readers {
namespace {

constexpr double kScaleFactors[] = {1.0, 0.1, 0.01, 0.001, 0.0001};

constexpr std::uint32_t kColours[] = {
    0x000000FF,  // red
    0x00008000,  // green
    0x00FF0000,  // blue
    0x00E22B8A,  // blue violet
    0x002A2AA5,  // brown
    0x0000A5FF,  // orange
    0x0032CD9A,  // yellow green
    0x00E6D8AD,  // light blue
    0x00EE82EE,  // violet
    0x00808080,  // grey
    0x0000FF00,  // lime
    0x00FFFF00,  // cyan
    0x008B0000,  // dark blue
    0x0000FFFF,  // yellow
    0x00C0C0C0,  // silver
    0x00800080,  // purple
};

constexpr std::uint32_t kPeriodUnitSeconds[] = {60, 3600, 86400, 604800};

}  // namespace

double scaleFactor(unsigned decimals) {
  if (decimals < std::size(kScaleFactors)) return kScaleFactors[decimals];
  return std::pow(10.0, -static_cast<double>(decimals));
}

double logScaleEnd(std::int16_t exponent) { return std::pow(10.0, exponent); }

std::uint32_t colourValue(unsigned index) {
  return index < std::size(kColours) ? kColours[index] : 0;
}

std::uint32_t periodUnitSeconds(unsigned unit) {
  return unit < std::size(kPeriodUnitSeconds) ? kPeriodUnitSeconds[unit] : 0;
}

}  // namespace qm::readers
