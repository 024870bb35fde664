// The pieces of the splash window: the screen beneath a window, the comb
// wipe and the built-in picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace qm::controls {

// The screen's image of `area` (global pixels) where the platform gives it,
// else the area in `background`.
QImage fkt_desktopsnapshot(const QRect& area, const QColor& background);

// Step `column` (0 to the picture's width) of the comb wipe: one checkerboard
// half of that column from the left front, the other half of the mirrored
// column from the right front. After all steps the surface holds the picture.
void wipeColumn(const QImage& picture, QImage& surface, int column);

// The program's name on a gradient.
QImage builtInSplashPicture();

}  // namespace qm::controls
