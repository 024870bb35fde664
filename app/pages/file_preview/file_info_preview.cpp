/*
 * Builds the file preview panel that open dialogs host and fills its two-column list. FileInfoList
 * adapts the QTreeWidget to the ListSink that the reader bindings write into. previewFile clears
 * the list and shows the file name. It then asks the binding picked by the path's ending for a
 * header summary, and appends the file-system times. The panel is laid out from design sizes in
 * twips, and DoCheapThings must run after every resize so that the list's border stays outside its
 * clipping box.
 */
#include "app/pages/file_preview/file_info_preview.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTreeWidget>

#include "app/bindings/core/file_info/mod_file_info.h"
#include "app/bindings/lumo/lumo_binding.h"
#include "app/bindings/qn/qn_binding.h"
#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/bindings/teal/teal_binding.h"
#include "app/bindings/vel/vel_binding.h"
#include "app/controls/common/ole_color.h"
#include "app/controls/visual/b8_grad_line.h"
#include "app/services/helpers/twips.h"
#include "app/services/program/program_context.h"

namespace qm::pages {
namespace {

// The panel's design size and places, in twips.
constexpr int kPanelWidth = 5970;
constexpr int kPanelHeight = 5040;
constexpr int kListTop = 480;
constexpr int kListLeft = 1200;
// The clipping box reaches this far beyond the panel's right and bottom edges.
constexpr int kBeyondRight = 170;
constexpr int kBeyondBottom = 112;
// The list starts this far outside its clipping box, hiding its border.
constexpr int kListBorder = 30;

// The bold face is for the caption label and the plain one for the file name, both at 8.25 points.
QFont tahoma(bool bold) {
  QFont font("Tahoma");
  font.setPointSizeF(8.25);
  font.setBold(bold);
  return font;
}

}  // namespace

void FileInfoList::clear() { list_.clear(); }

// The text before the first tab goes to column 0 and the rest to column 1; for "Start\t\t12:00"
// the tab is at 5, valueStart skips to 7, and the value is "12:00".
void FileInfoList::appendLine(const std::string& line) {
  const QString text = QString::fromStdString(line);
  const auto tab = text.indexOf('\t');
  auto* item = new QTreeWidgetItem(&list_);
  item->setText(0, tab < 0 ? text : text.left(tab));
  // Further tabs only step on to the value column.
  if (tab >= 0) {
    auto valueStart = tab + 1;
    while (valueStart < text.size() && text[valueStart] == '\t') ++valueStart;
    item->setText(1, text.mid(valueStart));
  }
  // Each line is scrolled into view as it comes; previewFile returns to the top once all are
  // written.
  list_.scrollToItem(item);
}

void FileInfoList::setBackgroundColour(std::uint32_t colour) {
  QPalette palette = list_.palette();
  // A colour that OleColor cannot resolve leaves the list white.
  palette.setColor(QPalette::Base, controls::OleColor(colour).toColor(palette).value_or(Qt::white));
  list_.setPalette(palette);
}

std::size_t FileInfoList::lineCount() const { return static_cast<std::size_t>(list_.topLevelItemCount()); }

// list_ wraps the tree created two initialisers earlier; this works only because lst_fileinfo is
// declared before list_, and members are initialised in declaration order.
FileInfoPreview::FileInfoPreview(services::ProgramContext& context, const bindings::ReaderFunctions& readers,
                                 QWidget* parent)
    : QWidget(parent),
      lbl_manuopeninfo(new QLabel("Information:", this)),
      lblFileName(new controls::b8GradLine(context.screen, this)),
      pic_fileinfo(new QWidget(this)),
      lst_fileinfo(new QTreeWidget(pic_fileinfo)),
      context_(context),
      readers_(readers),
      list_(*lst_fileinfo) {
  setObjectName("pBack");
  setAutoFillBackground(true);
  // Window and Base both white, so the panel and the list's field blend into one surface.
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::Base, Qt::white);
  setPalette(white);
  const services::ScreenResolution& screen = context.screen;
  // These turn design twips into pixels for the current screen.
  const auto x = [&](int twips) { return qRound(services::fkt_twipstopixelsx(screen, twips)); };
  const auto y = [&](int twips) { return qRound(services::fkt_twipstopixelsy(screen, twips)); };
  // Only the panel takes its design size here; the list is placed by DoCheapThings once a resize
  // arrives.
  resize(x(kPanelWidth), y(kPanelHeight));

