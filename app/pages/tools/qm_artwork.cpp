// Draws the program's artwork at build time: the toolbar strip TB_BITMAP
// (eleven 24 x 24 pictograms on a magenta mask), the maker's logo "logo.y"
// (a PNG) and the help file "Quillmark.pdf".
//
//   qm_artwork <resource folder> <program folder>
//
// Needs a Qt platform; the build runs it on the offscreen one.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/printing/pdf_text_document.h"

namespace {

// Each pictogram is a square of this many pixels, so the eleven of them make a strip 264 x 24.
constexpr int kSize = 24;
constexpr int kImages = 11;
// Background of the whole strip. Every pixel that a picture does not cover keeps this colour.
const QColor kMask(255, 0, 255);
// The toolbar's face under a half-covered edge pixel; the rest of the
// picture's edge becomes mask.
const QColor kFace(0xf0, 0xf0, 0xf0);
// Alpha, out of 255, below which an antialiased edge pixel stays mask instead of being blended
// with kFace. 72 is about 28% coverage.
constexpr int kEdgeAlpha = 72;

const QColor kBlue(0x1f, 0x5a, 0x9c);
const QColor kDarkBlue(0x12, 0x3a, 0x68);
const QColor kGreen(0x2e, 0x8b, 0x3a);
const QColor kYellow(0xf2, 0xc2, 0x3b);
const QColor kGrey(0x5a, 0x62, 0x6e);

using Drawing = std::function<void(QPainter&)>;

// Every outline in the artwork goes through this helper, so all strokes have round caps and joins.
void pen(QPainter& p, const QColor& color, double width) {
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Drawn back to front: first the back of the folder with its tab, then the lighter front flap
// slanted over it.
void openFolder(QPainter& p) {
  pen(p, QColor(0x9a, 0x72, 0x10), 1.2);
  p.setBrush(kYellow);
  p.drawPolygon(QPolygonF({{2.5, 6.5}, {9, 6.5}, {11, 8.5}, {20.5, 8.5}, {20.5, 19.5}, {2.5, 19.5}}));
  p.setBrush(QColor(0xfb, 0xdd, 0x7a));
  p.drawPolygon(QPolygonF({{5, 11.5}, {22.5, 11.5}, {19.5, 19.5}, {2.5, 19.5}}));
}

// A rounded blue body, then a white shutter along the top edge and a light label in the lower
// half.
void save(QPainter& p) {
  pen(p, kDarkBlue, 1.2);
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(7, 3.5, 10, 6));
  p.setBrush(QColor(0xd0, 0xdc, 0xea));
  p.drawRect(QRectF(6.5, 13, 11, 7.5));
}

// A page with its top right corner cut from (13, 2.5) to (17.5, 7), and three text lines that get
// shorter downwards.
void document(QPainter& p) {
  pen(p, kGrey, 1.2);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({{4.5, 2.5}, {13, 2.5}, {17.5, 7}, {17.5, 21.5}, {4.5, 21.5}}));
  p.drawLine(QPointF(7, 9), QPointF(13, 9));
  p.drawLine(QPointF(7, 12), QPointF(12, 12));
  p.drawLine(QPointF(7, 15), QPointF(11, 15));
}

// Reuses the page, then draws a thick green shaft and an arrowhead reaching past the page's right
// edge.
void exportFile(QPainter& p) {
  document(p);
  pen(p, kGreen, 2.6);
  p.drawLine(QPointF(11, 17), QPointF(20, 17));
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawPolygon(QPolygonF({{18, 12.5}, {23, 17}, {18, 21.5}}));
}

