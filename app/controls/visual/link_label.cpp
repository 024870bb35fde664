/*
 * Shows one line of link text in a child QLabel and restyles it with one of four looks, each a
 * foreground colour, back colour and font kept in looks_. Mouse and keyboard events reach the
 * LinkLabel itself, which reports them as signals and switches looks: Click on a left press, then
 * Visited, Hover or Active on release, and Hover or the resting look on enter and leave while no
 * button is held. openLink hands the link to the document opener and records it in the user store,
 * where IsVisitedLink later finds it. The properties are read from and written to a PropertyBag
 * under the same keys and defaults. A timer reports the pointer only while MouseOver or MouseOut
 * has a listener.
 */
#include "app/controls/visual/link_label.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QUrl>

#include "app/controls/common/user_settings.h"
#include "app/controls/visual/cls_cursor.h"
#include "app/controls/visual/property_font.h"

namespace qm::controls {
namespace {

constexpr int kPointerInterval = 10;  // ms
constexpr int kHandCursor = 12;
// The application and section under which every link label records visited links, so a link opened
// from one label counts as visited in all of them.
constexpr char kStoreApplication[] = "LinkLabel";
constexpr char kStoreSection[] = "VisitedLink";
constexpr OleColor kButtonFace = OleColor::systemColor(15);

struct LookKeys {
  const char* color;
  const char* back;
  const char* fontStyle;
  const char* font;
  OleColor defaultColor;
};
// keysOf indexes this table by the Look value, so its rows must stay in the enum's order: Active,
// Hover, Click, Visited.
constexpr std::array<LookKeys, 4> kLookKeys{{
    {"laColor", "alBColor", "ActiveLinkFontStyle", "ActiveLinkFont", OleColor(0xFF0000)},
    {"lhColor", "hlBColor", "HoverLinkFontStyle", "HoverLinkFont", OleColor(255)},
    {"lcColor", "clBColor", "ClickLinkFontStyle", "ClickLinkFont", OleColor(0)},
    {"lvColor", "vlBColor", "VisitedLinkFontStyle", "VisitedLinkFont", OleColor(0xFF00FF)},
}};
// The order in which the constructor, ReadProperties and WriteProperties walk the looks.
constexpr std::array<LinkLabel::Look, 4> kLooks{LinkLabel::Look::Active, LinkLabel::Look::Hover,
                                                LinkLabel::Look::Click, LinkLabel::Look::Visited};

const LookKeys& keysOf(LinkLabel::Look look) { return kLookKeys[static_cast<std::size_t>(look)]; }

// The font a new label starts with for itself, its text and every look, underlined like a link.
QFont designFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(8.25);
  font.setUnderline(true);
  return font;
}

// The single button of a press or release as a code: 1 left, 2 right, 4 middle, 0 for any other
// button.
std::int16_t buttonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

// All buttons held during a move, summed; left and middle together give 1 | 4 = 5.
std::int16_t buttonsCode(Qt::MouseButtons buttons) {
  return static_cast<std::int16_t>((buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
                                   (buttons & Qt::MiddleButton ? 4 : 0));
}

// Shift 1, Ctrl 2 and Alt 4, summed; Shift with Alt gives 5.
std::int16_t shiftCode(Qt::KeyboardModifiers modifiers) {
  return static_cast<std::int16_t>((modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
                                   (modifiers & Qt::AltModifier ? 4 : 0));
}

// The Windows key code of a key: Shift, Ctrl, Alt, letters and digits; 0 for others.
std::int16_t windowsKeyCode(int key) {
  if (key == Qt::Key_Shift) return 16;
  if (key == Qt::Key_Control) return 17;
  if (key == Qt::Key_Alt) return 18;
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return static_cast<std::int16_t>(key);  // Qt's codes of these are their capital codes
  }
  return 0;
}

// Maps MousePointer 0 to 15 onto Qt shapes by index; any other value, 99 included, gives the
// arrow, so setMousePointer handles 99 before calling here.
Qt::CursorShape pointerShape(std::int32_t pointer) {
  static constexpr std::array<Qt::CursorShape, 16> kShapes{
      Qt::ArrowCursor,     Qt::ArrowCursor,     Qt::CrossCursor,   Qt::IBeamCursor,
      Qt::ArrowCursor,     Qt::SizeAllCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor,
      Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::UpArrowCursor, Qt::WaitCursor,
      Qt::ForbiddenCursor, Qt::BusyCursor,      Qt::WhatsThisCursor, Qt::SizeAllCursor};
  return pointer >= 0 && pointer < 16 ? kShapes[static_cast<std::size_t>(pointer)] : Qt::ArrowCursor;
}

// The link must parse in strict mode and use http, https or mailto; the scheme is lowercased
// first, so "HTTPS" passes while file or any other scheme is refused.
bool openableLink(const QString& link) {
  const QUrl url(link, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

}  // namespace

LinkLabel::LinkLabel(const ControlsEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      userStore_(environment.userStore),
      opener_(environment.documentOpener),
      lblLink_(new QLabel(this)),
      mouseIcon_(clsCursor().ShowCursor(kHandCursor)) {
  // The text is transparent to the mouse, so presses, moves, enter and leave land on this widget
  // and its handlers below.
  QWidget::setFont(designFont());
  lblLink_->setAttribute(Qt::WA_TransparentForMouseEvents);  // the control handles the text's events
  lblLink_->setFont(designFont());
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setCursor(mouseIcon_);
  tmrCursor_.setInterval(kPointerInterval);
  connect(&tmrCursor_, &QTimer::timeout, this, &LinkLabel::pointerTick);
  // Every look must be filled before applyLook below reads the Active one.
  for (const Look look : kLooks) {
    look_(look) = {keysOf(look).defaultColor, kButtonFace, designFont()};
  }
  displayedText_ = QStringLiteral("LinkLabel");
  lblLink_->setText(displayedText_);
  applyLook(Look::Active);
  relayout();
}

// Compares with the label's current text, so setting the same text raises neither Change nor
// PropertyChanged.
void LinkLabel::setDisplayedText(const QString& value) {
  if (value == lblLink_->text()) return;
  displayedText_ = value;
  lblLink_->setText(value);
  emit Change();
  emit PropertyChanged(QStringLiteral("DisplayedText"));
  relayout();
}

void LinkLabel::setLink(const QString& value) {
  if (value == link_) return;
  link_ = value;
  emit LinkChange();
  emit PropertyChanged(QStringLiteral("LinkText"));
}

// False, or an empty link, does nothing. Otherwise the resting look is shown whether or not the
// open succeeded, since restingLook reads the store after the attempt.
void LinkLabel::setActivateLink(bool value) {
  if (!value || link_.isEmpty()) return;
  openLink();
  applyLook(restingLook());
  relayout();
}

void LinkLabel::setAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  emit PropertyChanged(QStringLiteral("AutoSize"));
  relayout();
}

void LinkLabel::setAlignment(std::int32_t value) {
  if (value == alignment_) return;
  alignment_ = value;
  // 1 right, 2 centre, any other value left; the stored value is kept as given, so 7 is stored yet
  // shown left-aligned. Text is always centred vertically.
  const Qt::Alignment horizontal = value == 1 ? Qt::AlignRight : value == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  lblLink_->setAlignment(horizontal | Qt::AlignVCenter);
  relayout();
  emit PropertyChanged(QStringLiteral("Alignment"));
}

void LinkLabel::setAppearance(std::int32_t value) {
  if (value == appearance_) return;
  appearance_ = value;
  applyFrame();
  emit PropertyChanged(QStringLiteral("Appearance"));
  relayout();
}

void LinkLabel::setBackStyle(std::int32_t value) {
  if (value == backStyle_) return;
  backStyle_ = value;
  // Opaque fills the label with the Window colour that applyLook puts in its palette.
  lblLink_->setAutoFillBackground(value == 1);
  emit PropertyChanged(QStringLiteral("BackStyle"));
  relayout();
}

void LinkLabel::setBorderStyle(std::int32_t value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  applyFrame();
  emit PropertyChanged(QStringLiteral("BorderStyle"));
  relayout();
}

// Only a change to the Active look while it is shown repaints at once; the other looks take the
// new colour the next time applyLook shows them. The key follows the look, e.g. Hover gives
// "lhColor".
void LinkLabel::setLinkColor(Look look, OleColor value) {
  if (value == look_(look).fore) return;
  look_(look).fore = value;
  if (look == Look::Active && shown_ == Look::Active) applyLook(Look::Active);
  emit PropertyChanged(QString::fromLatin1(keysOf(look).color));
}

void LinkLabel::setLinkBackColor(Look look, OleColor value) {
  if (value == look_(look).back) return;
  look_(look).back = value;
  if (look == Look::Active && shown_ == Look::Active) applyLook(Look::Active);
  emit PropertyChanged(QString::fromLatin1(keysOf(look).back));
}

// There is no equality check, so every call emits PropertyChanged and relays out; a new font can
// change the text's size.
void LinkLabel::setLinkFont(Look look, const QFont& value) {
  look_(look).font = value;
  emit PropertyChanged(QString::fromLatin1(keysOf(look).font));
  if (shown_ == look) applyLook(look);
  relayout();
}

// Sums the flags: a bold, underlined font gives 2 + 8 = 10.
std::int16_t LinkLabel::LinkFontStyle(Look look) const {
  const QFont& font = look_(look).font;
  return static_cast<std::int16_t>((font.strikeOut() ? 1 : 0) | (font.bold() ? 2 : 0) | (font.italic() ? 4 : 0) |
                                   (font.underline() ? 8 : 0));
}

// The bits are read independently: 10 turns bold and underline on and italic and strikethrough
// off.
void LinkLabel::setLinkFontStyle(Look look, std::int16_t value) {
  QFont& font = look_(look).font;
  font.setBold(value & 2);
  font.setItalic(value & 4);
  font.setUnderline(value & 8);
  font.setStrikeOut(value & 1);
  emit PropertyChanged(QString::fromLatin1(keysOf(look).fontStyle));
  if (shown_ == look) applyLook(look);
  relayout();
}

void LinkLabel::setRememberVisitedLink(bool value) {
  if (value == rememberVisitedLink_) return;
  rememberVisitedLink_ = value;
  emit PropertyChanged(QStringLiteral("rvLink"));
}

// Keeps its own flag beside the widget's, and it is this flag that WriteProperties saves under
// "lEnable".
void LinkLabel::setEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  QWidget::setEnabled(value);
  emit PropertyChanged(QStringLiteral("lEnable"));
}

void LinkLabel::setMousePointer(std::int32_t value) {
  if (value == mousePointer_) return;
  mousePointer_ = value;
  // 99 uses the MouseIcon cursor; any other value goes through pointerShape.
  setCursor(value == 99 ? mouseIcon_ : QCursor(pointerShape(value)));
  emit PropertyChanged(QStringLiteral("mPointer"));
}

// Sets the pointer to 99 directly, without setMousePointer, so only "mIcon" is reported as
// changed.
void LinkLabel::setMouseIcon(const QCursor& value) {
  mouseIcon_ = value;
  mousePointer_ = 99;
  setCursor(mouseIcon_);
  emit PropertyChanged(QStringLiteral("mIcon"));
}

// Each setter returns early when the value equals the current one, so keys that match the label's
// state emit no signals. Looks are set before the text and link, and the resting look is applied
// at the end.
void LinkLabel::ReadProperties(const PropertyBag& bag) {
  setRememberVisitedLink(bag.ReadProperty("rvLink", true));
  for (const Look look : kLooks) setLinkColor(look, bag.ReadProperty(keysOf(look).color, keysOf(look).defaultColor));
  for (const Look look : kLooks) setLinkBackColor(look, bag.ReadProperty(keysOf(look).back, kButtonFace));
  setEnabled(bag.ReadProperty("lEnable", true));
  setAlignment(bag.ReadProperty<std::int32_t>("Alignment", 0));
  setAppearance(bag.ReadProperty<std::int32_t>("Appearance", 1));
  setBackStyle(bag.ReadProperty<std::int32_t>("BackStyle", 1));
  setBorderStyle(bag.ReadProperty<std::int32_t>("BorderStyle", 0));
  setAutoSize(bag.ReadProperty("AutoSize", true));
  for (const Look look : kLooks) {
    // The style first, so that the font's own flags win.
    setLinkFontStyle(look, bag.ReadProperty<std::int16_t>(keysOf(look).fontStyle, 8));
    // The default is the font as it stands after the style just read, so a bag without this font
    // keeps that style.
    setLinkFont(look, toQFont(bag.ReadProperty(keysOf(look).font, fromQFont(look_(look).font))));
  }
  // "mIcon" is written with the current icon as its default, so it is never
  // kept: the label always has the icon it was made with.
  setMousePointer(bag.ReadProperty<std::int32_t>("mPointer", 99));
  setDisplayedText(QString::fromStdString(bag.ReadProperty<std::string>("DisplayedText", "LinkLabel")));
  setLink(QString::fromStdString(bag.ReadProperty<std::string>("LinkText", "")));
  // setLinkColor repaints only the Active look, and whether the link counts as visited depends on
  // LinkText and rvLink read above, so the shown look is settled here once all are known.
  applyLook(restingLook());
  relayout();
}

// Each key and default matches the one ReadProperties passes for the same property.
void LinkLabel::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty("rvLink", rememberVisitedLink_, true);
  for (const Look look : kLooks) bag.WriteProperty(keysOf(look).color, look_(look).fore, keysOf(look).defaultColor);
  for (const Look look : kLooks) bag.WriteProperty(keysOf(look).back, look_(look).back, kButtonFace);
  bag.WriteProperty("lEnable", enabled_, true);
  bag.WriteProperty<std::int32_t>("Alignment", alignment_, 0);
  bag.WriteProperty<std::int32_t>("Appearance", appearance_, 1);
  bag.WriteProperty<std::int32_t>("BackStyle", backStyle_, 1);
  bag.WriteProperty<std::int32_t>("BorderStyle", borderStyle_, 0);
  bag.WriteProperty("AutoSize", autoSize_, true);
  for (const Look look : kLooks) {
    bag.WriteProperty<std::int16_t>(keysOf(look).fontStyle, LinkFontStyle(look), 8);
    // Fonts are objects: always kept.
    bag.WriteProperty(keysOf(look).font, fromQFont(look_(look).font), PropertyFont{});
  }
  bag.WriteProperty<std::int32_t>("mPointer", mousePointer_, 99);
  bag.WriteProperty<std::string>("DisplayedText", displayedText_.toStdString(), "LinkLabel");
  bag.WriteProperty<std::string>("LinkText", link_.toStdString(), "");
}

// Colours are resolved against the label's current palette; when one cannot be turned into a
// colour, black is used for the text and white for the back. Opaque filling is reapplied with the
// new palette.
void LinkLabel::applyLook(Look look) {
  shown_ = look;
  const LookStyle& style = look_(look);
  QPalette palette = lblLink_->palette();
  palette.setColor(QPalette::WindowText, style.fore.toColor(palette).value_or(Qt::black));
  lblLink_->setFont(style.font);
  palette.setColor(QPalette::Window, style.back.toColor(palette).value_or(Qt::white));
  lblLink_->setPalette(palette);
  lblLink_->setAutoFillBackground(backStyle_ == 1);
}

LinkLabel::Look LinkLabel::restingLook() const {
  return rememberVisitedLink_ && IsVisitedLink(link_) ? Look::Visited : Look::Active;
}

// Only after a successful open is the link saved and LinkClick raised.
bool LinkLabel::openLink() {
  // Only web and mail links are handed to the desktop; a refused or failed
  // open is not remembered and raises no LinkClick.
  if (!openableLink(link_) || !opener_.open(link_.toStdString(), "")) return false;
  if (rememberVisitedLink_ && !link_.isEmpty()) {
    // The link is both the value name and the stored value, so IsVisitedLink finds a non-empty
    // entry for it.
    UserSettings(userStore_).SaveSetting(kStoreApplication, kStoreSection, link_.toStdString(), link_.toStdString());
  }
  emit LinkClick();
  return true;
}

// An empty link never counts as visited; any non-empty stored value for the link does.
bool LinkLabel::IsVisitedLink(const QString& link) const {
  if (link.isEmpty()) return false;
  return !UserSettings(userStore_).GetSetting(kStoreApplication, kStoreSection, link.toStdString(), "").empty();
}

// With AutoSize the label shrinks to its text and the control takes the label's size; without it
// the label is stretched over the whole control.
void LinkLabel::relayout() {
  lblLink_->move(0, 0);
  if (autoSize_) {
    lblLink_->adjustSize();
    resize(lblLink_->size());
  } else {
    lblLink_->resize(size());
  }
}

// BorderStyle 0 shows no frame whatever the appearance; otherwise Appearance 1 gives a sunken
// panel and any other value a plain box.
void LinkLabel::applyFrame() {
  if (borderStyle_ == 0) {
    lblLink_->setFrameStyle(QFrame::NoFrame);
  } else {
    lblLink_->setFrameStyle(appearance_ == 1 ? QFrame::Panel | QFrame::Sunken : QFrame::Box | QFrame::Plain);
  }
}

// Uses the global screen position from QCursor, unlike MouseDown, MouseUp and MouseMove, which
// give widget coordinates, and repeats the button and shift of the latest event.
void LinkLabel::emitPointer(bool over) {
  const QPoint position = QCursor::pos();
  const float x = static_cast<float>(position.x()), y = static_cast<float>(position.y());
  if (over) {
    emit MouseOver(lastButton_, lastShift_, x, y);
  } else {
    emit MouseOut(lastButton_, lastShift_, x, y);
  }
}

// Silent while a button is held; otherwise each tick reports either MouseOver or MouseOut.
void LinkLabel::pointerTick() {
  if (!pressed_) emitPointer(underMouse());
}

// Only the left button shows the Click look. pressed_ is set last and holds off enter, leave and
// the pointer timer until the release.
void LinkLabel::mousePressEvent(QMouseEvent* event) {
  const std::int16_t button = buttonCode(event->button());
  lastButton_ = button;
  if (button == 1) {
    applyLook(Look::Click);
    relayout();
  }
  lastShift_ = shiftCode(event->modifiers());
  emit MouseDown(button, lastShift_, static_cast<float>(event->position().x()), static_cast<float>(event->position().y()));
  pressed_ = true;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  const std::int16_t button = buttonCode(event->button());
  // Whether the release happened inside decides the look below and whether Click is raised.
  const bool inside = rect().contains(event->position().toPoint());
  lastButton_ = button;
  if (button == 1) {
    if (!link_.isEmpty()) openLink();
    // A remembered visited link takes the Visited look; otherwise the look follows where the
    // pointer was released, and MouseOver or MouseOut is sent at once instead of waiting for the
    // timer.
    if (rememberVisitedLink_ && IsVisitedLink(link_)) {
      applyLook(Look::Visited);
    } else {
      applyLook(inside ? Look::Hover : Look::Active);
      emitPointer(inside);
    }
    relayout();
  }
  lastShift_ = shiftCode(event->modifiers());
  emit MouseUp(button, lastShift_, static_cast<float>(event->position().x()), static_cast<float>(event->position().y()));
  pressed_ = false;
  // Raised after MouseUp, and only for a left release inside the control.
  if (button == 1 && inside) emit Click();
}

// Handled like a press, so the Click look and MouseDown come before DoubleClick.
void LinkLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
  emit DoubleClick();
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event) {
  lastShift_ = shiftCode(event->modifiers());
  // Reports every button held, e.g. left and right together as 3, where MouseDown reports just the
  // one pressed.
  emit MouseMove(buttonsCode(event->buttons()), lastShift_, static_cast<float>(event->position().x()),
                 static_cast<float>(event->position().y()));
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // The look is left alone while a button is held, so a drag keeps the Click look until release.
  if (!pressed_) applyLook(Look::Hover);
}

