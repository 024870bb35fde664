/*
 * Shows one message in a frameless tool window that takes no focus, at the right edge of the
 * primary screen's work area, in a slot taken from the shared AlertSlots. DisplayMessage lays out
 * the text, chooses between fading and sliding, and starts a 10 ms timer. Each tick either fades
 * the window in, counts down and fades it out, or slides it up to its slot, counts down and slides
 * it off the bottom, then closes it. A click on the cross closes the window; a click elsewhere
 * starts the leaving phase unless that was switched off. The slot is given back on close and again
 * in the destructor, guarded so that it happens only once.
 */
#include "app/services/alert/frm_alert_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace qm::services {
namespace {

// The layout is designed in twips; Qt's device-independent pixels are 1/96 inch.
constexpr double kTwipsPerPixel = 15;
// Truncates: px(4080) is 272, px(2000) is 133 and px(240) is 16.
constexpr int px(double twips) { return static_cast<int>(twips / kTwipsPerPixel); }

constexpr int kWindowWidth = px(4080);
constexpr int kWindowHeight = px(2000);
constexpr QRect kCloseImage(px(3720), 0, px(240), px(240));
constexpr QRect kErrorIcon(px(60), px(60), px(345), px(345));
constexpr int kLabelLeft = 5;
constexpr int kLabelMargin = 10;      // the label is this much narrower than the window
constexpr int kAutoFitBottom = 15;    // below the label when the height is fitted
// Pixels per tick while sliding: 50 / 15 ≈ 3.33 for slot 1 and 100 / 15 ≈ 6.67 for the others.
constexpr double kSlotOneStep = 50 / kTwipsPerPixel;  // the lowest window arrives slower
constexpr double kHigherSlotStep = 100 / kTwipsPerPixel;
constexpr int kTickMs = 10;
// At 10 ms per tick, 100 ticks make one second, so DisplaySeconds 3 gives 300 ticks.
constexpr std::int64_t kTicksPerSecond = 100;
// Fading in from 100 to 0 in steps of 2 takes 50 ticks, about half a second.
constexpr double kFadeStep = 2;
constexpr double kFadeTransparent = 100;
constexpr double kCornerEllipse = 20;  // the corners of the rounded frame, as ellipse diameters
constexpr double kInnerCornerEllipse = 18;
constexpr double kRegionCornerEllipse = 19;

// Red is the lowest byte: 0x0000FF gives red and 0xFF0000 gives blue.
QColor fromBgr(std::uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

QPixmap closeImage() {
  QPixmap image(kCloseImage.size());
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(64, 64, 64), 2, Qt::SolidLine, Qt::RoundCap));
  const QRectF cross = QRectF(image.rect()).adjusted(4, 4, -4, -4);
  painter.drawLine(cross.topLeft(), cross.bottomRight());
  painter.drawLine(cross.topRight(), cross.bottomLeft());
  return image;
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
  QPainterPath path(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  return path;
}

}  // namespace

frmAlertWindow::frmAlertWindow(AlertSlots& slotStack) : slotStack_(slotStack) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  QFont font(QStringLiteral("Comic Sans MS"));
  font.setStyleHint(QFont::SansSerif);  // where it is not installed
  font.setPointSizeF(8.25);
  setFont(font);

  lblMessage_ = new QLabel(this);
  lblMessage_->setObjectName(QStringLiteral("lblMessage"));
  lblMessage_->setTextFormat(Qt::PlainText);  // "&" and "<" shown as typed
  lblMessage_->setWordWrap(true);
  lblMessage_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QPalette text = lblMessage_->palette();
  text.setColor(QPalette::WindowText, Qt::black);
  lblMessage_->setPalette(text);

  img_error_ = new QLabel(this);
  img_error_->setObjectName(QStringLiteral("img_error"));
  img_error_->setGeometry(kErrorIcon);
  img_error_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(kErrorIcon.size()));
  img_error_->hide();

  Image1_ = new QLabel(this);
  Image1_->setObjectName(QStringLiteral("Image1"));
  Image1_->setGeometry(kCloseImage);
  Image1_->setPixmap(closeImage());

  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen, falls back to an 800 x 600 work area.
  const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  workAreaBottom_ = workArea.y() + workArea.height();
  screenHeight_ = screen ? screen->geometry().height() : workAreaBottom_;
  top_ = workAreaBottom_;
  // The window starts with its top at the work area's bottom, just out of view, so a sliding
  // window rises into sight.
  setGeometry(workArea.x() + workArea.width() - kWindowWidth, workAreaBottom_, kWindowWidth, kWindowHeight);
  // The slot is taken at construction, so even a window that is never shown holds one until it
  // closes or is destroyed.
  slot_ = slotStack_.take();

  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

