// A two-colour linear gradient at any angle: a line across the area, at
// right angles to the gradient's direction, swept over it one pixel a step,
// each position drawn in its own colour.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <cstdint>
#include <vector>

namespace qm::controls {

// The lines of one sweep: points 2k and 2k + 1 are the ends of line k, drawn
// in colors[k]; an unpaired last point is not drawn. result is twice the
// number of lines.
struct GradientSweep {
  std::vector<QPoint> points;
  std::vector<std::uint32_t> colors;  // 0xBBGGRR
  std::int32_t result = 0;
};

class clsGrad {
 public:
  // Paints the whole picture; false when nothing was drawn (an area of at
  // most 1 pixel in width or height).
  bool Draw(QImage& picture) const;
  // n colours from lColor1 to lColor2 (n = lSteps, at least 2); the steps are
  // (c2 - c1) / n per channel, the ends copied unchanged. Returns n.
  std::int32_t BlendColors(std::uint32_t lColor1, std::uint32_t lColor2, std::int32_t lSteps,
                           std::vector<std::uint32_t>& laRetColors) const;
  // Paints the sweep of an lWidth x lHeight area with a 1-pixel pen, without
  // antialiasing; returns twice the number of lines drawn.
  std::int32_t DrawGradient(QPainter& painter, std::int32_t lWidth, std::int32_t lHeight) const;
  GradientSweep Sweep(std::int32_t lWidth, std::int32_t lHeight) const;

  // A system colour reference (top bit, index 0 to 24) is stored as the
  // current colour it names; any other value unchanged.
  void setColor1(std::uint32_t lData);
  std::uint32_t Color1() const { return color1_; }
  void setColor2(std::uint32_t lData);
  std::uint32_t Color2() const { return color2_; }
  // Stored in [0, 360); a value that is not a finite number counts as 0.
  void setAngle(float fData);
  float Angle() const { return angle_; }

 private:
  std::uint32_t color1_ = 0xFFFFD0;
  std::uint32_t color2_ = 0x400000;
  float angle_ = 315;
};

}  // namespace qm::controls
