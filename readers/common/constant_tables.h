// Constant tables shared by the readers: scale factors by decimal places,
// the logarithmic scale rule, the channel colour table and period units.
// Indices come from file bytes, so every lookup is total.
#pragma once

#include <cstdint>

namespace qm::readers {

// Factor of a stored integer with `decimals` decimal places: 10^-decimals.
double scaleFactor(unsigned decimals);

// Value of a logarithmic scale end stored as a 16-bit exponent: 10^exponent.
double logScaleEnd(std::int16_t exponent);

// Colour (0x00BBGGRR) of a channel's colour byte; 0 (black) beyond the 16 colours.
std::uint32_t colourValue(unsigned index);

// Seconds of a period unit: 0 minute, 1 hour, 2 day, 3 week; 0 beyond.
std::uint32_t periodUnitSeconds(unsigned unit);

}  // namespace qm::readers
