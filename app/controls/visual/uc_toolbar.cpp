/*
 * Builds a horizontal toolbar of tool buttons and separators whose ids are 1-based positions in
 * entries_. Initialize must run first and only once: it creates the layout, and nearly every other
 * method does nothing or returns a fallback until then. Images are added to a shared list, from
 * bitmap strips or icons, and buttons refer to them by index. Mouse moves over the toolbar and,
 * through an event filter, over its buttons decide the hot button, and setHot turns changes of it
 * into enter and leave signals. Clicks raise ButtonClick, while whole drop-down buttons raise
 * ButtonDropDown on press with a point below the button.
 */
#include "app/controls/visual/uc_toolbar.h"

#include <QFrame>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

namespace qm::controls {
namespace {

constexpr std::int32_t kAutoSizeBit = 16;
constexpr int kTipLength = 80;
constexpr int kDividerHeight = 2;
constexpr int kSeparatorWidth = 8;

// A tool button that draws the drop-down arrow of a whole-button drop-down.
class ToolbarButton : public QToolButton {
 public:
  // dropDown_ marks a whole-button drop-down, which gets a drawn arrow and extra width.
  ToolbarButton(bool dropDown, QWidget* parent) : QToolButton(parent), dropDown_(dropDown) {}

  QSize sizeHint() const override {
    QSize size = QToolButton::sizeHint();
    // Room for the arrow drawn in paintEvent.
    if (dropDown_) size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this);
    return size;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // HasMenu makes the style draw the drop-down arrow, although the button has no menu.
    if (dropDown_) option.features |= QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
  }

 private:
  bool dropDown_;
};

// Takes the lowest byte as red, the next as green and the third as blue; 0x0000FF gives pure red.
QRgb maskRgb(std::int32_t oleColour) {
  const auto value = static_cast<std::uint32_t>(oleColour);
  return qRgb(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF), static_cast<int>(value >> 16 & 0xFF));
}

}  // namespace

ucToolbar::ucToolbar(QWidget* parent) : QWidget(parent) {}