void LinkLabel::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (!pressed_) applyLook(restingLook());
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  const std::int16_t code = windowsKeyCode(event->key());
  // Shift, Ctrl and Alt (16, 17, 18) become 1, 2 and 4, the same bits shiftCode uses, and replace
  // the previous value.
  if (code >= 16 && code <= 18) lastShift_ = static_cast<std::int16_t>(1 << (code - 16));
  if (code != 0) emit KeyDown(code, shiftCode(event->modifiers()));
  // KeyPress carries the first UTF-16 unit of the typed text, and can fire for keys that raise no
  // KeyDown.
  if (!event->text().isEmpty()) emit KeyPress(static_cast<std::int16_t>(event->text().at(0).unicode()));
}

void LinkLabel::keyReleaseEvent(QKeyEvent* event) {
  const std::int16_t code = windowsKeyCode(event->key());
  if (code >= 16 && code <= 18) lastShift_ = static_cast<std::int16_t>(1 << (code - 16));
  if (code != 0) emit KeyUp(code, shiftCode(event->modifiers()));
}

void LinkLabel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

// The timer starts when MouseOver or MouseOut gains a connection; other signals leave it alone.
void LinkLabel::connectNotify(const QMetaMethod& signal) {
  // The pointer is watched only while someone listens for it.
  if (signal == QMetaMethod::fromSignal(&LinkLabel::MouseOver) ||
      signal == QMetaMethod::fromSignal(&LinkLabel::MouseOut)) {
    tmrCursor_.start();
  }
}

// The timer stops only once neither MouseOver nor MouseOut has any connection left.
void LinkLabel::disconnectNotify(const QMetaMethod&) {
  if (!isSignalConnected(QMetaMethod::fromSignal(&LinkLabel::MouseOver)) &&
      !isSignalConnected(QMetaMethod::fromSignal(&LinkLabel::MouseOut))) {
    tmrCursor_.stop();
  }
}

}  // namespace qm::controls