frmAlertWindow::~frmAlertWindow() { releaseSlot(); }

void frmAlertWindow::DisplayMessage(const std::string& sMessage, std::int32_t DisplaySeconds, bool bFade,
                                    bool bAutoFit, bool bSquare, std::uint32_t iBackColor, bool bErrorIcon) {
  img_error_->setVisible(bErrorIcon);
  QString message = QString::fromStdString(sMessage);
  // Positive seconds start a countdown. Zero or negative holds the window: hold_ stops the
  // countdown at 1 and the cross is hidden. Negative also ignores clicks, so only setCloseActivate
  // or close ends the window.
  if (DisplaySeconds > 0) {
    ticksLeft_ = DisplaySeconds * kTicksPerSecond;
  } else {
    hold_ = true;
    ticksLeft_ = 1;
    Image1_->hide();
    noClickClose_ = DisplaySeconds < 0;
  }
  // Every message starts with an empty line, except one with negative seconds.
  if (DisplaySeconds >= 0) message.prepend(QStringLiteral("\r\n"));
  message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

  // ticksLeft_ is 1 only for held messages, since positive seconds give at least 100 ticks. Held
  // text therefore sits at 5 px, other text at 10 px.
  const int labelTop = ticksLeft_ == 1 ? 5 : 10;
  const int labelWidth = width() - kLabelMargin;
  lblMessage_->setText(message);
  lblMessage_->setGeometry(kLabelLeft, labelTop, labelWidth, lblMessage_->heightForWidth(labelWidth));
  // Only the lowest slot fits its height, to the label's top plus its height plus 15.
  if (bAutoFit && slot_ == 1) resize(width(), labelTop + lblMessage_->height() + kAutoFitBottom);

  fade_ = bFade;
  if (fade_) {
    step_ = kFadeTransparent;
    // A fading window skips the slide. It is placed at its slot at once, no higher than the screen
    // top at 0, and starts fully transparent.
    moveTop(std::max(targetTop(), 0));
    applyFadeLevel(kFadeTransparent);
    setStayOnTop(true);
  } else {
    step_ = slot_ == 1 ? kSlotOneStep : kHigherSlotStep;
  }

  backColor_ = iBackColor;
  square_ = bSquare;
  // The rounded mask follows the current size, so it must come after the resize above.
  if (!square_) {
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), kRegionCornerEllipse / 2, kRegionCornerEllipse / 2);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
  }
  show();
  timer_.start();
}

void frmAlertWindow::setCloseActivate(bool vNewValue) {
  if (vNewValue) ticksLeft_ = 0;
}

void frmAlertWindow::Timer1_Timer() {
  if (fade_) {
    fadeTick();
  } else {
    slideTick();
  }
}

void frmAlertWindow::fadeTick() {
  if (ticksLeft_ > 0) {
    if (step_ > 0) {
      step_ -= kFadeStep;
      applyFadeLevel(step_);
    } else if (!hold_) {
      --ticksLeft_;
    }
  } else if (step_ <= kFadeTransparent) {
    step_ += kFadeStep;
    applyFadeLevel(step_);
  } else {
    close();
  }
}