// Walks 16 angular positions, alternating a tooth at radius 10 and a gap at radius 7.6. Each
// position adds two points at ±0.22 rad, so teeth and gaps have flat ends. For example, i = 0
// gives two points at radius 10 around angle 0, and i = 1 gives two at radius 7.6 around π/8.
void gear(QPainter& p) {
  QPainterPath teeth;
  constexpr int kTeeth = 8;
  for (int i = 0; i < 2 * kTeeth; ++i) {
    const double angle = i * M_PI / kTeeth;
    const double radius = (i % 2 == 0) ? 10.0 : 7.6;
    for (const double offset : {-0.22, 0.22}) {
      const QPointF point(12 + radius * std::cos(angle + offset), 12 + radius * std::sin(angle + offset));
      // The very first point starts the outline, and every later point extends it.
      if (i == 0 && offset < 0) {
        teeth.moveTo(point);
      } else {
        teeth.lineTo(point);
      }
    }
  }
  teeth.closeSubpath();
  // The hole is a second subpath. Under QPainterPath's default odd-even fill it stays unfilled.
  teeth.addEllipse(QPointF(12, 12), 3.2, 3.2);
  pen(p, kDarkBlue, 1.0);
  p.setBrush(QColor(0x7f, 0x93, 0xad));
  p.drawPath(teeth);
}

// Three slider rows 6.5 px apart, at y 5.5, 12 and 18.5. Their knobs sit at x 8, 15 and 12, and
// only the middle knob is green.
void dataOptions(QPainter& p) {
  for (int row = 0; row < 3; ++row) {
    const double y = 5.5 + row * 6.5;
    pen(p, kGrey, 2);
    p.drawLine(QPointF(3, y), QPointF(21, y));
    const double knob = (row == 1) ? 15 : (row == 0 ? 8 : 12);
    pen(p, kDarkBlue, 1.2);
    p.setBrush(row == 1 ? kGreen : kBlue);
    p.drawRoundedRect(QRectF(knob - 2.5, y - 3, 5, 6), 1.5, 1.5);
  }
}

// A roof triangle over the wall, and a blue door resting on the wall's bottom edge.
void home(QPainter& p) {
  pen(p, QColor(0x8a, 0x2a, 0x1a), 1.2);
  p.setBrush(QColor(0xc8, 0x45, 0x2e));
  p.drawPolygon(QPolygonF({{12, 2.5}, {22, 11.5}, {2, 11.5}}));
  pen(p, kGrey, 1.2);
  p.setBrush(QColor(0xf3, 0xe9, 0xd2));
  p.drawRect(QRectF(5, 11.5, 14, 9.5));
  p.setBrush(kBlue);
  p.drawRect(QRectF(10, 14.5, 4.5, 6.5));
}

// Draws a filled circle of radius 10 with one bold white letter centred in it. Two of the pictures
// are made this way.
void letterInCircle(QPainter& p, const QString& letter, const QColor& color) {
  pen(p, kDarkBlue, 1);
  p.setBrush(color);
  p.drawEllipse(QPointF(12, 12), 10, 10);
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(15);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, letter);
}

void lock(QPainter& p) {
  pen(p, kGrey, 2.4);
  p.setBrush(Qt::NoBrush);
  // The shackle is the upper half of an ellipse, with Qt angles given in sixteenths of a degree.
  // Its legs run down to y 11, so the body drawn next, starting at 10.5, covers their ends.
  p.drawArc(QRectF(7, 3, 10, 12), 0, 180 * 16);
  p.drawLine(QPointF(7, 9), QPointF(7, 11));
  p.drawLine(QPointF(17, 9), QPointF(17, 11));
  pen(p, QColor(0x9a, 0x72, 0x10), 1.2);
  p.setBrush(kYellow);
  p.drawRoundedRect(QRectF(4.5, 10.5, 15, 11), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x6b, 0x4e, 0x08));
  p.drawEllipse(QPointF(12, 15), 1.8, 1.8);
  p.drawRect(QRectF(11.2, 15, 1.6, 4));
}

// Meridian ellipse, equator, axis and two parallels, all drawn white over the blue disc.
void globe(QPainter& p) {
  pen(p, kDarkBlue, 1.2);
  p.setBrush(QColor(0x4a, 0x8c, 0xd4));
  p.drawEllipse(QPointF(12, 12), 10, 10);
  p.setBrush(Qt::NoBrush);
  pen(p, Qt::white, 1.1);
  p.drawEllipse(QPointF(12, 12), 4.5, 10);
  p.drawLine(QPointF(2, 12), QPointF(22, 12));
  p.drawLine(QPointF(12, 2), QPointF(12, 22));
  p.drawLine(QPointF(4, 7), QPointF(20, 7));
  p.drawLine(QPointF(4, 17), QPointF(20, 17));
}

