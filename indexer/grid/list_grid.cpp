/*
 * Implements the grid control on top of its GridModel, which holds the columns and items; the
 * constructor points the model's callbacks at this widget's drawing, refresh and signals. Most
 * property setters store the value, refresh or redraw as needed, and emit PropertyChanged with the
 * stored name through report. The scroll bars count rows and columns, not pixels: the vertical
 * value is the top row and the horizontal value is the first shown column, and painting reads
 * both. While Redraw is off, RequestRefresh only sets pending flags, and setRedraw(true) carries
 * them out. InitProperties, ReadProperties and WriteProperties share one set of default values.
 */
#include "indexer/grid/list_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "app/controls/common/round_half_even.h"
#include "app/controls/visual/property_font.h"
#include "indexer/grid/grid_error.h"
#include "indexer/grid/grid_find.h"
#include "indexer/grid/grid_format_string.h"
#include "indexer/grid/grid_sort.h"

namespace qm::indexer {
namespace {

// System colour indexes passed to OleColor::systemColor through system(); the same indexes give
// the defaults in InitProperties, ReadProperties and WriteProperties.
constexpr std::uint32_t kWindowBackground = 5;
constexpr std::uint32_t kWindowText = 8;
constexpr std::uint32_t kHighlight = 13;
constexpr std::uint32_t kHighlightText = 14;
constexpr std::uint32_t kButtonFace = 15;
constexpr std::uint32_t kButtonText = 18;
// Pixels kept free at the left of the first shown column for the check box; CellSpan moves that
// cell's left edge right by this amount and shrinks its width to match.
constexpr int kCheckBoxGutter = 15;
// A text box border takes two pixels on each side of the rows.
constexpr int kBorderAllowance = 4;

OleColor system(std::uint32_t index) { return OleColor::systemColor(index); }

// The four colours a theme replaces. ApplyThemeColors sets the back and fore colours from system
// colours instead.
struct ThemeScheme {
  OleColor backColorSel;
  OleColor foreColorSel;
  OleColor focusRectColor;
  OleColor gridColor;
};

// The colour schemes of ThemeColor 1 to 3.
const ThemeScheme kThemeSchemes[] = {
    {system(kHighlight), system(kHighlightText), OleColor(0x00FFFF), OleColor(0xC0C0C0)},
    {OleColor(0xF1D8C9), OleColor(0x9C613B), OleColor(0x9C613B), OleColor(0xEBEBEB)},
    {OleColor(0x8FC5B5), OleColor(0xE1F9F7), OleColor(0x385D3F), OleColor(0xC0FFC0)},
};

}  // namespace

// The model turns sizes into pixels through these lambdas, so model sizes follow ScaleUnits and
// the screen's logical DPI at the time of each call.
ListGrid::ListGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  model_.toPixels = [this](double value) { return toPixels(value, Axis::Horizontal); };
  model_.toPixelsVertical = [this](double value) { return toPixels(value, Axis::Vertical); };
  model_.events.repaint = [this] { DrawGrid(false); };
  model_.events.requestRefresh = [this] { RequestRefresh(); };
  model_.events.itemCountChanged = [this] { emit ItemCountChanged(); };
  model_.events.selectionChanged = [this] { emit SelectionChanged(); };
  model_.events.rowColChanged = [this] { emit RowColChanged(); };
  // swap is a reference: a directly connected slot sets it during the emit, and the model reads it
  // after the callback returns.
  model_.events.customSort = [this](bool ascending, int col, QString value1, QString value2, bool& swap) {
    emit CustomSort(ascending, col, std::move(value1), std::move(value2), swap);
  };
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // A step of one moves the bars by one row or one column, because their values are row and column
  // indexes.
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->setSingleStep(1);
    bar->setPageStep(5);
  }
  // Qt emits actionTriggered after it moves sliderPosition but before it sets value, so
  // onScrollAction can compare the two and apply the move itself.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { onScrollAction(Qt::Horizontal, action); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { onScrollAction(Qt::Vertical, action); });
  // With ScrollTrack off, dragging the slider moves it without repainting (see onScrollAction), so
  // one full redraw happens on release.
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    connect(bar, &QScrollBar::sliderReleased, this, [this] {
      if (!scrollTrack_) DrawGrid(true);
    });
  }
  // Both bars start hidden; UpdateScrollBars shows each one only when the content overflows or,
  // for the horizontal bar, when it is already scrolled.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  // The default clock is a function-local static timer, so every grid reads one shared start
  // point, set the first time any grid reads the clock; setClock can replace it.
  clock_ = [] {
    static const QElapsedTimer started = [] {
      QElapsedTimer timer;
      timer.start();
      return timer;
    }();
    return static_cast<std::uint32_t>(started.elapsed());
  };
  constexpr int kAutoScrollPauseMs = 25;
  // Each timeout runs one autoScrollStep, so auto-scroll moves at most once every 25 ms.
  autoScrollTimer_.setInterval(kAutoScrollPauseMs);
  connect(&autoScrollTimer_, &QTimer::timeout, this, [this] { autoScrollStep(); });
  // The editor is a child of the viewport so it sits over the cell area. It stays hidden until an
  // edit starts, and its events pass through eventFilter.
  txtEdit_ = new QLineEdit(viewport());
  txtEdit_->setObjectName("txtEdit");
  txtEdit_->setFrame(false);
  txtEdit_->hide();
  txtEdit_->installEventFilter(this);
  // Runs last because InitProperties calls UpdateScrollBars, which needs the scroll bars and the
  // viewport set up above.
  InitProperties();
}

