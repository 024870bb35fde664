// One extra push button on the title bar of a form's sub-window: pushed in
// while pressed and the pointer is over it, acting on a release over it.
#pragma once

#include <QAbstractButton>

namespace qm::controls {

class CaptionButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum Glyph { TriangleUp = 1, TriangleDown = 2, HollowDot = 3, FilledDot = 4 };

  explicit CaptionButton(QWidget* titleBarOwner);

  Glyph glyph() const { return glyph_; }
  void setGlyph(Glyph glyph);

 signals:
  // A press arrived, before the button shows it pushed.
  void aboutToPress();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_ = TriangleDown;
};

}  // namespace qm::controls
