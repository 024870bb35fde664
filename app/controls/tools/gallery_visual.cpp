/*
 * Builds the gallery's visual and splash windows. visualGroup lays out a sample main form on fixed
 * geometry with no layout: a toolbar from a painted picture strip, an explorer bar whose link
 * labels are put into hover, click and visited looks by synthetic events, gradient heading lines,
 * separators, four gradient tiles and a busy bar stepped to mid-sweep. Every row is placed
 * relative to the rows above, so changing one height means moving the rows below it. splashGroup
 * loads the splash and shows its surface centred on a striped backdrop.
 */
#include "app/controls/tools/gallery_visual.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/controls/visual/b8_grad_line.h"
#include "app/controls/visual/b8_line.h"
#include "app/controls/visual/cls_grad.h"
#include "app/controls/visual/frm_splash.h"
#include "app/controls/visual/link_label.h"
#include "app/controls/visual/uc_toolbar.h"
#include "app/controls/visual/upb.h"

namespace qm::controls::gallery {
namespace {

// Side length of one toolbar picture; the strip holds one kImage square per picture.
constexpr int kImage = 24;
// Fill colour of the strip, and the colour AddBitmap is told to make transparent.
constexpr QRgb kMagenta = qRgb(255, 0, 255);

QFont tahoma(double points, bool bold) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Eleven toolbar pictures on magenta, the transparent colour.
QImage toolbarStrip() {
  // 11 × 24 = 264 pixels wide; indexes 0 to 10 are what the picture argument of AddButton selects.
  QImage strip(11 * kImage, kImage, QImage::Format_RGB32);
  strip.fill(kMagenta);
  QPainter painter(&strip);
  // With antialiasing off, every edge pixel is either the drawn colour or exact magenta, so
  // masking leaves no blended fringe.
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Gives the rectangle of one picture in the strip; for example, cell(3) starts at x 72.
  const auto cell = [](int index) { return QRect(index * kImage, 0, kImage, kImage); };
  // 0 cancel: a red cross
  painter.setPen(QPen(QColor(200, 30, 30), 3));
  painter.drawLine(cell(0).topLeft() + QPoint(6, 6), cell(0).bottomRight() - QPoint(6, 6));
  painter.drawLine(cell(0).topRight() + QPoint(-6, 6), cell(0).bottomLeft() + QPoint(6, -6));
  // 1 save: a disk
  painter.setPen(QPen(QColor(20, 40, 110), 1));
  painter.setBrush(QColor(50, 90, 180));
  painter.drawRect(cell(1).adjusted(4, 4, -5, -5));
  painter.setBrush(Qt::white);
  painter.drawRect(cell(1).adjusted(8, 4, -9, -14));
  // 2 export: a sheet with a green arrow
  painter.setPen(QColor(90, 90, 90));
  painter.setBrush(Qt::white);
  painter.drawRect(cell(2).adjusted(3, 3, -10, -4));
  painter.setPen(QPen(QColor(30, 140, 50), 3));
  // These lines use an absolute y, which works because every cell spans the strip's full height of
  // 0 to 23.
  painter.drawLine(cell(2).left() + 9, 12, cell(2).left() + 20, 12);
  painter.drawLine(cell(2).left() + 16, 8, cell(2).left() + 20, 12);
  painter.drawLine(cell(2).left() + 16, 16, cell(2).left() + 20, 12);
  // 3 program options: a gear-like wheel
  painter.setPen(QPen(QColor(80, 80, 80), 4));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(cell(3).center(), 6, 6);
  painter.setPen(QPen(QColor(80, 80, 80), 2));
  for (const QPoint& d : {QPoint(0, 9), QPoint(9, 0), QPoint(0, -9), QPoint(-9, 0)}) {
    // Each spoke runs from 7/9 of its offset to the full offset, that is from 7 to 9 pixels out
    // from the centre.
    painter.drawLine(cell(3).center() + d * 7 / 9, cell(3).center() + d);
  }
  // 4 data options: a table
  painter.setPen(QColor(40, 90, 40));
  painter.setBrush(QColor(220, 240, 220));
  painter.drawRect(cell(4).adjusted(3, 4, -4, -5));
  for (int y = 9; y < 20; y += 5) painter.drawLine(cell(4).left() + 3, y, cell(4).right() - 4, y);
  painter.drawLine(cell(4).left() + 10, 4, cell(4).left() + 10, 18);
  // 5 menu: three bars
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 60, 60));
  for (int y = 6; y <= 16; y += 5) painter.drawRect(cell(5).left() + 5, y, 14, 3);
  // 6 help: a question mark in a blue disc
  painter.setBrush(QColor(40, 100, 200));
  painter.drawEllipse(cell(6).adjusted(3, 3, -4, -4));
  painter.setPen(Qt::white);
  QFont font = tahoma(11, true);
  painter.setFont(font);
  // The cell shrunk by one pixel has its centre at 11.5, the same as the disc drawn above, so the
  // mark sits in the middle of the disc.
  painter.drawText(cell(6).adjusted(0, 0, -1, -1), Qt::AlignCenter, QStringLiteral("?"));
  // 7 to 10: spare coloured squares
  for (int index = 7; index < 11; ++index) {
    // Hues 280, 320, 0 and 40 for indexes 7 to 10.
    painter.setBrush(QColor::fromHsv(index * 40 % 360, 150, 200));
    painter.setPen(Qt::NoPen);
    painter.drawRect(cell(index).adjusted(5, 5, -6, -6));
  }
  return strip;
}