// Returns false on a second call and changes nothing. The stretch added last keeps buttons packed
// to the left, since AddButton inserts before it, and the top margin leaves room for the divider
// painted in paintEvent.
bool ucToolbar::Initialize(std::int32_t ImageSize, bool FlatStyle, bool ListStyle, bool Divider) {
  if (initialised_) return false;
  initialised_ = true;
  imageSize_ = ImageSize;
  flat_ = FlatStyle;
  list_ = ListStyle;
  divider_ = Divider;
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(0, Divider ? kDividerHeight : 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addStretch(1);
  setMouseTracking(true);
  return true;
}

// Cuts the strip into square images of the set size from left to right and returns the index of
// the first, 0 before Initialize and -1 when the strip is narrower than one image. A 100-pixel
// strip at size 16 gives six images, and the last 4 pixels are ignored.
std::int32_t ucToolbar::AddBitmap(const QImage& strip, std::int32_t MaskColor) {
  if (!initialised_) return 0;
  if (imageSize_ <= 0 || strip.width() < imageSize_) return -1;
  QImage pictures = strip.convertToFormat(QImage::Format_ARGB32);
  if (MaskColor != -1) {
    const QRgb mask = maskRgb(MaskColor);
    for (int y = 0; y < pictures.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(pictures.scanLine(y));
      for (int x = 0; x < pictures.width(); ++x) {
        // Pixels whose RGB equals the mask become fully transparent; MaskColor -1 keeps every
        // pixel.
        if ((row[x] & 0xFFFFFF) == (mask & 0xFFFFFF)) row[x] = 0;
      }
    }
  }
  const auto first = static_cast<std::int32_t>(images_.size());
  for (int x = 0; x + imageSize_ <= pictures.width(); x += imageSize_) {
    images_.push_back(QPixmap::fromImage(pictures.copy(x, 0, imageSize_, imageSize_)));
  }
  return first;
}

std::int32_t ucToolbar::AddIcon(const QIcon& icon) {
  if (!initialised_) return 0;
  if (icon.isNull()) return -1;
  images_.push_back(icon.pixmap(imageSize_, imageSize_));
  return static_cast<std::int32_t>(images_.size()) - 1;
}

void ucToolbar::AddButton(const QString& Caption, std::int32_t Image, const QString& TipText, std::int32_t Style,
                          bool AutoSize, std::int32_t ItemData) {
  if (!initialised_) return;
  // The style plus the auto-size bit must fit a byte: style 2 with AutoSize gives 18, while 250
  // with AutoSize gives 266 and throws. Separators never get the bit.
  const std::int64_t byteStyle = static_cast<std::int64_t>(Style) + (AutoSize && Style != kStyleSeparator ? kAutoSizeBit : 0);
  if (byteStyle < 0 || byteStyle > 255) throw std::overflow_error("ucToolbar: button style does not fit a byte");
  // The new entry's id is its 1-based position, the one entry() and the signals use.
  const auto id = static_cast<std::int32_t>(entries_.size()) + 1;
  Entry added;
  added.image = Image;
  added.tip = TipText.left(kTipLength);
  added.autoSize = AutoSize;
  if (Style == kStyleSeparator) {
    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    line->setFixedWidth(kSeparatorWidth);
    added.widget = line;
  } else {
    auto* button = new ToolbarButton(Style == kStyleWholeDropDown, this);
    button->setAutoRaise(flat_);
    button->setIconSize(QSize(imageSize_, imageSize_));
    button->setToolButtonStyle(list_ ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
    button->setMouseTracking(true);
    button->installEventFilter(this);
    button->setProperty("ItemData", ItemData);
    if (Style == kStyleWholeDropDown) {
      // A whole drop-down acts on press, not on click, so it raises ButtonDropDown instead of
      // ButtonClick.
      connect(button, &QToolButton::pressed, this, [this, id] { dropDown(id); });
    } else {
      connect(button, &QToolButton::clicked, this, [this, id] { emit ButtonClick(id); });
    }
    added.widget = button;
    added.button = button;
  }
  added.widget->setMouseTracking(true);
  // Inserted before the trailing stretch that Initialize added.
  layout_->insertWidget(layout_->count() - 1, added.widget);
  entries_.push_back(added);
  // The entry must be stored first, since these setters look it up by id.
  setButtonCaption(id, Caption);
  setButtonImage(id, Image);
  setButtonTipText(id, TipText);
}

std::int32_t ucToolbar::ToolbarHeight() const {
  const std::int32_t divider = divider_ ? kDividerHeight : 0;
  if (entries_.size() < 2) return initialised_ ? divider : 0;
  return entries_[1].widget->sizeHint().height() + divider;
}

std::int32_t ucToolbar::ButtonCount() const { return static_cast<std::int32_t>(entries_.size()); }

// Maps id to index id - 1; 0, a negative id or one past the count gives nullptr.
const ucToolbar::Entry* ucToolbar::entry(std::int32_t id) const {
  if (id < 1 || id > static_cast<std::int32_t>(entries_.size())) return nullptr;
  return &entries_[static_cast<std::size_t>(id - 1)];
}

QToolButton* ucToolbar::button(std::int32_t id) const {
  const Entry* found = entry(id);
  return found ? found->button : nullptr;
}

QString ucToolbar::ButtonCaption(std::int32_t Button) const {
  const QToolButton* found = button(Button);
  return found ? found->text() : QString();
}

void ucToolbar::setButtonCaption(std::int32_t Button, const QString& value) {
  QToolButton* found = button(Button);
  if (!found) return;
  found->setText(value);
  fitFixedWidths();
  // A button without a picture or caption shows what it has.
  if (list_) {
    // In list mode an empty caption shows only the icon, a missing icon only the text, and
    // otherwise text beside the icon.
    found->setToolButtonStyle(value.isEmpty()               ? Qt::ToolButtonIconOnly
                              : found->icon().isNull()      ? Qt::ToolButtonTextOnly
                                                            : Qt::ToolButtonTextBesideIcon);
  }
}

// Buttons that do not size themselves share the width of the widest button.
void ucToolbar::fitFixedWidths() {
  int widest = 0;
  for (const Entry& each : entries_) {
    // The qualified call measures without the drop-down arrow's extra width that ToolbarButton
    // adds.
    if (each.button) widest = std::max(widest, each.button->QToolButton::sizeHint().width());
  }
  for (const Entry& each : entries_) {
    if (each.button && !each.autoSize) each.button->setMinimumWidth(widest);
  }
}

std::int32_t ucToolbar::ButtonImage(std::int32_t Button) const {
  const Entry* found = entry(Button);
  return found ? found->image : 0;
}

void ucToolbar::setButtonImage(std::int32_t Button, std::int32_t value) {
  const Entry* found = entry(Button);
  if (!found) return;
  entries_[static_cast<std::size_t>(Button - 1)].image = value;
  if (!found->button) return;
  const bool known = value >= 0 && value < static_cast<std::int32_t>(images_.size());
  found->button->setIcon(known ? QIcon(images_[static_cast<std::size_t>(value)]) : QIcon());
  // Rerun so the list-mode style reflects whether the button now has an icon.
  setButtonCaption(Button, found->button->text());
}

QString ucToolbar::ButtonTipText(std::int32_t Button) const {
  const Entry* found = entry(Button);
  return found ? found->tip : QString();
}

void ucToolbar::setButtonTipText(std::int32_t Button, const QString& value) {
  const Entry* found = entry(Button);
  if (!found) return;
  Entry& stored = entries_[static_cast<std::size_t>(Button - 1)];
  stored.tip = value.left(kTipLength);
  stored.widget->setToolTip(stored.tip);  // an empty tip shows none
}

bool ucToolbar::ButtonEnabled(std::int32_t Button) const {
  if (!initialised_) return false;
  const Entry* found = entry(Button);
  return found ? found->widget->isEnabled() : true;
}

void ucToolbar::setButtonEnabled(std::int32_t Button, bool bState) {
  if (const Entry* found = entry(Button)) {
    found->widget->setEnabled(bState);
    // Disabling the hot button clears it, which raises ButtonLeave and then ToolbarLeave.
    if (!bState && hot_ == Button) setHot(0);
  }
}

bool ucToolbar::ButtonChecked(std::int32_t Button) const {
  if (!initialised_) return false;
  const Entry* found = entry(Button);
  if (!found) return true;
  return found->button && found->button->isChecked();
}

void ucToolbar::setButtonChecked(std::int32_t Button, bool bState) {
  if (QToolButton* found = button(Button)) {
    found->setCheckable(true);
    found->setChecked(bState);
  }
}

bool ucToolbar::ButtonPressed(std::int32_t Button) const {
  if (!initialised_) return false;
  const Entry* found = entry(Button);
  if (!found) return true;
  return found->button && found->button->isDown();
}

void ucToolbar::setButtonPressed(std::int32_t Button, bool bState) {
  if (QToolButton* found = button(Button)) found->setDown(bState);
}

bool ucToolbar::ButtonVisible(std::int32_t Button) const {
  const Entry* found = entry(Button);
  return found && !found->widget->isHidden();
}

void ucToolbar::setButtonVisible(std::int32_t Button, bool bState) {
  if (const Entry* found = entry(Button)) found->widget->setHidden(!bState);
}

void ucToolbar::setFont(const QFont& value) {
  // Ignored before Initialize.
  if (initialised_) QWidget::setFont(value);
}

// Returns the id of the first enabled, visible button whose geometry holds the point, or 0;
// separators are never hot.
std::int32_t ucToolbar::hotAt(const QPoint& position) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& candidate = entries_[i];
    if (candidate.button && candidate.button->isEnabled() && !candidate.button->isHidden() &&
        candidate.button->geometry().contains(position)) {
      return static_cast<std::int32_t>(i) + 1;
    }
  }
  return 0;
}