ListGrid::~ListGrid() = default;

services::ScreenResolution ListGrid::screen() const {
  return {static_cast<double>(logicalDpiX()), static_cast<double>(logicalDpiY())};
}

// Converts a value in the current ScaleUnits to pixels along the given axis at the widget's
// logical DPI.
double ListGrid::toPixels(double value, Axis axis) const { return scaleToPixels(scaleUnits_, value, axis, screen()); }

void ListGrid::report(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }

// Content.

int ListGrid::AddColumn(const QString& caption, float width, int alignment, int dataType, const QString& format) {
  return model_.AddColumn(caption, width, alignment, dataType, format);
}

int ListGrid::AddItem(const QString& item, int index, bool checked) { return model_.AddItem(item, index, checked); }

void ListGrid::RemoveItem(int index) { model_.RemoveItem(index); }

// Clears the pointer state for the hot header, the pressed cell, column sizing and auto-scroll,
// since those indexes may name rows or columns that no longer exist.
void ListGrid::Clear() {
  model_.Clear();
  hotHeaderCol_ = -1;
  downRow_ = -1;
  downCol_ = -1;
  sizingCol_ = -1;
  autoScrollDir_ = 0;
}

void ListGrid::setCacheIncrement(int value) {
  model_.setCacheIncrement(value);
  report("CacheIncrement");
}

// Redraws only when the model reports a change. Unlike the private SetRowCol, this does not scroll
// the cell into view.
void ListGrid::setRow(int value) {
  if (model_.SetRowCol(value, model_.Col())) DrawGrid(false);
}

void ListGrid::setCol(int value) {
  if (model_.SetRowCol(model_.Row(), value)) DrawGrid(false);
}

// Adds up the widths of visible columns from the first shown column up to col; a hidden col still
// returns its own width. Example: first column 0, visible widths 50 and 80, col 2 gives {130,
// width}. With check boxes on, a col with no visible column before it gives {15, width - 15}, so
// 60 becomes {15, 45}. Any col left of the first shown column gives {-1, 0}.
std::pair<int, int> ListGrid::CellSpan(int col) const {
  const int first = firstColumn();
  if (col < first) return {-1, 0};
  int left = 0;
  int shown = 0;
  for (int c = first; c < col; ++c) {
    const GridColumn& column = model_.column(c);
    if (!column.Visible) continue;
    left += column.WidthPx;
    ++shown;
  }
  const int width = model_.column(col).WidthPx;
  if (checkBoxes_ && shown == 0) return {kCheckBoxGutter, width - kCheckBoxGutter};
  return {left, width};
}

int ListGrid::ColLeft(int index) const {
  model_.column(index);
  // Returns -1 for a column scrolled off to the left.
  return CellSpan(index).first;
}

// Starts below the header and adds the height of each row from TopRow up to index. Example: header
// 20, rows of 18, TopRow 3, index 5 gives 20 + 36 = 56. An index above TopRow gives just the
// header height.
int ListGrid::RowTop(int index) const {
  model_.itemAt(index);
  int y = HeaderHeight();
  for (int row = TopRow(); row < index; ++row) y += model_.itemAt(row).Height;
  return y;
}