template <class Control>
Control* place(QWidget* form, Control* control, const QRect& geometry) {
  // Reparents first so the geometry is in the form's coordinates; returns the same pointer with
  // its own type for further setup.
  control->setParent(form);
  control->setGeometry(geometry);
  return control;
}

QLabel* note(QWidget* form, const QString& text, const QPoint& at, int width = 120) {
  // Notes are grey labels 16 pixels high.
  auto* label = place(form, new QLabel(text), QRect(at, QSize(width, 16)));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(90, 90, 90));
  label->setPalette(palette);
  return label;
}

ucToolbar* mainToolbar(QWidget* form) {
  auto* toolbar = new ucToolbar(form);
  // The separator takes id 1, so the five buttons get ids 2 to 6 and id 3 is Export; the number
  // beside each caption picks a picture from the strip.
  toolbar->Initialize(kImage, true, true, true);
  toolbar->AddBitmap(toolbarStrip(), 0xFF00FF);
  toolbar->AddButton({}, -1, {}, ucToolbar::kStyleSeparator);
  const std::pair<const char*, int> buttons[] = {
      {"&Menu", 5}, {"&Export", 2}, {"&Data Option", 4}, {"&Program Option", 3}, {"&?", 6}};
  for (const auto& [caption, image] : buttons) {
    toolbar->AddButton(QString::fromLatin1(caption), image, {}, ucToolbar::kStyleWholeDropDown);
  }
  toolbar->setButtonEnabled(3, false);  // export, before a file is chosen
  // The height comes from ToolbarHeight after all buttons are added, so the rows placed from
  // toolbar->height() start below the real bar.
  toolbar->setGeometry(0, 0, form->width(), toolbar->ToolbarHeight());
  return toolbar;
}

// The explorer bar's link labels, one in each look.
void explorerBar(QWidget* form, const ControlsEnvironment& environment, int top) {
  // A 250-pixel panel from under the toolbar to the bottom of the form; autoFill is needed for the
  // palette's window colour to be painted.
  auto* bar = place(form, new QWidget, QRect(0, top, 250, form->height() - top));
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, QColor(232, 236, 242));
  bar->setPalette(palette);

  const auto link = [&](const QString& text, int y) {
    auto* label = new LinkLabel(environment, bar);
    label->setHoverLinkBackColor(OleColor(0xFFFFFF));
    label->setActiveLinkBackColor(OleColor(0xFFFFFF));
    label->setDisplayedText(text);
    label->move(24, y);
    return label;
  };
  link(QStringLiteral("Startseite"), 16);
  note(bar, QStringLiteral("active"), QPoint(190, 16), 56);

  LinkLabel* hovered = link(QStringLiteral("Manuelles konvertieren"), 40);
  // A synthetic enter event at (2, 2) inside the label puts it in its hover look without a real
  // pointer.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(hovered, &enter);
  note(bar, QStringLiteral("hover"), QPoint(190, 40), 56);

  LinkLabel* clicked = link(QStringLiteral("Automatisches konvertieren"), 64);
  // Likewise, a left-button press with no release leaves this label in its clicked look.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(clicked, &press);
  note(bar, QStringLiteral("click"), QPoint(190, 64), 56);

  LinkLabel* visited = link(QStringLiteral("www.brumholt.example"), 88);
  visited->setLink(QStringLiteral("https://www.brumholt.example"));
  visited->setActivateLink(true);  // the gallery's opener only records it
  note(bar, QStringLiteral("visited"), QPoint(190, 88), 56);
}

QLabel* gradientTile(QWidget* form, float angle, const QPoint& at) {
  // Each tile is its own image drawn by clsGrad and shown as a label's pixmap, with its angle
  // noted 58 pixels lower, just under the 56-pixel tile.
  QImage tile(120, 56, QImage::Format_RGB32);
  clsGrad grad;
  grad.setColor1(0x8B4513);  // dark blue where the sweep starts
  grad.setColor2(0xD0F0FF);  // light yellow where it ends
  grad.setAngle(angle);
  grad.Draw(tile);
  auto* label = place(form, new QLabel, QRect(at, tile.size()));
  label->setPixmap(QPixmap::fromImage(tile));
  note(form, QStringLiteral("Angle %1").arg(angle), at + QPoint(0, 58), 120);
  return label;
}

}  // namespace

