// Lengths in the grid's scale units (twips, points, pixels, characters,
// inches, millimetres, centimetres, HiMetric) and pixels.
#pragma once

#include "app/services/helpers/twips.h"

namespace qm::indexer {

enum class Axis { Horizontal, Vertical };

// Pixels of `value` units; an unknown unit (0, above 8) is taken as pixels.
double scaleToPixels(int scaleUnits, double value, Axis axis, const services::ScreenResolution& screen);
double pixelsToScale(int scaleUnits, double pixels, Axis axis, const services::ScreenResolution& screen);

}  // namespace qm::indexer