// Image numbers at or above zero are returned as they are. A negative value holds a negated
// image-list index and is returned as that image's key; without an image list it throws subscript
// out of range.
QVariant ListGrid::ItemImage(int index) const {
  const int image = model_.itemAt(index).Image;
  if (image >= 0) return image;
  if (!imageList_) throw GridError(GridError::kSubscriptOutOfRange);
  return imageList_->key(-image);
}

void ListGrid::setItemImage(int index, const QVariant& value) {
  GridItem& item = model_.itemAt(index);
  bool isNumber = false;
  const double number = value.toDouble(&isNumber);
  // A number outside the int32 range stores 0 and returns without a redraw. Other numbers round
  // half to even, so 2.5 becomes 2 and 3.5 becomes 4.
  if (isNumber) {
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
      item.Image = 0;
      return;
    }
    item.Image = controls::roundHalfEven(number);
  } else {
    // A text is looked up as an image-list key and stored negated. An unknown key, or no image
    // list, stores 0 and returns without a redraw.
    const std::optional<int> found = imageList_ ? imageList_->indexOf(value.toString()) : std::nullopt;
    if (!found) {
      item.Image = 0;
      return;
    }
    item.Image = -*found;
  }
  DrawGrid(false);
}

// Sorting and searching.

void ListGrid::Sort(int sort, int sortType, int subSort, int subSortType) {
  // An open edit must be committed first; if EndEdit refuses, nothing is sorted and SortComplete
  // is not emitted.
  if (!EndEdit()) return;
  indexer::Sort(model_, sort, sortType, subSort, subSortType);
  DrawGrid(true);
  emit SortComplete();
}

int ListGrid::FindItem(const QString& searchText, int searchColumn, int searchMode, bool matchCase) const {
  // -1 means the column chosen by the SearchColumn property.
  return indexer::FindItem(model_, searchText, searchColumn == -1 ? searchColumn_ : searchColumn, searchMode,
                           matchCase);
}

void ListGrid::setColumnSort(bool value) {
  columnSort_ = value;
  report("ColumnSort");
}

void ListGrid::setSearchColumn(int value) {
  searchColumn_ = value;
  report("SearchColumn");
}

void ListGrid::setFormatString(const QString& value) {
  formatString_ = value;
  // The text is stored for WriteProperties and applied to the model's columns at once;
  // ReadProperties applies the stored text again after loading.
  applyFormatString(model_, value);
  RequestRefresh();
  report("FormatString");
}

// Appearance.

void ListGrid::setBackColor(OleColor value) {
  // The model keeps the raw back and fore colours because it reads them itself.
  model_.backColor = value.value();
  DrawGrid(false);
  report("BackColor");
}

void ListGrid::setBackColorBkg(OleColor value) {
  backColorBkg_ = value;
  RequestRefresh();
  report("BackColorBkg");
}

void ListGrid::setBackColorEdit(OleColor value) {
  backColorEdit_ = value;
  report("BackColorEdit");
}

void ListGrid::setBackColorFixed(OleColor value) {
  backColorFixed_ = value;
  report("BackColorFixed");
}

void ListGrid::setBackColorSel(OleColor value) {
  backColorSel_ = value;
  RequestRefresh();
  report("BackColorSel");
}

void ListGrid::setBorderStyle(int value) {
  borderStyle_ = value;
  GridModel::to16(value);
  // Only style 1 draws a frame. ItemsVisible also takes kBorderAllowance off the height for that
  // style only.
  setFrameShape(value == 1 ? QFrame::Box : QFrame::NoFrame);
  report("BorderStyle");
}

void ListGrid::setCheckBoxes(bool value) {
  checkBoxes_ = value;
  RequestRefresh();
  report("CheckBoxes");
}

void ListGrid::setDisplayEllipsis(bool value) {
  displayEllipsis_ = value;
  RequestRefresh();
  report("DisplayEllipsis");
}

void ListGrid::setFocusRectColor(OleColor value) {
  focusRectColor_ = value;
  report("FocusRectColor");
}

void ListGrid::setFocusRectMode(int value) {
  focusRectMode_ = value;
  RequestRefresh();
  report("FocusRectMode");
}

void ListGrid::setFocusRectStyle(int value) {
  focusRectStyle_ = value;
  RequestRefresh();
  report("FocusRectStyle");
}

void ListGrid::setFont(const QFont& value) {
  font_ = value;
  // font_ drives HeaderHeight and is saved by WriteProperties. The widget's own font is set as
  // well so that Qt uses the same font.
  QAbstractScrollArea::setFont(value);
  report("Font");
}

