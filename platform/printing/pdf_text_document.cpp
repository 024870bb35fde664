/*
 * Renders text lines into a PDF held in memory. A QPdfWriter writes into a QBuffer, and one
 * QPainter, set to the fixed-pitch system font, draws every line through drawLine, which wraps the
 * line to the printable width and carries `top` across lines and pages.
 */
#include "platform/printing/pdf_text_document.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

namespace qm::platform {
namespace {

constexpr double kMarginMm = 15;
constexpr double kFontPoints = 10;

// Draws one line of the file, in as many printed lines as its width needs;
// `top` is where the next printed line goes on the current page.
void drawLine(QPdfWriter& writer, QPainter& painter, const QString& text, double& top) {
  // Laying out against the writer gives font metrics at the PDF's resolution, in the same units as
  // its width and height.
  QTextLayout layout(text, painter.font(), &writer);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // This is the width inside the margins: 180 mm on portrait A4, 267 mm on landscape.
    line.setLineWidth(writer.width());
  }
  layout.endLayout();
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    // A new page starts only when something is already on the current one, so a line taller than a
    // page never leaves an empty page behind.
    if (top > 0 && top + line.height() > writer.height()) {
      writer.newPage();
      top = 0;
    }
    // Line positions are relative to the layout, so subtracting y places each line at `top`.
    line.draw(&painter, QPointF(0, top - line.y()));
    top += line.height();
  }
}

}  // namespace

std::optional<std::string> textPdf(const std::vector<std::string>& lines, const std::string& title,
                                   PageOrientation orientation, PaperSize paper) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::nullopt;
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator(QStringLiteral("Quillmark"));
    writer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(paper.widthMm, paper.heightMm), QPageSize::Millimeter),
        orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) return std::nullopt;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(kFontPoints);
    painter.setFont(font);
    double top = 0;
    for (const auto& line : lines) drawLine(writer, painter, QString::fromStdString(line), top);
    if (!painter.end()) return std::nullopt;
  }
  return bytes.toStdString();
}

}  // namespace qm::platform