// Leaving a button or entering the toolbar comes first, then entering a button or leaving the
// toolbar. From 0 to 3 gives ToolbarEnter, ButtonEnter(3); from 3 to 5 gives ButtonLeave(3),
// ButtonEnter(5); from 5 to 0 gives ButtonLeave(5), ToolbarLeave.
void ucToolbar::setHot(std::int32_t id) {
  if (id == hot_) return;
  const std::int32_t old = hot_;
  hot_ = id;
  if (old != 0) {
    emit ButtonLeave(old);
  } else {
    emit ToolbarEnter();  // the hot button is always an enabled one
  }
  if (id != 0) {
    emit ButtonEnter(id);
  } else {
    emit ToolbarLeave();
  }
}

// The id comes from AddButton's connection, so the entry exists. The point is the button's
// bottom-left corner, in the parent's coordinates when there is a parent.
void ucToolbar::dropDown(std::int32_t id) {
  const QWidget* pressed = entry(id)->widget;
  const QPoint corner(pressed->x(), pressed->y() + pressed->height());
  const QPoint point = parentWidget() ? mapTo(parentWidget(), corner) : corner;
  emit ButtonDropDown(id, point.x(), point.y());
}

// Button events arrive in button coordinates, so they are mapped into the toolbar's before hotAt
// compares them with button geometries. The event is still passed on to the button.
bool ucToolbar::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget && event->type() == QEvent::MouseMove) {
    setHot(hotAt(widget->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint())));
  } else if (widget && event->type() == QEvent::Enter) {
    setHot(hotAt(widget->mapTo(this, static_cast<QEnterEvent*>(event)->position().toPoint())));
  }
  return QWidget::eventFilter(watched, event);
}

void ucToolbar::mouseMoveEvent(QMouseEvent* event) {
  setHot(hotAt(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void ucToolbar::leaveEvent(QEvent* event) {
  setHot(0);
  QWidget::leaveEvent(event);
}

// Two lines at rows 0 and 1, dark above light, filling the top margin Initialize reserved.
void ucToolbar::paintEvent(QPaintEvent*) {
  if (!divider_) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, 0, width(), 0);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, 1, width(), 1);
}

}  // namespace qm::controls