void ListGrid::setForeColor(OleColor value) {
  // Stored without a repaint; the new colour appears at the next draw.
  model_.foreColor = value.value();
  report("ForeColor");
}

void ListGrid::setForeColorEdit(OleColor value) {
  foreColorEdit_ = value;
  report("ForeColorEdit");
}

void ListGrid::setForeColorFixed(OleColor value) {
  foreColorFixed_ = value;
  report("ForeColorFixed");
}

void ListGrid::setForeColorSel(OleColor value) {
  foreColorSel_ = value;
  RequestRefresh();
  report("ForeColorSel");
}

void ListGrid::setForeColorTotals(OleColor value) {
  foreColorTotals_ = value;
  RequestRefresh();
  report("ForeColorTotals");
}

void ListGrid::setGridColor(OleColor value) {
  gridColor_ = value;
  DrawGrid(false);
  report("GridColor");
}

void ListGrid::setGridLines(bool value) {
  gridLines_ = value;
  RequestRefresh();
  report("GridLines");
}

void ListGrid::setGridLineWidth(int value) {
  gridLineWidth_ = value;
  DrawGrid(false);
  report("GridLineWidth");
}

void ListGrid::setHotHeaderTracking(bool value) {
  hotHeaderTracking_ = value;
  // Turning tracking off draws the header again into the existing back buffer, so any hot-column
  // look drawn earlier is replaced. Without a buffer there is nothing to redraw.
  if (!value && !backBuffer_.isNull()) {
    QPainter painter(&backBuffer_);
    DrawHeader(painter);
  }
  report("HotHeaderTracking");
}

void ListGrid::setImageList(GridImageList* value) {
  // imageList_ is a QPointer, so it reads as null once the list is destroyed. No property name is
  // reported for this setter.
  imageList_ = value;
  RequestRefresh();
}

void ListGrid::setProgressBarColor(OleColor value) {
  progressBarColor_ = value;
  DrawGrid(false);
  report("ProgressBarColor");
}

void ListGrid::setRowHeightMin(int value) {
  model_.rowHeightMin = value;
  RequestRefresh();
  report("RowHeightMin");
}

void ListGrid::setScaleUnits(int value) {
  scaleUnits_ = value;
  report("ScaleUnits");
}

void ListGrid::ApplyThemeColors() {
  // Only themes 1 to 3 have a scheme; 0 and any other value leave every colour as it is.
  // ReadProperties calls this after reading the stored colours, so an active theme overrides them.
  if (themeColor_ < 1 || themeColor_ > static_cast<int>(std::size(kThemeSchemes))) return;
  const ThemeScheme& scheme = kThemeSchemes[themeColor_ - 1];
  // A theme also resets the back and fore colours to the system window colours, whatever was set
  // before.
  model_.backColor = system(kWindowBackground).value();
  model_.foreColor = system(kWindowText).value();
  backColorSel_ = scheme.backColorSel;
  foreColorSel_ = scheme.foreColorSel;
  focusRectColor_ = scheme.focusRectColor;
  gridColor_ = scheme.gridColor;
}

void ListGrid::setThemeColor(int value) {
  themeColor_ = value;
  ApplyThemeColors();
  DrawGrid(true);
  report("ThemeColor");
}

void ListGrid::setThemeStyle(int value) {
  themeStyle_ = value;
  DrawGrid(true);
  report("ThemeStyle");
}

// Input and editing settings.

void ListGrid::setAllowUserResizing(int value) {
  allowUserResizing_ = value;
  report("AllowUserResizing");
}

void ListGrid::setEditable(bool value) {
  editable_ = value;
  report("Editable");
}

void ListGrid::setEditTrigger(int value) {
  editTrigger_ = value;
  report("EditTrigger");
}

void ListGrid::setFullRowSelect(bool value) {
  fullRowSelect_ = value;
  RequestRefresh();
  report("FullRowSelect");
}

void ListGrid::setMultiSelect(bool value) {
  model_.multiSelect = value;
  // Turning multi-select off clears the selected flag on every item, leaving only the current row
  // as the selection.
  if (!value) {
    for (int row = 0; row < model_.ItemCount(); ++row) SetFlag(model_.itemAt(row).Flags, FlagSelected, false);
    RequestRefresh();
  }
  report("MultiSelect");
}

// Layout and scrolling.

int ListGrid::RowHeight() const { return model_.RowHeight(); }

