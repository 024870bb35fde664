/*
 * Implements the caption bar. PaintGradient rebuilds the cached image bgMain_ through clsGrad
 * whenever a colour, the angle, the size or visibility changes, and paintEvent only copies that
 * image over a white fill. The caption is a translucent child QLabel sized to its text and kept
 * vertically centred by placeCaption after text, font and size changes. Each public setter emits
 * PropertyChanged with its key, and ReadProperties and WriteProperties exchange the same keys and
 * defaults with a PropertyBag.
 */
#include "app/controls/visual/b8_grad_line.h"

#include <QPainter>
#include <QResizeEvent>

#include "app/controls/common/round_half_even.h"
#include "app/controls/visual/cls_grad.h"
#include "app/controls/visual/property_font.h"

namespace qm::controls {
namespace {

// At 96 dots per inch, 30 twips are 2 pixels; this is the least height resizeEvent allows.
constexpr int kMinimumHeightTwips = 30;

// Codes other than 1 and 2 fall back to left; the caption is always vertically centred.
Qt::Alignment toQtAlignment(std::int16_t alignment) {
  switch (alignment) {
    case 1:
      return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

b8GradLine::b8GradLine(services::ScreenResolution screen, QWidget* parent)
    : QWidget(parent), screen_(screen), lblCaption_(new QLabel(this)) {
  lblCaption_->setAttribute(Qt::WA_TranslucentBackground);  // the gradient shows through
  // Applies the default foreColor_ to the label's palette.
  setForeColor(foreColor_);
}

void b8GradLine::setColor1(OleColor value) {
  color1_ = value;
  emit PropertyChanged(QStringLiteral("Color1"));
  PaintGradient();
}

void b8GradLine::setColor2(OleColor value) {
  color2_ = value;
  emit PropertyChanged(QStringLiteral("Color2"));
  PaintGradient();
}

void b8GradLine::setAngle(std::int16_t value) {
  angle_ = value;
  emit PropertyChanged(QStringLiteral("Angle"));
  PaintGradient();
}

void b8GradLine::setAlignment(std::int16_t value) {
  alignment_ = value;
  lblCaption_->setAlignment(toQtAlignment(value));
  emit PropertyChanged(QStringLiteral("Alignment"));
}

QString b8GradLine::Caption() const { return lblCaption_->text(); }

void b8GradLine::setCaption(const QString& value) {
  lblCaption_->setText(value);
  lblCaption_->adjustSize();
  placeCaption();
  emit PropertyChanged(QStringLiteral("Caption"));
}

QFont b8GradLine::Font() const { return lblCaption_->font(); }

void b8GradLine::setFont(const QFont& value) {
  lblCaption_->setFont(value);
  lblCaption_->adjustSize();
  placeCaption();
  emit PropertyChanged(QStringLiteral("Font"));
}

void b8GradLine::setForeColor(OleColor value) {
  foreColor_ = value;
  QPalette palette = lblCaption_->palette();
  // A colour that toColor cannot resolve against the palette falls back to black.
  palette.setColor(QPalette::WindowText, value.toColor(palette).value_or(Qt::black));
  lblCaption_->setPalette(palette);
  emit PropertyChanged(QStringLiteral("ForeColor"));
}

void b8GradLine::ReadProperties(const PropertyBag& bag, const QFont& ambientFont) {
  // Colours and angle are assigned directly and the gradient is painted once at the end, rather
  // than through setters that would each repaint. The other settings go through their setters,
  // which also update the label and emit PropertyChanged.
  color1_ = bag.ReadProperty("Color1", OleColor(0));
  color2_ = bag.ReadProperty("Color2", OleColor(0xFFFFFF));
  angle_ = bag.ReadProperty<std::int16_t>("Angle", 1);
  setAlignment(bag.ReadProperty<std::int16_t>("Alignment", 0));
  setCaption(QString::fromStdString(bag.ReadProperty<std::string>("Caption", "")));
  setFont(toQFont(bag.ReadProperty("Font", fromQFont(ambientFont))));
  setForeColor(bag.ReadProperty("ForeColor", OleColor::systemColor(18)));
  PaintGradient();
}

void b8GradLine::WriteProperties(PropertyBag& bag, const QFont& ambientFont) const {
  // Each key is written with the same default that ReadProperties uses for it.
  bag.WriteProperty("Color1", color1_, OleColor(0));
  bag.WriteProperty("Color2", color2_, OleColor(0xFFFFFF));
  bag.WriteProperty<std::int16_t>("Angle", angle_, 1);
  bag.WriteProperty<std::int16_t>("Alignment", alignment_, 0);
  bag.WriteProperty<std::string>("Caption", Caption().toStdString(), "");
  bag.WriteProperty("Font", fromQFont(Font()), fromQFont(ambientFont));
  bag.WriteProperty("ForeColor", foreColor_, OleColor::systemColor(18));
}

void b8GradLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (height() < 2) {
    resize(width(), roundHalfEven(services::fkt_twipstopixelsy(screen_, kMinimumHeightTwips)));
    return;  // the resize to the minimum comes back here
  }
  PaintGradient();
  placeCaption();
}

void b8GradLine::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  PaintGradient();
}

void b8GradLine::PaintGradient() {
  // A widget with no area yet is skipped; showEvent paints again once it is visible.
  if (width() <= 0 || height() <= 0) return;
  bgMain_ = QImage(size(), QImage::Format_RGB32);
  bgMain_.fill(palette().color(QPalette::Base));
  clsGrad grad;
  grad.setColor1(color1_.value());
  grad.setColor2(color2_.value());
  grad.setAngle(angle_);
  grad.Draw(bgMain_);  // a failed paint leaves the plain background
  update();
}

void b8GradLine::placeCaption() {
  // The label sits at x = 3, centred vertically, then lifted one pixel to match the image drawn at
  // y = -1. A 20-pixel bar with a 14-pixel label gives y = -1 + 3 = 2; with a 21-pixel bar, 3.5
  // rounds half-even to 4, giving y = 3.
  lblCaption_->move(3, -1 + roundHalfEven((height() - lblCaption_->height()) / 2.0));
}

void b8GradLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.drawImage(0, -1, bgMain_);
}

}  // namespace qm::controls