void convert(QPainter& p) {
  pen(p, QColor(0x1d, 0x5e, 0x27), 1.2);
  p.setBrush(kGreen);
  p.drawPolygon(QPolygonF({{6, 3}, {20, 12}, {6, 21}}));
}

// Index i lands at x = 24 * i in the strip. For example, the globe at index 8 fills columns 192 to
// 215.
const Drawing kDrawings[kImages] = {
    openFolder, save, exportFile, gear, dataOptions, home,
    [](QPainter& p) { letterInCircle(p, "?", kBlue); },
    lock, globe, convert,
    [](QPainter& p) { letterInCircle(p, "i", QColor(0x2b, 0x7a, 0xc4)); },
};

// The strip: each picture drawn smooth, then flattened onto the mask so that
// only exact magenta is transparent.
QImage toolbarStrip() {
  // RGB32 has no alpha channel, so the mask colour is the only transparency the strip carries.
  QImage strip(kSize * kImages, kSize, QImage::Format_RGB32);
  strip.fill(kMask);
  for (int i = 0; i < kImages; ++i) {
    // Each picture gets its own transparent ARGB image, so the coverage of every antialiased pixel
    // can be read back.
    QImage picture(kSize, kSize, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    kDrawings[i](painter);
    // The painter must be ended before the picture's pixels are read.
    painter.end();
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const QColor color = picture.pixelColor(x, y);
        if (color.alpha() < kEdgeAlpha) continue;
        // Blends over kFace rather than over the mask, so kept edge pixels get no magenta tint.
        // For kBlue's red of 31 at alpha 0.5: 31 * 0.5 + 240 * 0.5 ≈ 135.
        const double a = color.alphaF();
        strip.setPixelColor(i * kSize + x, y,
                            QColor::fromRgbF(color.redF() * a + kFace.redF() * (1 - a),
                                             color.greenF() * a + kFace.greenF() * (1 - a),
                                             color.blueF() * a + kFace.blueF() * (1 - a)));
      }
    }
  }
  return strip;
}