std::unique_ptr<QWidget> visualGroup(const ControlsEnvironment& environment) {
  auto form = std::make_unique<QWidget>();
  form->setWindowTitle(QStringLiteral("Quillmark"));
  form->resize(790, 360);
  const ucToolbar* toolbar = mainToolbar(form.get());
  // Every row below is offset from the toolbar's actual height.
  const int top = toolbar->height();
  explorerBar(form.get(), environment, top);

  // All right-hand controls share this column: it starts at 262, is 513 wide and ends at 775 of
  // the 790-pixel form.
  const int left = 262, width = 513;  // 7692 twips
  auto* heading = place(form.get(), new b8GradLine(environment.screen), QRect(left, top + 14, width, 17));
  heading->setColor1(OleColor::systemColor(0));
  heading->setColor2(OleColor::systemColor(15));
  heading->setFont(tahoma(8.25, true));
  heading->setCaption(QStringLiteral("Conversion settings"));

  auto* startLine = place(form.get(), new b8Line, QRect(left, top + 40, width, 2));
  startLine->setBorderColor1(OleColor::systemColor(16));
  startLine->setBorderColor2(OleColor(16185592));

  auto* title = place(form.get(), new b8GradLine(environment.screen), QRect(left, top + 52, width, 17));
  title->setColor1(OleColor(16777215));
  title->setColor2(OleColor(14737632));
  title->setFont(tahoma(8.25, false));
  title->setCaption(QStringLiteral("R1_2026-12-14.vds"));

  auto* banner = place(form.get(), new b8GradLine(environment.screen), QRect(left, top + 80, width, 40));
  banner->setColor1(OleColor(65535));
  banner->setColor2(OleColor(12648447));
  banner->setFont(tahoma(20.25, true));
  banner->setForeColor(OleColor(255));
  banner->setCaption(QStringLiteral("Bitte alle roten Felder prüfen!"));

  auto* runLine = place(form.get(), new b8Line, QRect(left, top + 132, width, 2));
  runLine->setBorderColor1(OleColor(11325655));
  runLine->setBorderColor2(OleColor(16185592));

  const float angles[] = {0, 90, 315, 1};
  // Tiles step by 131 pixels (120 wide plus an 11-pixel gap); the fourth starts at 262 + 393 = 655
  // and ends at 775, the column's right edge.
  for (int i = 0; i < 4; ++i) gradientTile(form.get(), angles[i], QPoint(left + i * 131, top + 148));

  note(form.get(), QStringLiteral("Manual conversion running:"), QPoint(left, top + 236), 240);
  // Placed at top + 256, just below the note at top + 236.
  auto* busy = place(form.get(), new UPB, QRect(left, top + 256, width, 24));
  busy->setFont(tahoma(8.25, false));
  busy->setCaption(QStringLiteral("Converting R1_2026-12-14.vds"));
  for (int tick = 0; tick < 40; ++tick) busy->Animate();  // mid-sweep, head at 320
  return form;
}

std::unique_ptr<QWidget> splashGroup(const ControlsEnvironment& environment) {
  auto window = std::make_unique<QWidget>();
  window->resize(560, 340);
  QImage pattern(window->size(), QImage::Format_RGB32);
  pattern.fill(QColor(246, 246, 246));
  {
    // The painter is scoped so it has finished with the image before the image becomes the
    // window's brush.
    QPainter painter(&pattern);
    painter.setPen(QColor(214, 222, 232));
    // The lines fall at 45 degrees, one every 14 pixels; starting at minus the height lets them
    // also cover the lower-left corner.
    for (int x = -pattern.height(); x < pattern.width(); x += 14) {
      painter.drawLine(x, 0, x + pattern.height(), pattern.height());
    }
  }
  QPalette palette = window->palette();
  palette.setBrush(QPalette::Window, QBrush(pattern));
  window->setPalette(palette);
  // Without autoFill the palette brush would not be painted behind the children.
  window->setAutoFillBackground(true);

  // The splash runs as it does at the program's start: snapshot, wipe, whole.
  frm_Splash splash(environment);
  splash.Load();
  // Hiding keeps the splash from appearing as its own window; the label below shows a copy of its
  // surface instead.
  splash.hide();
  auto* shown = new QLabel(window.get());
  shown->setPixmap(QPixmap::fromImage(splash.surface()));
  shown->setGeometry(QRect(QPoint(0, 0), splash.surface().size()));
  // Moves the label so its centre is on the window's centre, which is (279, 169) for 560 × 340.
  shown->move(window->rect().center() - shown->rect().center());
  return window;
}

}  // namespace qm::controls::gallery
