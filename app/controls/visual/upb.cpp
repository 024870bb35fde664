/*
 * A busy bar drawn into an off-screen image. redraw clears the image to the window colour and adds
 * the border and the caption. Each timer tick runs Animate, which paints the gradient band where
 * the sweep now lies, cuts the gaps and draws the border and caption over it. paintEvent only
 * copies the image, so a change reaches the screen only through redraw or the next frame. Setters
 * that neither redraw nor tick, such as the colours or Blocks, show on the next frame.
 */
#include "app/controls/visual/upb.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/controls/common/round_half_even.h"

namespace qm::controls {
namespace {

constexpr int kNewInterval = 8;     // ms, a newly placed bar
constexpr int kLoadedInterval = 16; // ms, a bar read from saved settings
// The Speed default handed to the property bag, both when reading and when writing.
constexpr std::int16_t kSavedSpeed = 6;
const QColor kGap(255, 255, 255);

}  // namespace

// The timer is set up but not started, so the bar stays still until setEnabled(true).
UPB::UPB(QWidget* parent) : QWidget(parent), font_(QWidget::font()) {
  font_.setPointSizeF(10);
  timer_.setInterval(kNewInterval);
  connect(&timer_, &QTimer::timeout, this, &UPB::Animate);
}

void UPB::setFontItalic(bool value) {
  font_.setItalic(value);
}

void UPB::setFontBold(bool value) {
  font_.setBold(value);
}

void UPB::setFontSize(double value) {
  if (value > 0) font_.setPointSizeF(value);
}

void UPB::setFont(const QFont& value) {
  font_ = value;
  emit PropertyChanged(QStringLiteral("Font"));
  redraw();
}

void UPB::setCaption(const QString& value) {
  caption_ = value;
  emit PropertyChanged(QStringLiteral("Caption"));
  redraw();
}

// With blockSize_ 8, a value of 0 becomes 1 and a value of 10 becomes 6. Since the size is at
// least 4, the lowered space is at least 2.
void UPB::setBlockSpace(std::int32_t value) {
  if (value <= 0) value = 1;
  if (value >= blockSize_) value = blockSize_ - 2;
  blockSpace_ = static_cast<std::int16_t>(value);
}

void UPB::setBlockSize(std::int32_t value) {
  // A quarter of a narrow bar could be 0, and a block step of 0 would never end.
  if (value > width() / 4.0) value = roundHalfEven(width() / 4.0);
  value = std::clamp(value, 4, 32767);
  blockSize_ = static_cast<std::int16_t>(value);
  // Keeps the space below the size: a space of 6 with a new size of 4 becomes 2.
  if (blockSize_ <= blockSpace_) blockSpace_ = static_cast<std::int16_t>(blockSize_ - 2);
}

void UPB::setSpeed(std::int32_t value) { speed_ = static_cast<std::int16_t>(std::clamp(value, 1, 60)); }

void UPB::setBorders(std::int32_t value) {
  borders_ = value;
  emit PropertyChanged(QStringLiteral("Borders"));
  redraw();
}

void UPB::setBlocks(bool value) {
  blocks_ = value;
  emit PropertyChanged(QStringLiteral("Blocks"));
}

// Only the timer starts or stops, and Enabled() reads whether it runs. A stopped bar keeps its
// last frame.
void UPB::setEnabled(bool value) {
  if (value) {
    timer_.start();
  } else {
    timer_.stop();
  }
}

void UPB::setVerticalColors(bool value) {
  verticalColors_ = value;
  emit PropertyChanged(QStringLiteral("VerticalColors"));
}

void UPB::Reset() {
  sweep_.Reset();
  redraw();
}

void UPB::setForeColor(OleColor value) {
  foreColor_ = value;
  emit PropertyChanged(QStringLiteral("ForeColor"));
}

void UPB::setFollowColor(OleColor value) {
  followColor_ = value;
  emit PropertyChanged(QStringLiteral("FollowColor"));
}

void UPB::Animate() {
  // A tick for which the sweep reports false draws nothing, and the canvas keeps its last picture.
  if (!sweep_.Tick(width(), speed_)) return;
  // A resized bar gets a canvas of its new size before anything is painted into it.
  if (canvas_.size() != size()) redraw();
  const QPalette& colours = palette();
  // A colour for which toColor gives no value falls back to black for the fore colour and white
  // for the follow colour.
  const QColor fore = foreColor_.toColor(colours).value_or(Qt::black);
  const QColor follow = followColor_.toColor(colours).value_or(Qt::white);
  // The leading end is always in the fore colour.
  const QColor atHead = sweep_.forward ? fore : follow;
  const QColor atTail = sweep_.forward ? follow : fore;
  const int head = sweep_.head, tail = sweep_.tail;

  canvas_.fill(colours.color(QPalette::Window));
  QPainter painter(&canvas_);
  // Vertical colours run from the top edge to the bottom whatever the sweep's position. Otherwise
  // the gradient runs along the band from head (stop 0) to tail (stop 1).
  QLinearGradient gradient = verticalColors_ ? QLinearGradient(0, 0, 0, height()) : QLinearGradient(head, 0, tail, 0);
  gradient.setColorAt(0, atHead);
  gradient.setColorAt(1, atTail);
  // The band covers the columns from the smaller of head and tail to one short of the larger, at
  // full height. For head 40 and tail 10 that is columns 10 to 39.
  painter.fillRect(QRect(QPoint(std::min(head, tail), 0), QPoint(std::max(head, tail) - 1, height() - 1)), gradient);
  if (blocks_) {
    // Gaps start at column 0 and repeat every blockSize_ columns up to the head, including left of
    // the band. With size 8, space 1 and head 40 they cover columns 0, 8, 16, 24, 32 and 40.
    for (int x = 0; x <= head; x += blockSize_) painter.fillRect(x, 0, blockSpace_, height(), kGap);
  }
  // drawBorder and drawCaption open their own painters on the canvas, and an image takes only one
  // active painter at a time.
  painter.end();
  drawBorder(canvas_);
  drawCaption(canvas_);
  update();
}

void UPB::ReadProperties(const PropertyBag& bag) {
  foreColor_ = bag.ReadProperty("ForeColor", OleColor(33023));
  followColor_ = bag.ReadProperty("FollowColor", OleColor(16777215));
  verticalColors_ = bag.ReadProperty("VerticalColors", false);
  blocks_ = bag.ReadProperty("Blocks", true);
  borders_ = bag.ReadProperty<std::int32_t>("Borders", 6);
  // Speed, block size and block space pass through their setters, so stored values are clamped.
  // The size goes first so the space is checked against the new size. A bar read while its width
  // is still 0 gets a block size of 4.
  setSpeed(bag.ReadProperty<std::int16_t>("Speed", kSavedSpeed));
  setBlockSize(bag.ReadProperty<std::int16_t>("BlockSize", 8));
  setBlockSpace(bag.ReadProperty<std::int16_t>("BlockSpace", 1));
  caption_ = QString::fromStdString(bag.ReadProperty<std::string>("Caption", ""));
  QFont font(QString::fromStdString(bag.ReadProperty("Font", PropertyFont{"Arial"}).name));
  // A stored font size below 1 is read as 1.
  font.setPointSizeF(std::max(bag.ReadProperty("FontSize", 10.0), 1.0));
  font.setBold(bag.ReadProperty("FontBold", false));
  font.setItalic(bag.ReadProperty("FontItalic", false));
  font_ = font;
  // A bar read from settings ticks every 16 ms, a new one every 8 ms.
  timer_.setInterval(kLoadedInterval);
  redraw();
}

void UPB::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty("ForeColor", foreColor_, OleColor(33023));
  bag.WriteProperty("FollowColor", followColor_, OleColor(16777215));
  bag.WriteProperty("VerticalColors", verticalColors_, false);
  bag.WriteProperty("Blocks", blocks_, true);
  bag.WriteProperty<std::int32_t>("Borders", borders_, 6);
  bag.WriteProperty<std::int16_t>("Speed", speed_, kSavedSpeed);
  bag.WriteProperty<std::int16_t>("BlockSize", blockSize_, 8);
  bag.WriteProperty<std::int16_t>("BlockSpace", blockSpace_, 1);
  bag.WriteProperty<std::string>("Caption", caption_.toStdString(), "");
  bag.WriteProperty("Font", PropertyFont{font_.family().toStdString()}, PropertyFont{"Arial"});
  // Size, boldness and italics are always stored: a default no value equals.
  bag.WriteProperty("FontSize", font_.pointSizeF(), std::numeric_limits<double>::quiet_NaN());
  bag.WriteProperty("FontBold", font_.bold(), !font_.bold());
  bag.WriteProperty("FontItalic", font_.italic(), !font_.italic());
}