// The maker's logo for the white header: a recorder trace beside the name.
QImage logo() {
  // Opaque white background with no alpha, to suit a white header.
  QImage image(250, 56, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient runs from the badge's top at y 6 to its bottom at y 50, lighter blue down to
  // kDarkBlue.
  QLinearGradient badge(0, 6, 0, 50);
  badge.setColorAt(0, QColor(0x2b, 0x6c, 0xb4));
  badge.setColorAt(1, kDarkBlue);
  p.setPen(Qt::NoPen);
  p.setBrush(badge);
  p.drawRoundedRect(QRectF(4, 6, 44, 44), 8, 8);
  pen(p, Qt::white, 2.6);
  // A white zigzag trace across the badge.
  p.drawPolyline(QPolygonF({{10, 34}, {17, 34}, {21, 18}, {26, 40}, {31, 24}, {35, 30}, {42, 30}}));
  QFont name("DejaVu Sans");
  name.setBold(true);
  name.setPixelSize(26);
  // The name is drawn with 2 px of extra space between letters.
  name.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  p.setFont(name);
  p.setPen(kDarkBlue);
  p.drawText(QRectF(58, 4, 192, 32), Qt::AlignLeft | Qt::AlignVCenter, "BRUMHOLT");
  QFont line("DejaVu Sans");
  line.setPixelSize(11);
  p.setFont(line);
  p.setPen(kGrey);
  p.drawText(QRectF(60, 34, 190, 16), Qt::AlignLeft | Qt::AlignVCenter, "Recorders and data acquisition");
  return image;
}

// The help text, one entry per line, handed to textPdf below.
const std::vector<std::string> kHelp = {
    "QUILLMARK - HELP",
    "================",
    "",
    "Quillmark converts the data files of Brumholt paperless recorders and",
    "data-acquisition units (Vel, Sorrel, Teal, Lumo and QN) into files that",
    "office programs read: CSV text, single-sheet .xls worksheets, workbooks",
    "filled from your own template, and a customer text format.",
    "",
    "1. THE MAIN WINDOW",
    "------------------",
    "Started without a file, Quillmark opens its main window. The toolbar at",
    "the top drops down the program's menus: Menu (start page, Exit), Export",
    "(manual and automatic conversion), Data Option (the conversion settings),",
    "Program Option (language and password) and ? (this help, information).",
    "The explorer bar on the left opens the same pages with one click. The",
    "status bar at the bottom shows the version and what the program does.",
    "",
    "The start page warns with a yellow banner while a folder or template",
    "named in the settings does not exist. Check the settings pages then.",
    "",
    "2. CONVERTING BY HAND",
    "---------------------",
    "Open Export > Manualy, choose one or more recorder files and convert",
    "them. The status list shows each step. Files are converted with the",
    "settings of the conversion settings pages.",
    "",
    "3. CONVERTING AUTOMATICALLY",
    "---------------------------",
    "Quillmark can scan a source folder on a schedule (weekly, daily, hourly,",
    "every few hours, continuously or at an interval) from the notification",
    "area, or the Quillmark service scans it and converts each new file.",
    "Converted files are moved to a backup folder, deleted, or kept and",
    "listed in the done-list sourcefiledb.dat, so they are not converted twice.",
    "",
    "4. PROGRAM SETTINGS",
    "-------------------",
    "Language: choose one of the language files (*.lng) of the program",
    "folder. To add a language, translate a language file and save it in the",
    "program folder under your language's name; it then appears in the menu.",
    "",
    "Password protection: tick 'protect program control', type a password",
    "and save; confirm it in the prompt. From then on, saving settings and",
    "ending the program through Exit ask for the password, and the window's",
    "close button is switched off. Untick the box and confirm with the",
    "current password to remove the protection.",
    "",
    "5. COMMAND LINE",
    "---------------",
    "  Quillmark /SOURCE:<file>      converts one file and ends",
    "  Quillmark <file>              the same",
    "  /TARGET:<path without extension>   the output's name",
    "  /SUBFOLDER:<subfolder>        a subfolder below the target folder",
    "  /NOSPLASH                     no splash window at start",
    "  /DEBUG  /FDA  /CONFIGURATION  special modes, shown in the status bar",
    "The Linux forms --source=<file>, --nosplash and so on work as well.",
    "",
    "Exit status of a conversion: 0 converted, 1 failed, 2 already in the",
    "done-list, 3 target folder missing, 4 file to convert missing.",
    "",
    "6. FILES IN THE PROGRAM FOLDER",
    "------------------------------",
    "  Quillmark.ini     the settings",
    "  deutsch.lng       German texts (the default), english.lng English",
    "  error.log         the error log; open it from the information page",
    "  sourcefiledb.dat  the done-list",
    "",
    "7. SUPPORT",
    "----------",
    "Brumholt Messtechnik GmbH, Hafenstrasse 12, 28217 Bremen",
    "support@brumholt.example - https://www.brumholt.example",
};

// Truncates any older file. Returns false when the file cannot be opened or a write fails, because
// the stream's failure state survives into the flush's result.
bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 for wrong usage, 1 when an output cannot be written, and 0 on success.
  if (argc != 3) {
    std::fprintf(stderr, "usage: qm_artwork <resource folder> <program folder>\n");
    return 2;
  }
  // Fonts and text drawing in Qt need a QGuiApplication to exist first.
  QGuiApplication application(argc, argv);
  const std::string resources = argv[1];
  const std::string program = argv[2];
  // The strip goes into the resource folder and the logo into the program folder, named logo.y
  // though it holds PNG data. If the strip fails, the logo is not attempted.
  if (!toolbarStrip().save(QString::fromStdString(resources + "/TB_BITMAP.png"), "PNG") ||
      !logo().save(QString::fromStdString(program + "/logo.y"), "PNG")) {
    std::fprintf(stderr, "qm_artwork: a picture cannot be written\n");
    return 1;
  }
  // The result is tested and then dereferenced, so an empty result counts as a failed help file.
  const auto help = qm::platform::textPdf(kHelp, "Quillmark - Help", qm::platform::PageOrientation::Portrait, {});
  if (!help || !writeFile(program + "/Quillmark.pdf", *help)) {
    std::fprintf(stderr, "qm_artwork: the help file cannot be written\n");
    return 1;
  }
  return 0;
}