  lbl_manuopeninfo->setObjectName("lbl_manuopeninfo");
  lbl_manuopeninfo->setFont(tahoma(true));
  lbl_manuopeninfo->setGeometry(x(60), y(120), x(1200), y(315));
  lblFileName->setObjectName("lblFileName");
  lblFileName->setFont(tahoma(false));
  lblFileName->setColor1(controls::OleColor(0xFFFFFF));
  lblFileName->setColor2(controls::OleColor(0xE0E0E0));
  lblFileName->setForeColor(controls::OleColor(0));
  lblFileName->setGeometry(x(1560), y(120), x(4575), y(315));
  pic_fileinfo->setObjectName("pic_fileinfo");
  lst_fileinfo->setObjectName("lst_fileinfo");
  // Label and value columns make a read-only display: no header, no tree decoration, no selection
  // or focus.
  lst_fileinfo->setColumnCount(2);
  lst_fileinfo->setHeaderHidden(true);
  lst_fileinfo->setRootIsDecorated(false);
  lst_fileinfo->setSelectionMode(QAbstractItemView::NoSelection);
  lst_fileinfo->setFocusPolicy(Qt::NoFocus);
  // Columns fit their contents and do not stretch, so a long value widens the list and brings up
  // the horizontal scroll bar.
  lst_fileinfo->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  lst_fileinfo->header()->setStretchLastSection(false);
  lst_fileinfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_.setBackgroundColour(services::kListBackgroundWhite);
}

void FileInfoPreview::DoCheapThings() {
  const services::ScreenResolution& screen = context_.screen;
  // The current size goes back into twips so the layout below works in design units.
  const int panelWidth = qRound(services::fkt_pixeltotwipsx(screen, width()));
  const int panelHeight = qRound(services::fkt_pixeltotwipsy(screen, height()));
  // At the design width of 5970 the box is 5970 - 1200 + 170 = 4940 wide, so it reaches 170 twips
  // past the panel's right edge, where the panel clips it.
  const int boxWidth = panelWidth - kListLeft + kBeyondRight;
  const int boxHeight = panelHeight - kListTop + kBeyondBottom;
  const auto x = [&](int twips) { return qRound(services::fkt_twipstopixelsx(screen, twips)); };
  const auto y = [&](int twips) { return qRound(services::fkt_twipstopixelsy(screen, twips)); };
  pic_fileinfo->setGeometry(x(kListLeft), y(kListTop), x(boxWidth), y(boxHeight));
  // The list starts at -30 inside the box, and the box clips its children, so the list's top and
  // left border are cut off; with width 4940 + 30 its right edge meets the box's.
  lst_fileinfo->setGeometry(x(-kListBorder), y(-kListBorder), x(boxWidth + kListBorder), y(boxHeight + kListBorder));
}

void FileInfoPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The base handler runs first so width() and height() already hold the new size.
  DoCheapThings();
}

void FileInfoPreview::clear() {
  lblFileName->setCaption({});
  list_.clear();
}

void FileInfoPreview::previewFile(const QString& path, bool withLumo) {
  try {
    list_.clear();
    // lastIndexOf gives -1 when there is no '/', so mid(0) keeps the whole path.
    lblFileName->setCaption(path.mid(path.lastIndexOf('/') + 1));
    const std::string file = path.toStdString();
    // The summary comes first, so the times are always the last lines.
    showSummary(file, withLumo);
    bindings::fkt_ReadFileTimesInfo(context_, file, list_);
    // Each line scrolled into view as it came; the summary reads from its top.
    lst_fileinfo->scrollToTop();
  } catch (...) {
    // The file went since the dialog listed it: the list keeps what it shows.
  }
}

// The last three characters are upper-cased, so "run.vds" and "RUN.VDS" both choose the Vel
// reader; a path shorter than three characters matches nothing.
void FileInfoPreview::showSummary(const std::string& path, bool withLumo) {
  const QString ending = QString::fromStdString(path).right(3).toUpper();
  if (ending == "VDS" || ending == "VEV") {
    bindings::DllVelFileAccess(context_, readers_.vel).fkt_ReadVelFileInfo(path, list_);
  } else if (ending == "VSE" || ending == "VSD" || ending == "VAD" || ending == "VAE") {
    bindings::DllSorrelFileAccess(context_, readers_.sorrel).fkt_ReadSorrelFileInfo(path, list_);
  } else if (ending == "VBD" || ending == "VBE") {
    // The Teal reader also takes the Sorrel reader's date conversion.
    bindings::DllTealFileAccess(context_, readers_.teal, readers_.sorrel.DllSorreltoDateTime)
        .fkt_ReadTealFileInfo(path, list_);
  } else if (ending == "QND" || ending == "QNS") {
    bindings::DllQNFileAccess(context_, readers_.qn).fkt_ReadQNFileInfo(path, list_);
  } else if (withLumo && (ending == "LDS" || ending == "LEV")) {
    bindings::DllLumoFileAccess(context_, readers_.lumo).fkt_ReadLumoFileInfo(path, list_);
  } else {
    // An unknown ending, or a Lumo file without withLumo, shows an empty list and undoes any
    // background colour a previous summary set.
    list_.clear();
    list_.setBackgroundColour(services::kListBackgroundWhite);
  }
}

}  // namespace qm::pages