int ListGrid::HeaderHeight() const {
  constexpr int kHeaderPadding = 4;
  // The header is the font height plus 4, or one row height if that is taller. Example: font 15
  // and row 18 give 19; font 15 and row 22 give 22.
  return std::max(QFontMetrics(font_).height() + kHeaderPadding, RowHeight());
}

int ListGrid::ItemsVisible() const {
  const int border = borderStyle_ == 1 ? kBorderAllowance : 0;
  // Rounds half to even, so a row shown at least half, and more in some cases, still counts.
  // Example: height 200, header 20, border 4 gives 176 / 18 = 9.78, which counts as 10 rows.
  return controls::roundHalfEven(static_cast<double>(viewport()->height() - HeaderHeight() - border) / RowHeight());
}

int ListGrid::TopRow() const { return verticalScrollBar()->value(); }

int ListGrid::firstColumn() const { return horizontalScrollBar()->value(); }

void ListGrid::setTopRow(int value) {
  // The itemAt call applies the model's index check before anything moves. The bar value is then
  // clamped to its maximum, and the current row moves to value with bring-into-view.
  model_.itemAt(value);
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(std::min(value, bar->maximum()));
  SetRowCol(value, model_.Col(), true);
  DrawGrid(false);
}

bool ListGrid::SetRowCol(int row, int col, bool bringIntoView) {
  // When the model refuses the move, nothing scrolls and Scroll is not emitted.
  if (!model_.SetRowCol(row, col)) return false;
  if (!bringIntoView) return true;
  QScrollBar* horizontal = horizontalScrollBar();
  if (col >= 0) {
    auto span = CellSpan(col);
    int steps = 0;
    if (span.first < 0) {
      // Steps past the position where the column's left is 0, so that it
      // ends second from the left unless it is the first column.
      const int limit = horizontal->value() - horizontal->minimum() + 1;
      while (span.first <= 0 && steps < limit) {
        horizontal->setValue(horizontal->value() - 1);
        ++steps;
        span = CellSpan(col);
      }
    } else {
      // Scrolls right one column at a time until the cell's right edge lies inside the viewport,
      // or until the steps run out.
      const int limit = horizontal->maximum() - horizontal->value() + 1;
      while (viewport()->width() <= span.first + model_.column(col).WidthPx && steps < limit) {
        horizontal->setValue(horizontal->value() + 1);
        ++steps;
        span = CellSpan(col);
      }
    }
    // Back at the leftmost position, the bars are updated again so the horizontal bar can hide if
    // the columns now fit.
    if (horizontal->value() == horizontal->minimum()) UpdateScrollBars();
  }
  QScrollBar* vertical = verticalScrollBar();
  // The vertical bar moves at most one row per call, up or down, even if the row is further away.
  if (row >= 0 && row < vertical->value()) {
    vertical->setValue(vertical->value() - 1);
  } else if (row > vertical->value() + ItemsVisible() - 1) {
    vertical->setValue(vertical->value() + 1);
  }
  // Emitted after every accepted move with bring-into-view, even when no bar moved.
  emit Scroll();
  return true;
}

// Suspends do not nest: a second suspend does nothing, and one resume restores the Redraw value
// saved by the first.
void ListGrid::SuspendRedraw(bool resume) {
  if (resume) {
    if (!suspended_) return;
    suspended_ = false;
    redraw_ = savedRedraw_;
    return;
  }
  if (suspended_) return;
  suspended_ = true;
  savedRedraw_ = redraw_;
  redraw_ = false;
}

