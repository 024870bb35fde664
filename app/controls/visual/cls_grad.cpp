/*
 * Paints a linear gradient by sweeping a line across the area one pixel per step. Sweep sets a
 * line through the centre at right angles to the angle, moves it to the edge where Color1 begins,
 * and adds copies shifted one pixel at a time until the far edge is passed. BlendColors gives one
 * colour per line, and DrawGradient paints the pairs. System colours are resolved, and the angle
 * wrapped, once at set time.
 */
#include "app/controls/visual/cls_grad.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "app/controls/common/ole_color.h"
#include "app/controls/common/round_half_even.h"

namespace qm::controls {
namespace {

// The sweep computes in single precision, as the stored angle is one.
struct SinglePoint {
  float X = 0;
  float Y = 0;
};

double SafeDivide(double a, double b) { return b != 0 ? a / b : 0; }

// Turns P about C by a degrees, counter-clockwise on screen (Y grows downwards).
void RotatePoint(const SinglePoint& C, SinglePoint& P, double a) {
  const double r = static_cast<float>(a * 0.017453292519943278);
  const float U = P.X - C.X;
  const float V = P.Y - C.Y;
  P.X = static_cast<float>(V * std::sin(r) + U * std::cos(r) + C.X);
  P.Y = static_cast<float>(C.Y - (U * std::sin(r) - V * std::cos(r)));
}

// Maps a finite value into [0, 360): -90 gives 270 and 450 gives 90.
double wrapDegrees(double degrees) { return degrees - 360 * std::floor(degrees / 360); }

// Without the top bit the value is already a plain colour; a system colour the application palette
// cannot resolve is kept as given.
std::uint32_t resolved(std::uint32_t value) {
  if ((value & 0x80000000u) == 0) return value;
  const std::optional<QColor> color = OleColor(value).toColor(QGuiApplication::palette());
  return color ? OleColor::fromColor(*color).value() : value;
}

// The low byte is red, then green, then blue: 0x400000 gives blue 64.
QColor toQColor(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF), static_cast<int>(value >> 16 & 0xFF));
}

}  // namespace

void clsGrad::setColor1(std::uint32_t lData) { color1_ = resolved(lData); }
void clsGrad::setColor2(std::uint32_t lData) { color2_ = resolved(lData); }

void clsGrad::setAngle(float fData) {
  angle_ = std::isfinite(fData) ? static_cast<float>(wrapDegrees(fData)) : 0.0f;
  if (angle_ >= 360) angle_ = 0;  // a tiny negative angle wraps to 360 in single precision
}

std::int32_t clsGrad::BlendColors(std::uint32_t lColor1, std::uint32_t lColor2, std::int32_t lSteps,
                                  std::vector<std::uint32_t>& laRetColors) const {
  const std::int32_t n = std::max(lSteps, 2);
  const auto channel = [](std::uint32_t colour, int shift) { return static_cast<std::int32_t>(colour >> shift & 0xFF); };
  const std::int32_t R1 = channel(lColor1, 0), G1 = channel(lColor1, 8), B1 = channel(lColor1, 16);
  // With red running from 0 to 100 and n = 4, the step is 25, so the entries are 0, 25, 50 and the
  // copied end 100.
  const float dR = static_cast<float>(SafeDivide(channel(lColor2, 0) - R1, n));
  const float dG = static_cast<float>(SafeDivide(channel(lColor2, 8) - G1, n));
  const float dB = static_cast<float>(SafeDivide(channel(lColor2, 16) - B1, n));
  laRetColors.assign(static_cast<std::size_t>(n), 0);
  laRetColors.front() = lColor1;
  laRetColors.back() = lColor2;
  for (std::int32_t k = 1; k <= n - 2; ++k) {
    const auto blend = [k](float step, std::int32_t start) {
      return static_cast<std::uint32_t>(roundHalfEven(static_cast<double>(k * step) + start)) & 0xFF;
    };
    laRetColors[static_cast<std::size_t>(k)] = blend(dG, G1) << 8 | blend(dR, R1) | blend(dB, B1) << 16;
  }
  return n;
}

