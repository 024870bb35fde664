/*
 * Converts lengths between the grid's scale units and pixels by way of twips: each unit has a
 * twips factor, and the screen helpers turn twips into pixels for an axis and back. A zero factor
 * marks pixels and unknown units, which pass through unchanged.
 */
#include "indexer/grid/grid_scale_units.h"

namespace qm::indexer {
namespace {

constexpr int kPixelUnit = 3;
constexpr int kCharacterUnit = 4;
// A character counts as 120 twips wide and 240 high, so its factor depends on the axis.
constexpr double kCharacterWidthTwips = 120;
constexpr double kCharacterHeightTwips = 240;

// Twips per unit of units 1 to 8; 0 for pixels and unknown units.
double twipsPerUnit(int scaleUnits, Axis axis) {
  switch (scaleUnits) {
    case 1: return 1;                  // twip
    case 2: return 20;                 // point
    case kCharacterUnit: return axis == Axis::Horizontal ? kCharacterWidthTwips : kCharacterHeightTwips;
    case 5: return 1440;               // inch
    case 6: return 1440 / 25.4;        // millimetre
    case 7: return 1440 / 2.54;        // centimetre
    case 8: return 1440 / 2540.0;      // HiMetric, 1/100 mm
    case kPixelUnit:
    default: return 0;
  }
}

}  // namespace

double scaleToPixels(int scaleUnits, double value, Axis axis, const services::ScreenResolution& screen) {
  const double perUnit = twipsPerUnit(scaleUnits, axis);
  // Pixel and unknown units return the value as given.
  if (perUnit == 0) return value;
  // Example: 2 points make 40 twips, which are then converted at the screen's resolution for the
  // axis.
  const double twips = value * perUnit;
  return axis == Axis::Horizontal ? services::fkt_twipstopixelsx(screen, twips)
                                  : services::fkt_twipstopixelsy(screen, twips);
}

double pixelsToScale(int scaleUnits, double pixels, Axis axis, const services::ScreenResolution& screen) {
  const double perUnit = twipsPerUnit(scaleUnits, axis);
  if (perUnit == 0) return pixels;
  const double twips = axis == Axis::Horizontal ? services::fkt_pixeltotwipsx(screen, pixels)
                                                : services::fkt_pixeltotwipsy(screen, pixels);
  // Example: in millimetres, 1440 twips divided by about 56.69 give 25.4.
  return twips / perUnit;
}

}  // namespace qm::indexer
