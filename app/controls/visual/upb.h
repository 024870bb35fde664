// A busy bar: while enabled, a gradient band sweeps across it to the right
// and back, optionally cut into blocks by white gaps, under a drawn border and
// a centred caption.
#pragma once

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "app/controls/common/ole_color.h"
#include "app/controls/common/property_bag.h"
#include "app/controls/visual/busy_sweep.h"

namespace qm::controls {

class UPB : public QWidget {
  Q_OBJECT

 public:
  explicit UPB(QWidget* parent = nullptr);

  bool FontItalic() const { return font_.italic(); }
  void setFontItalic(bool value);
  bool FontBold() const { return font_.bold(); }
  void setFontBold(bool value);
  double FontSize() const { return font_.pointSizeF(); }
  void setFontSize(double value);
  QFont Font() const { return font_; }
  void setFont(const QFont& value);
  QString Caption() const { return caption_; }
  void setCaption(const QString& value);
  // At least 1 and below BlockSize.
  std::int16_t BlockSpace() const { return blockSpace_; }
  void setBlockSpace(std::int32_t value);
  // At least 4 and at most a quarter of the width (never below 4).
  std::int16_t BlockSize() const { return blockSize_; }
  void setBlockSize(std::int32_t value);
  // 1 to 60 pixels a tick.
  std::int16_t Speed() const { return speed_; }
  void setSpeed(std::int32_t value);
  // The border as edge parts: 1 raised outer, 2 sunken outer, 4 raised
  // inner, 8 sunken inner (6 etched); 0 none.
  std::int32_t Borders() const { return borders_; }
  void setBorders(std::int32_t value);
  bool Blocks() const { return blocks_; }
  void setBlocks(bool value);
  bool Enabled() const { return timer_.isActive(); }
  void setEnabled(bool value);
  bool VerticalColors() const { return verticalColors_; }
  void setVerticalColors(bool value);
  // Clears the bar; the sweep starts again at the left edge.
  void Reset();
  OleColor ForeColor() const { return foreColor_; }
  void setForeColor(OleColor value);
  OleColor FollowColor() const { return followColor_; }
  void setFollowColor(OleColor value);

  const BusySweep& sweep() const { return sweep_; }
  int timerInterval() const { return timer_.interval(); }
  // One step of the animation, as the timer runs it.
  void Animate();

  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

 signals:
  void PropertyChanged(const QString& key);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void redraw();  // clears the bar, draws the border and the caption
  void drawBorder(QImage& canvas) const;
  void drawCaption(QImage& canvas) const;

  QFont font_;
  QString caption_;
  std::int16_t blockSpace_ = 1;
  std::int16_t blockSize_ = 8;
  std::int16_t speed_ = 8;
  std::int32_t borders_ = 6;
  bool blocks_ = true;
  bool verticalColors_ = false;
  OleColor foreColor_{33023};
  OleColor followColor_{16777215};
  BusySweep sweep_;
  QTimer timer_;
  QImage canvas_;
};

}  // namespace qm::controls