GradientSweep clsGrad::Sweep(std::int32_t lWidth, std::int32_t lHeight) const {
  const std::int32_t W = lWidth, H = lHeight;
  const SinglePoint C{static_cast<float>(W / 2), static_cast<float>(H / 2)};
  // R is half the diagonal of an S x S square plus one pixel, so the line spans the area at any
  // angle. For 200 x 100, S = 200 and R is about 142.4.
  const double S = std::max(W, H);
  const float R = static_cast<float>((std::sqrt(S * S + S * S) + 2) / 2);
  SinglePoint P0{C.X - R, C.Y};
  SinglePoint P1{C.X + R, C.Y};
  // At angle 0, theta is 90, and the line from (-42.4, 50) to (242.4, 50) turns vertical about
  // (100, 50).
  const double theta = wrapDegrees(static_cast<double>(angle_) + 90);
  RotatePoint(C, P0, theta);
  RotatePoint(C, P1, theta);

  const float U = std::abs(P0.X - P1.X);
  const float V = std::abs(P0.Y - P1.Y);
  const bool steep = V >= U;
  float OX = 0, OY = 0;
  int SX = 0, SY = 0;
  const float maxX = std::max(P0.X, P1.X), minX = std::min(P0.X, P1.X);
  const float maxY = std::max(P0.Y, P1.Y), minY = std::min(P0.Y, P1.Y);
  // Start on the edge where Color1 belongs, step towards the opposite one.
  const bool fromLeft = angle_ <= 90 || angle_ > 270;
  const bool fromBottom = angle_ <= 180;
  // A near-vertical line steps along x and a near-horizontal one along y. At angle 0, OX = -100
  // moves the line to x = 0 and it steps right.
  if (steep) {
    OX = fromLeft ? -maxX : W - minX;
    SX = fromLeft ? 1 : -1;
  } else {
    OY = fromBottom ? H - minY : -maxY;
    SY = fromBottom ? -1 : 1;
  }

  GradientSweep sweep;
  std::vector<QPoint>& points = sweep.points;
  points.push_back({roundHalfEven(OX + P0.X), roundHalfEven(OY + P0.Y)});
  points.push_back({roundHalfEven(OX + P1.X), roundHalfEven(OY + P1.Y)});
  const auto beyond = [&](const QPoint& p) {
    if (SX > 0) return p.x() > W;
    if (SX < 0) return p.x() < 0;
    if (SY > 0) return p.y() > H;
    return p.y() < 0;
  };
  // Each new point is the one two places back shifted one step, so every pair is the previous line
  // moved one pixel. The loop stops once the two newest points are both past the far edge.
  for (std::size_t i = 2;; ++i) {
    points.push_back(points[i - 2] + QPoint(SX, SY));
    if (beyond(points[i]) && beyond(points[i - 1])) break;
  }
  const std::int32_t count = static_cast<std::int32_t>(points.size());
  // In the 200-wide example, lines at x = 0 to 201 give 404 points and 202 colours; an odd count /
  // 2 rounds half-even.
  BlendColors(color1_, color2_, roundHalfEven(count / 2.0), sweep.colors);
  std::int32_t i = 0;
  while (i <= count - 2) i += 2;
  sweep.result = i;
  return sweep;
}

std::int32_t clsGrad::DrawGradient(QPainter& painter, std::int32_t lWidth, std::int32_t lHeight) const {
  const GradientSweep sweep = Sweep(lWidth, lHeight);
  // save and restore leave the caller's painter state, render hints included, unchanged.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (std::int32_t i = 0; i < sweep.result; i += 2) {
    painter.setPen(QPen(toQColor(sweep.colors[static_cast<std::size_t>(i / 2)]), 1));
    painter.drawLine(sweep.points[static_cast<std::size_t>(i)], sweep.points[static_cast<std::size_t>(i + 1)]);
  }
  painter.restore();
  return sweep.result;
}

bool clsGrad::Draw(QImage& picture) const {
  if (picture.isNull() || picture.width() <= 1 || picture.height() <= 1) return false;
  QPainter painter(&picture);
  if (!painter.isActive()) return false;
  return DrawGradient(painter, picture.width(), picture.height()) > 0;
}

}  // namespace qm::controls
