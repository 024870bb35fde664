// A caption bar: a text on a two-colour gradient, with a one-pixel white
// line under the gradient. Used as section heading, banner and file title.
#pragma once

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cstdint>

#include "app/controls/common/ole_color.h"
#include "app/controls/common/property_bag.h"
#include "app/services/helpers/twips.h"

namespace qm::controls {

class b8GradLine : public QWidget {
  Q_OBJECT
  // The form translation sets captions through this property.
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

 public:
  explicit b8GradLine(services::ScreenResolution screen = {}, QWidget* parent = nullptr);

  OleColor Color1() const { return color1_; }
  void setColor1(OleColor value);
  OleColor Color2() const { return color2_; }
  void setColor2(OleColor value);
  std::int16_t Angle() const { return angle_; }
  void setAngle(std::int16_t value);
  // 0 left, 1 right, 2 centre.
  std::int16_t Alignment() const { return alignment_; }
  void setAlignment(std::int16_t value);
  QString Caption() const;
  void setCaption(const QString& value);
  QFont Font() const;
  void setFont(const QFont& value);
  OleColor ForeColor() const { return foreColor_; }
  void setForeColor(OleColor value);

  // `ambientFont` is the hosting form's font, the default of "Font".
  void ReadProperties(const PropertyBag& bag, const QFont& ambientFont);
  void WriteProperties(PropertyBag& bag, const QFont& ambientFont) const;

 signals:
  // A saved setting changed; the form must write its settings again.
  void PropertyChanged(const QString& key);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintGradient();
  void placeCaption();

  services::ScreenResolution screen_;
  OleColor color1_{0};
  OleColor color2_{0xFFFFFF};
  std::int16_t angle_ = 1;
  std::int16_t alignment_ = 0;
  OleColor foreColor_ = OleColor::systemColor(18);
  QImage bgMain_;  // drawn at y = -1, so the bar's bottom row stays white
  QLabel* lblCaption_;
};

}  // namespace qm::controls