void UPB::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A resize delivered late, at the first show, is no change of size.
  if (canvas_.size() != size()) redraw();
}

void UPB::redraw() {
  // A bar without area keeps its old canvas. Animate then tries again on every tick, since the
  // sizes still differ.
  if (width() <= 0 || height() <= 0) return;
  canvas_ = QImage(size(), QImage::Format_RGB32);
  canvas_.fill(palette().color(QPalette::Window));
  drawBorder(canvas_);
  drawCaption(canvas_);
  update();
}

void UPB::drawBorder(QImage& canvas) const {
  const QPalette& colours = palette();
  QPainter painter(&canvas);
  // Draws the top and left edges in the first colour and the bottom and right edges in the second,
  // on the canvas rectangle shrunk by inset. At a width of 100, inset 0 spans columns 0 to 99 and
  // inset 1 columns 1 to 98.
  const auto ring = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
    const QRect r = canvas.rect().adjusted(inset, inset, -inset, -inset);
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  };
  const QColor light = colours.color(QPalette::Light), midlight = colours.color(QPalette::Midlight);
  // `shadow` holds the palette's Dark role and `dark` its Shadow role. The default 6 draws the
  // outer ring in shadow over light and the inner ring in midlight over shadow.
  const QColor shadow = colours.color(QPalette::Dark), dark = colours.color(QPalette::Shadow);
  if (borders_ & 1) ring(0, light, dark);
  if (borders_ & 2) ring(0, shadow, light);
  if (borders_ & 4) ring(1, midlight, shadow);
  if (borders_ & 8) ring(1, dark, midlight);
}

void UPB::drawCaption(QImage& canvas) const {
  if (caption_.isEmpty()) return;
  QPainter painter(&canvas);
  painter.setFont(font_);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(font_);
  // A caption wider than the bar gets a negative x and is cut on both sides. At height 20 with a
  // line height of 14, the line top is 3 and the baseline is 3 plus the ascent.
  const int x = (width() - metrics.horizontalAdvance(caption_)) / 2;
  const int y = (height() - metrics.height()) / 2;
  painter.drawText(x, y + metrics.ascent(), caption_);
}

void UPB::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Before the first redraw the canvas is null, and nothing is drawn.
  painter.drawImage(0, 0, canvas_);
}

}  // namespace qm::controls
