// One line of text that behaves like a hyperlink, in four looks: active,
// hover (pointer over it), click (left button down on it) and visited (its
// link was opened before, remembered per user for every link label).
#pragma once

#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "app/controls/common/controls_environment.h"
#include "app/controls/common/ole_color.h"
#include "app/controls/common/property_bag.h"

namespace qm::controls {

class LinkLabel : public QWidget {
  Q_OBJECT

 public:
  enum class Look { Active, Hover, Click, Visited };

  // A new label with the defaults of a newly placed one.
  explicit LinkLabel(const ControlsEnvironment& environment, QWidget* parent = nullptr);

  QString DisplayedText() const { return displayedText_; }
  void setDisplayedText(const QString& value);
  QString Link() const { return link_; }
  void setLink(const QString& value);
  // True opens the link (when there is one) and shows the resting look.
  void setActivateLink(bool value);
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool value);
  // 0 left, 1 right, 2 centre.
  std::int32_t Alignment() const { return alignment_; }
  void setAlignment(std::int32_t value);
  // 0 flat, 1 3-D (how a border is drawn).
  std::int32_t Appearance() const { return appearance_; }
  void setAppearance(std::int32_t value);
  // 0 transparent, 1 opaque.
  std::int32_t BackStyle() const { return backStyle_; }
  void setBackStyle(std::int32_t value);
  // 0 none, 1 fixed single.
  std::int32_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(std::int32_t value);

  OleColor LinkColor(Look look) const { return look_(look).fore; }
  void setLinkColor(Look look, OleColor value);
  OleColor LinkBackColor(Look look) const { return look_(look).back; }
  void setLinkBackColor(Look look, OleColor value);
  QFont LinkFont(Look look) const { return look_(look).font; }
  void setLinkFont(Look look, const QFont& value);
  // 1 strikethrough, 2 bold, 4 italic, 8 underline, summed.
  std::int16_t LinkFontStyle(Look look) const;
  void setLinkFontStyle(Look look, std::int16_t value);

  OleColor ActiveLinkColor() const { return LinkColor(Look::Active); }
  void setActiveLinkColor(OleColor value) { setLinkColor(Look::Active, value); }
  OleColor HoverLinkColor() const { return LinkColor(Look::Hover); }
  void setHoverLinkColor(OleColor value) { setLinkColor(Look::Hover, value); }
  OleColor ClickLinkColor() const { return LinkColor(Look::Click); }
  void setClickLinkColor(OleColor value) { setLinkColor(Look::Click, value); }
  OleColor VisitedLinkColor() const { return LinkColor(Look::Visited); }
  void setVisitedLinkColor(OleColor value) { setLinkColor(Look::Visited, value); }
  OleColor ActiveLinkBackColor() const { return LinkBackColor(Look::Active); }
  void setActiveLinkBackColor(OleColor value) { setLinkBackColor(Look::Active, value); }
  OleColor HoverLinkBackColor() const { return LinkBackColor(Look::Hover); }
  void setHoverLinkBackColor(OleColor value) { setLinkBackColor(Look::Hover, value); }

  bool RememberVisitedLink() const { return rememberVisitedLink_; }
  void setRememberVisitedLink(bool value);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool value);
  // 0 to 15 the standard pointers, 99 the MouseIcon.
  std::int32_t MousePointer() const { return mousePointer_; }
  void setMousePointer(std::int32_t value);
  QCursor MouseIcon() const { return mouseIcon_; }
  void setMouseIcon(const QCursor& value);

  // The look the text shows now.
  Look shownLook() const { return shown_; }

  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

 signals:
  void LinkClick();
  void LinkChange();
  void Change();
  void Click();
  void DoubleClick();
  // Key codes are Windows key codes: Shift 16, Ctrl 17, Alt 18, letters and
  // digits their capital codes.
  void KeyDown(std::int16_t KeyCode, std::int16_t Shift);
  void KeyPress(std::int16_t KeyAscii);
  void KeyUp(std::int16_t KeyCode, std::int16_t Shift);
  // Button and Shift: 1 left/Shift, 2 right/Ctrl, 4 middle/Alt; X, Y pixels.
  void MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
  // Every 10 ms, with the last button and shift and the pointer's screen position.
  void MouseOver(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseOut(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void PropertyChanged(const QString& key);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void connectNotify(const QMetaMethod& signal) override;
  void disconnectNotify(const QMetaMethod& signal) override;

 private:
  struct LookStyle {
    OleColor fore;
    OleColor back;
    QFont font;
  };
  const LookStyle& look_(Look look) const { return looks_[static_cast<std::size_t>(look)]; }
  LookStyle& look_(Look look) { return looks_[static_cast<std::size_t>(look)]; }

  void applyLook(Look look);
  Look restingLook() const;  // active, or visited when remembered
  bool openLink();
  bool IsVisitedLink(const QString& link) const;
  void relayout();
  void applyFrame();
  void pointerTick();
  void emitPointer(bool over);

  platform::RegistryStore& userStore_;
  platform::DocumentOpener& opener_;
  QLabel* lblLink_;
  QTimer tmrCursor_;
  std::array<LookStyle, 4> looks_;
  Look shown_ = Look::Active;
  QString displayedText_;
  QString link_;
  bool autoSize_ = true;
  std::int32_t alignment_ = 0;
  std::int32_t appearance_ = 1;
  std::int32_t backStyle_ = 1;
  std::int32_t borderStyle_ = 0;
  bool rememberVisitedLink_ = true;
  bool enabled_ = true;
  std::int32_t mousePointer_ = 99;
  QCursor mouseIcon_;
  bool pressed_ = false;
  std::int16_t lastButton_ = 0;
  std::int16_t lastShift_ = 0;
};

}  // namespace qm::controls
