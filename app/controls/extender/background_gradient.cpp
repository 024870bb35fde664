/*
 * Paints a form's background band into an image. PaintBackground picks the band and its split from
 * the settings and hands the parts to FillGradient, which colours each row by linear
 * interpolation, and to FillSolid. Both clip to the image, so a band reaching past the surface
 * paints only its visible part.
 */
#include "app/controls/extender/background_gradient.h"

#include <QPainter>

#include "app/controls/common/round_half_even.h"

namespace qm::controls {
namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);

// Rows a up to, not including, b of the band.
QRect rows(const QRect& band, int a, int b) { return QRect(band.left(), band.top() + a, band.width(), b - a); }

// Integer division drops the fraction: from 0 to 255 over 10 rows, row 5 gets 127.
int channel(int from, int to, int row, int height) { return from + (to - from) * row / height; }

}  // namespace

void FillGradient(QImage& surface, const QRect& band, BandColor from, BandColor to) {
  const int height = band.height();
  // An empty band paints nothing, which also keeps channel from dividing by zero.
  if (height < 1) return;
  const QRgb first = from.value_or(kWhite);
  const QRgb last = to.value_or(kWhite);
  const QRect visible = band & surface.rect();
  QPainter painter(&surface);
  for (int y = visible.top(); y <= visible.bottom(); ++y) {
    // Rows are counted from the band's top, so a clipped band keeps the colours it would have in
    // full.
    const int row = y - band.top();
    const QColor color(channel(qRed(first), qRed(last), row, height), channel(qGreen(first), qGreen(last), row, height),
                       channel(qBlue(first), qBlue(last), row, height));
    painter.fillRect(QRect(visible.left(), y, visible.width(), 1), color);
  }
}

void FillSolid(QImage& surface, const QRect& band, BandColor color) {
  if (!color) return;
  QPainter painter(&surface);
  painter.fillRect(band & surface.rect(), QColor(*color));
}

void PaintBackground(QImage& surface, const BackgroundSettings& settings) {
  QRect band = surface.rect();
  // A width of 0 or less keeps the band as wide as the surface.
  if (settings.bandWidth > 0) band.setWidth(settings.bandWidth);
  const int height = band.height();
  const int split = settings.split;
  // Example: a split of 25 on a band of 400 rows gives row 100.
  const auto splitRow = [&] { return roundHalfEven(split / 100.0 * height); };

  switch (settings.mode) {
    case 1:
    case 2: {
      const BandColor rest = settings.mode == 1 ? settings.backColor : settings.color3;
      // 1 to 99 split the band; 0, and 100 or more, paint the gradient over the whole band.
      if (split > 0 && split < 100) {
        const int y = splitRow();
        FillSolid(surface, rows(band, y, height), rest);
        FillGradient(surface, rows(band, 0, y), settings.color1, settings.color2);
      } else if (split < 0) {
        // Example: a split of -50 gives a 50-pixel gradient at the top and the rest solid.
        const int n = -split;
        FillSolid(surface, rows(band, n, height), rest);
        FillGradient(surface, rows(band, 0, n), settings.color1, settings.color2);
      } else {
        FillGradient(surface, band, settings.color1, settings.color2);
      }
      break;
    }
    case 3:
      // In mode 3 a split of 0 or above 100 leaves the band untouched.
      if (split > 0 && split <= 100) {
        const int y = splitRow();
        FillGradient(surface, rows(band, y, height), settings.color2, settings.color3);
        // One row more than the split, so that no seam shows; never below the band.
        FillGradient(surface, rows(band, 0, std::min(y + 1, height)), settings.color1, settings.color2);
      } else if (split < 0) {
        const int n = -split;
        FillGradient(surface, rows(band, n, height), settings.color2, settings.color3);
        FillGradient(surface, rows(band, 0, n), settings.color1, settings.color2);
      }
      break;
    default:
      break;
  }
}

}  // namespace qm::controls
