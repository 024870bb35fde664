// A toolbar of buttons with pictures from its own image list, tool tips and
// a drop-down style whose press reports the point below the button. Button
// ids run 1, 2, ... in the order of adding, separators included.
#pragma once

#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <vector>

class QIcon;
class QToolButton;

namespace qm::controls {

class ucToolbar : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::int32_t kStyleButton = 0;
  static constexpr std::int32_t kStyleSeparator = 1;
  static constexpr std::int32_t kStyleWholeDropDown = 128;

  explicit ucToolbar(QWidget* parent = nullptr);

  // Flat: buttons raise under the pointer; list: captions beside the
  // pictures; divider: an etched line above the buttons. False when the
  // toolbar exists already.
  bool Initialize(std::int32_t ImageSize, bool FlatStyle = false, bool ListStyle = false, bool Divider = false);
  // Cuts the strip into ImageSize squares; MaskColor (0xBBGGRR) becomes
  // transparent, -1 keeps every pixel. The index of the first new picture,
  // -1 for a strip narrower than one picture, 0 without toolbar.
  std::int32_t AddBitmap(const QImage& strip, std::int32_t MaskColor = -1);
  std::int32_t AddIcon(const QIcon& icon);
  // Style 0 button, 1 separator, 128 whole-button drop-down; a style that
  // does not fit a byte with the auto-size bit throws std::overflow_error.
  void AddButton(const QString& Caption = {}, std::int32_t Image = -1, const QString& TipText = {},
                 std::int32_t Style = kStyleButton, bool AutoSize = true, std::int32_t ItemData = 0);
  // The height of the button row in pixels: 0 (2 with a divider) with fewer
  // than two buttons.
  std::int32_t ToolbarHeight() const;
  std::int32_t ButtonCount() const;

  QString ButtonCaption(std::int32_t Button) const;
  void setButtonCaption(std::int32_t Button, const QString& value);
  std::int32_t ButtonImage(std::int32_t Button) const;
  void setButtonImage(std::int32_t Button, std::int32_t value);
  QString ButtonTipText(std::int32_t Button) const;
  void setButtonTipText(std::int32_t Button, const QString& value);
  // An id the toolbar does not know reads enabled, checked and pressed, not
  // visible; writes to it do nothing.
  bool ButtonEnabled(std::int32_t Button) const;
  void setButtonEnabled(std::int32_t Button, bool bState);
  bool ButtonChecked(std::int32_t Button) const;
  void setButtonChecked(std::int32_t Button, bool bState);
  bool ButtonPressed(std::int32_t Button) const;
  void setButtonPressed(std::int32_t Button, bool bState);
  bool ButtonVisible(std::int32_t Button) const;
  void setButtonVisible(std::int32_t Button, bool bState);

  QFont Font() const { return font(); }
  // Applies the font to the toolbar; nothing before Initialize (the toolbar
  // follows its form's font until then).
  void setFont(const QFont& value);

 signals:
  void ButtonClick(std::int32_t Button);
  void ButtonLeave(std::int32_t Button);
  void ButtonEnter(std::int32_t Button);
  // X, Y: the button's lower-left corner in the toolbar's parent, pixels.
  void ButtonDropDown(std::int32_t Button, std::int32_t X, std::int32_t Y);
  void ToolbarLeave();
  void ToolbarEnter();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Entry {
    QWidget* widget = nullptr;       // the button, or the separator's line
    QToolButton* button = nullptr;   // none for a separator
    std::int32_t image = -1;
    QString tip;
    bool autoSize = true;
  };
  const Entry* entry(std::int32_t id) const;
  QToolButton* button(std::int32_t id) const;
  std::int32_t hotAt(const QPoint& position) const;
  void setHot(std::int32_t id);
  void dropDown(std::int32_t id);
  void fitFixedWidths();

  bool initialised_ = false;
  bool divider_ = false;
  bool list_ = false;
  bool flat_ = false;
  std::int32_t imageSize_ = 0;
  std::vector<QPixmap> images_;
  std::vector<Entry> entries_;
  QHBoxLayout* layout_ = nullptr;
  std::int32_t hot_ = 0;
};

}  // namespace qm::controls
