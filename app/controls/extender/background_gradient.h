// The background of a form: a vertical colour gradient in one of three
// modes, painted into a band at the left of the form's client area.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <optional>

namespace qm::controls {

// A colour that could not be translated is nothing.
using BandColor = std::optional<QRgb>;

struct BackgroundSettings {
  // 0 none; 1 gradient 1 -> 2, the rest in the back colour; 2 the same with
  // the rest in colour 3; 3 gradient 1 -> 2 and on 2 -> 3.
  std::int32_t mode = 0;
  // Pixels from the left; 0 = the full width.
  std::int32_t bandWidth = 0;
  // 1 to 99 (to 100 in mode 3): the split as a percentage of the height; a
  // negative value: its magnitude in pixels; any other value: no split.
  std::int32_t split = 0;
  BandColor color1, color2, color3, backColor;
};

// Paints the band of `surface` as the settings ask; the rows outside the
// band keep what they held.
void PaintBackground(QImage& surface, const BackgroundSettings& settings);

// Row i of the band (height h) gets, per channel, from + (to - from) * i / h,
// the fraction dropped; a colour that is nothing counts as white. Only the
// part of the band inside the surface is painted.
void FillGradient(QImage& surface, const QRect& band, BandColor from, BandColor to);

// The band in one colour; nothing for a colour that is nothing.
void FillSolid(QImage& surface, const QRect& band, BandColor color);

}  // namespace qm::controls