void ListGrid::UpdateScrollBars() {
  // The count lets tests see how many updates ran while Redraw held them back.
  ++scrollBarUpdateCount_;
  int total = 0;
  for (const GridColumn& column : model_.Columns()) {
    if (column.Visible) total += column.WidthPx;
  }
  QScrollBar* horizontal = horizontalScrollBar();
  // The horizontal range runs up to the column count. The bar shows when the visible widths
  // overflow the viewport, or when it is scrolled at all, so the user can scroll back.
  horizontal->setRange(0, model_.Cols());
  const bool fits = viewport()->width() >= total;
  setHorizontalScrollBarPolicy(!fits || horizontal->value() > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

  QScrollBar* vertical = verticalScrollBar();
  const int visible = ItemsVisible();
  const bool needed = model_.ItemCount() > visible;
  // When items overflow, the maximum is the count minus the visible rows, so the last row can
  // reach the bottom. Example: 50 items with 10 visible gives a range of 0 to 40. Otherwise the
  // maximum is LastItem, and at least 0.
  vertical->setRange(0, needed ? model_.ItemCount() - visible : std::max(0, model_.LastItem()));
  setVerticalScrollBarPolicy(needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void ListGrid::RequestRefresh() {
  if (redraw_) {
    // With Redraw on, metrics, bars and the picture are all rebuilt at once; with Redraw off, both
    // pending flags are set so setRedraw(true) can finish the work later.
    Refresh();
  } else {
    repaintPending_ = true;
    scrollUpdatePending_ = true;
  }
}

void ListGrid::Refresh() {
  UpdateMetrics();
  UpdateScrollBars();
  DrawGrid(true);
}

void ListGrid::setRedraw(bool value) {
  redraw_ = value;
  // Turning Redraw on carries out what was held back. Turning it off drops both pending flags, so
  // changes requested before that point are not replayed.
  if (value) {
    if (scrollUpdatePending_) UpdateScrollBars();
    if (repaintPending_) {
      UpdateMetrics();
      DrawGrid(false);
    }
  } else {
    repaintPending_ = false;
  }
  scrollUpdatePending_ = false;
  report("Redraw");
}

void ListGrid::setScrollTrack(bool value) {
  scrollTrack_ = value;
  report("ScrollTrack");
}

void ListGrid::onScrollAction(Qt::Orientation orientation, int action) {
  QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  // The target is the slider position Qt has already worked out for this action; when it equals
  // the current value, nothing happens.
  const int target = bar->sliderPosition();
  if (target == bar->value()) return;
  // Dragging the slider repaints only when ScrollTrack is on; every other action always repaints.
  // Any open edit is ended first, and its result is not checked.
  const bool repaint = action != QAbstractSlider::SliderMove || scrollTrack_;
  EndEdit();
  bar->setValue(target);
  if (repaint) DrawGrid(true);
  emit Scroll();
}

void ListGrid::UpdateMetrics() {
  constexpr int kSmallRow = 16;
  constexpr int kCheckBoxInset = 4;
  constexpr int kTextInset = 3;
  constexpr int kImageGap = 2;
  constexpr int kEllipsisFlags = 0x40020;
  constexpr int kSingleLineFlag = 0x20;
  const int rowHeight = RowHeight();
  // The check box side is the row height minus 4 for rows up to 16 pixels, and 16 otherwise; a
  // 14-pixel row gives a 10-pixel box.
  metrics_.CheckBoxSize = rowHeight <= kSmallRow ? rowHeight - kCheckBoxInset : kSmallRow;
  metrics_.TextLeft = checkBoxes_ ? metrics_.CheckBoxSize : kTextInset;
  // The image starts where the text would start without an image; the text then moves right by the
  // image width plus 2.
  metrics_.ImageLeft = metrics_.TextLeft;
  metrics_.ImageTop = 0;
  if (imageList_) {
    // Centres the image in the row: a row of 20 with an image of 16 gives a top of 2.
    metrics_.ImageTop = controls::roundHalfEven((rowHeight - imageList_->imageSize().height()) / 2.0);
    metrics_.TextLeft += imageList_->imageSize().width() + kImageGap;
  }
  metrics_.headerHeight = HeaderHeight();
  metrics_.TextFlags = displayEllipsis_ ? kEllipsisFlags : kSingleLineFlag;
}

// Lifecycle.

void ListGrid::InitProperties() {
  // Uses the parent's font, or the application font without a parent. Each value below matches the
  // fallback used by ReadProperties and WriteProperties.
  font_ = parentWidget() ? parentWidget()->font() : QApplication::font();
  QAbstractScrollArea::setFont(font_);
  model_.backColor = system(kWindowBackground).value();
  backColorBkg_ = OleColor(0x808080);
  backColorEdit_ = OleColor(0xC0FFFF);
  backColorFixed_ = system(kButtonFace);
  backColorSel_ = system(kHighlight);
  model_.foreColor = system(kWindowText).value();
  foreColorEdit_ = system(kWindowText);
  foreColorFixed_ = system(kButtonText);
  foreColorSel_ = system(kHighlightText);
  foreColorTotals_ = OleColor(0xFF);
  gridColor_ = OleColor(0xC0C0C0);
  progressBarColor_ = OleColor(0x8080FF);
  borderStyle_ = 1;
  displayEllipsis_ = true;
  focusRectMode_ = 1;
  focusRectColor_ = OleColor(0xFFFF);
  focusRectStyle_ = 1;
  gridLines_ = true;
  gridLineWidth_ = 1;
  themeColor_ = 0;
  themeStyle_ = 2;
  allowUserResizing_ = 0;
  checkBoxes_ = false;
  columnHeaders_ = true;
  columnSort_ = false;
  editable_ = false;
  editTrigger_ = 2;
  fullRowSelect_ = true;
  hotHeaderTracking_ = true;
  model_.multiSelect = false;
  redraw_ = true;
  scrollTrack_ = true;
  model_.setCacheIncrement(10);
  enabled_ = true;
  formatString_.clear();
  locked_ = false;
  model_.rowHeightMin = 0;
  scaleUnits_ = 1;
  searchColumn_ = 0;
  setFrameShape(QFrame::Box);
  UpdateMetrics();
  UpdateScrollBars();
}

// Each key that is missing falls back to the default InitProperties sets. Fields are assigned
// directly, so no setter runs, nothing repaints and no PropertyChanged is emitted.
void ListGrid::ReadProperties(const controls::PropertyBag& store) {
  const auto color = [&](const char* key, OleColor fallback) { return store.ReadProperty<OleColor>(key, fallback); };
  const auto flag = [&](const char* key, bool fallback) { return store.ReadProperty<bool>(key, fallback); };
  const auto number = [&](const char* key, std::int32_t fallback) {
    return store.ReadProperty<std::int32_t>(key, fallback);
  };
  model_.backColor = color("BackColor", system(kWindowBackground)).value();
  backColorBkg_ = color("BackColorBkg", OleColor(0x808080));
  backColorEdit_ = color("BackColorEdit", OleColor(0xC0FFFF));
  backColorFixed_ = color("BackColorFixed", system(kButtonFace));
  backColorSel_ = color("BackColorSel", system(kHighlight));
  model_.foreColor = color("ForeColor", system(kWindowText)).value();
  foreColorEdit_ = color("ForeColorEdit", system(kWindowText));
  foreColorFixed_ = color("ForeColorFixed", system(kButtonText));
  foreColorSel_ = color("ForeColorSel", system(kHighlightText));
  foreColorTotals_ = color("ForeColorTotals", OleColor(0xFF));
  gridColor_ = color("GridColor", OleColor(0xC0C0C0));
  progressBarColor_ = color("ProgressBarColor", OleColor(0x8080FF));
  borderStyle_ = number("BorderStyle", 1);
  displayEllipsis_ = flag("DisplayEllipsis", true);
  focusRectColor_ = color("FocusRectColor", OleColor(0xFFFF));
  focusRectMode_ = number("FocusRectMode", 1);
  focusRectStyle_ = number("FocusRectStyle", 1);
  gridLines_ = flag("GridLines", true);
  gridLineWidth_ = number("GridLineWidth", 1);
  themeColor_ = number("ThemeColor", 0);
  themeStyle_ = number("ThemeStyle", 2);
  allowUserResizing_ = number("AllowUserResizing", 0);
  // The stored key is spelled "Checkboxes", as in WriteProperties; it differs from the reported
  // property name "CheckBoxes".
  checkBoxes_ = flag("Checkboxes", false);
  columnHeaders_ = flag("ColumnHeaders", true);
  columnSort_ = flag("ColumnSort", false);
  editable_ = flag("Editable", false);
  editTrigger_ = number("EditTrigger", 2);
  fullRowSelect_ = flag("FullRowSelect", true);
  hotHeaderTracking_ = flag("HotHeaderTracking", true);
  model_.multiSelect = flag("MultiSelect", false);
  redraw_ = flag("Redraw", true);
  scrollTrack_ = flag("ScrollTrack", true);
  model_.setCacheIncrement(number("CacheIncrement", 10));
  enabled_ = flag("Enabled", true);
  formatString_ = QString::fromStdString(store.ReadProperty<std::string>("FormatString", {}));
  locked_ = flag("Locked", false);
  model_.rowHeightMin = number("RowHeightMin", 0);
  scaleUnits_ = number("ScaleUnits", 1);
  searchColumn_ = number("SearchColumn", 0);
  const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
  // Without a stored "Font" key, the grid takes the ambient font of the parent or the application.
  font_ = store.contains("Font") ? controls::toQFont(store.ReadProperty<controls::PropertyFont>("Font", {})) : ambient;
  QAbstractScrollArea::setFont(font_);
  setFrameShape(borderStyle_ == 1 ? QFrame::Box : QFrame::NoFrame);
  // The format string is applied, then metrics are worked out, then the theme is applied over the
  // stored colours, and the bars are updated last.
  applyFormatString(model_, formatString_);
  UpdateMetrics();
  ApplyThemeColors();
  UpdateScrollBars();
}

void ListGrid::WriteProperties(controls::PropertyBag& store) const {
  // Each key is written with the same default ReadProperties falls back to, so a value written
  // here reads back the same.
  const auto color = [&](const char* key, OleColor value, OleColor fallback) {
    store.WriteProperty<OleColor>(key, value, fallback);
  };
  const auto flag = [&](const char* key, bool value, bool fallback) { store.WriteProperty<bool>(key, value, fallback); };
  const auto number = [&](const char* key, std::int32_t value, std::int32_t fallback) {
    store.WriteProperty<std::int32_t>(key, value, fallback);
  };
  const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
  // The font's default is the ambient font, the same one ReadProperties falls back to when the key
  // is missing.
  store.WriteProperty<controls::PropertyFont>("Font", controls::fromQFont(font_), controls::fromQFont(ambient));
  color("BackColor", BackColor(), system(kWindowBackground));
  color("BackColorBkg", backColorBkg_, OleColor(0x808080));
  color("BackColorEdit", backColorEdit_, OleColor(0xC0FFFF));
  color("BackColorFixed", backColorFixed_, system(kButtonFace));
  color("BackColorSel", backColorSel_, system(kHighlight));
  color("ForeColor", ForeColor(), system(kWindowText));
  color("ForeColorEdit", foreColorEdit_, system(kWindowText));
  color("ForeColorFixed", foreColorFixed_, system(kButtonText));
  color("ForeColorSel", foreColorSel_, system(kHighlightText));
  color("ForeColorTotals", foreColorTotals_, OleColor(0xFF));
  color("GridColor", gridColor_, OleColor(0xC0C0C0));
  color("ProgressBarColor", progressBarColor_, OleColor(0x8080FF));
  number("BorderStyle", borderStyle_, 1);
  flag("DisplayEllipsis", displayEllipsis_, true);
  number("FocusRectMode", focusRectMode_, 1);
  color("FocusRectColor", focusRectColor_, OleColor(0xFFFF));
  number("FocusRectStyle", focusRectStyle_, 1);
  flag("GridLines", gridLines_, true);
  number("GridLineWidth", gridLineWidth_, 1);
  number("ThemeColor", themeColor_, 0);
  number("ThemeStyle", themeStyle_, 2);
  number("AllowUserResizing", allowUserResizing_, 0);
  flag("Checkboxes", checkBoxes_, false);
  flag("ColumnHeaders", columnHeaders_, true);
  flag("ColumnSort", columnSort_, false);
  flag("Editable", editable_, false);
  number("EditTrigger", editTrigger_, 2);
  flag("FullRowSelect", fullRowSelect_, true);
  flag("HotHeaderTracking", hotHeaderTracking_, true);
  flag("MultiSelect", model_.multiSelect, false);
  flag("Redraw", redraw_, true);
  flag("ScrollTrack", scrollTrack_, true);
  number("CacheIncrement", model_.CacheIncrement(), 10);
  flag("Enabled", enabled_, true);
  store.WriteProperty<std::string>("FormatString", formatString_.toStdString(), {});
  flag("Locked", locked_, false);
  number("RowHeightMin", model_.rowHeightMin, 0);
  number("ScaleUnits", scaleUnits_, 1);
  number("SearchColumn", searchColumn_, 0);
}

// Window events.

void ListGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new size changes ItemsVisible and whether the columns fit, so the bars are updated before
  // the forced redraw.
  UpdateScrollBars();
  DrawGrid(true);
}

// The grid draws its rows from the scroll positions itself.
void ListGrid::scrollContentsBy(int /*dx*/, int /*dy*/) {}

void ListGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // A style or palette change redraws the grid and emits ThemeChanged.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
    DrawGrid(true);
    emit ThemeChanged();
  }
}

void ListGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // A disabled grid leaves its focus state and picture as they are.
  if (!enabled_) return;
  hasFocus_ = true;
  DrawGrid(true);
}

void ListGrid::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  if (!enabled_) return;
  hasFocus_ = false;
  DrawGrid(true);
}

}  // namespace qm::indexer