void frmAlertWindow::slideTick() {
  const int target = targetTop();
  if (ticksLeft_ > 0) {
    // The climb also stops at y 0, so a target above the screen top is never reached. The snap
    // below then places the window at 0.
    if (top_ > 0 && top_ > target) {
      moveTop(top_ - step_);
      return;
    }
    if (!arrived_) {
      arrived_ = true;
      moveTop(std::max(target, 0));
      setStayOnTop(true);
    }
    if (!hold_) --ticksLeft_;
    return;
  }
  // Closes once the window's top has passed the full screen height.
  if (top_ > screenHeight_) {
    close();
    return;
  }
  if (!leaving_) {
    leaving_ = true;
    setStayOnTop(false);
  }
  moveTop(top_ + step_);
}

void frmAlertWindow::applyFadeLevel(double level) {
  // Level 0 maps to opacity 255, fully opaque, and level 100 maps to 0, invisible. Level 50 gives
  // lround(127.5), which is 128.
  const long opacity = std::lround((kFadeTransparent - level) / kFadeTransparent * 255);
  if (opacity >= 0 && opacity <= 255) setWindowOpacity(static_cast<double>(opacity) / 255);
}

void frmAlertWindow::setStayOnTop(bool on) {
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides a shown window
  // Shows the window again after the flag change, but only if it was visible before.
  if (shown) show();
}

void frmAlertWindow::moveTop(double top) {
  top_ = top;
  move(x(), static_cast<int>(std::lround(top_)));
}

// Slot n sits n of its own heights above the work area's bottom. With height 133, slot 2 is 266 px
// above it.
int frmAlertWindow::targetTop() const { return workAreaBottom_ - height() * slot_; }

void frmAlertWindow::releaseSlot() {
  // slot_ 0 marks the slot as given back, so closeEvent and the destructor never release twice.
  // take() never returns 0.
  if (slot_ == 0) return;
  slotStack_.release(slot_);
  slot_ = 0;
}

void frmAlertWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor back = fromBgr(backColor_);
  const double w = width();
  const double h = height();
  // White at three corners, the colour at the bottom right, over the two
  // triangles either side of the diagonal from the top left.
  QLinearGradient downwards(0, 0, 0, h);
  downwards.setColorAt(0, Qt::white);
  downwards.setColorAt(1, back);
  QLinearGradient across(0, 0, w, 0);
  across.setColorAt(0, Qt::white);
  across.setColorAt(1, back);
  // The two triangles meet on the diagonal from the top left. Each is shaded along its own axis,
  // so only the bottom right corner reaches the full colour.
  painter.fillPath(triangle({0, 0}, {w, 0}, {w, h}), downwards);
  painter.fillPath(triangle({0, 0}, {w, h}, {0, h}), across);

  const QColor buttonFace = palette().color(QPalette::Button);
  painter.setBrush(Qt::NoBrush);
  // Two 1-px frames, first in the button colour and then in the back colour. In the rounded case
  // they are antialiased to follow the mask's corners.
  if (square_) {
    painter.setPen(buttonFace);
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    painter.setPen(back);
    painter.drawRect(QRect(1, 1, width() - 3, height() - 3));
  } else {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(buttonFace);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), kCornerEllipse / 2, kCornerEllipse / 2);
    painter.setPen(back);
    painter.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), kInnerCornerEllipse / 2, kInnerCornerEllipse / 2);
  }
}

void frmAlertWindow::mousePressEvent(QMouseEvent* event) {
  // Presses on the message and the close image reach here: labels pass them on.
  if (Image1_->isVisible() && Image1_->geometry().contains(event->position().toPoint())) {
    close();
  } else if (!noClickClose_) {
    // Ends the display countdown, so the next tick starts fading out or sliding away.
    ticksLeft_ = 0;
  }
  event->accept();
}

void frmAlertWindow::closeEvent(QCloseEvent* event) {
  timer_.stop();
  // Frees the slot as the window closes, before WA_DeleteOnClose deletes it, so a new window can
  // take the slot at once.
  releaseSlot();
  event->accept();
}

}  // namespace qm::services
