// A separator: two one-pixel lines of their own colours and styles, which
// together look like an etched or raised rule; always 2 pixels high.
#pragma once

#include <QWidget>
#include <cstdint>

#include "app/controls/common/ole_color.h"
#include "app/controls/common/property_bag.h"

namespace qm::controls {

class b8Line : public QWidget {
  Q_OBJECT

 public:
  explicit b8Line(QWidget* parent = nullptr);

  OleColor BorderColor1() const { return color1_; }
  void setBorderColor1(OleColor value);
  OleColor BorderColor2() const { return color2_; }
  void setBorderColor2(OleColor value);
  // 0 none, 1 and 6 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot.
  std::int16_t BorderStyle1() const { return style1_; }
  void setBorderStyle1(std::int16_t value);
  std::int16_t BorderStyle2() const { return style2_; }
  void setBorderStyle2(std::int16_t value);

  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

 signals:
  void PropertyChanged(const QString& key);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // A new separator keeps these design colours, which differ from the
  // defaults of its saved settings.
  OleColor color1_{0xACD0D7};
  OleColor color2_{0xF6F8F8};
  std::int16_t style1_ = 1;
  std::int16_t style2_ = 1;
};

}  // namespace qm::controls
