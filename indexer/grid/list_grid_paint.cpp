// The grid's paint pass: header, rows, grid lines and focus rectangle drawn
// into the back buffer, which the paint event only copies to the screen.
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <qdrawutil.h>
#include <algorithm>
#include <cmath>

#include "app/controls/common/round_half_even.h"
#include "indexer/grid/grid_cell_format.h"
#include "indexer/grid/grid_drawing.h"
#include "indexer/grid/list_grid.h"

namespace qm::indexer {
namespace {

// Paints the grid into an off-screen pixmap, and the paint event only copies that pixmap to the
// screen. DrawGrid decides whether a pass runs now or is only marked as pending. paintPass fills
// the background and has DrawHeader lay out the visible columns, storing each column's Left and
// returning the total width. It then paints each row's fills, check boxes, image, progress bars
// and text, then the grid lines and the focus rectangle. The row pass reads the Left values
// written by the header step, so the header must be drawn first in each pass.
constexpr int kStateNormal = 1;
constexpr int kStateHot = 2;
constexpr int kStatePressed = 3;
constexpr std::uint32_t kButtonShadow = 16;
constexpr int kCellInset = 3;
constexpr int kArrowMinColumn = 8;
constexpr int kEllipsisFlag = 0x40000;
constexpr int kProgressMax = 100;

// Bits 1 and 2 choose centred or right text, and 2 wins because it is tested last. Bits 4 and 8
// choose vertical centre or bottom, and 4 wins. For example, flags 6 gives right and vertically
// centred, and 0 gives top-left.
Qt::Alignment alignmentOf(int flags) {
  Qt::Alignment alignment = Qt::AlignLeft;
  if (flags & 1) alignment = Qt::AlignHCenter;
  if (flags & 2) alignment = Qt::AlignRight;
  if (flags & 4) return alignment | Qt::AlignVCenter;
  if (flags & 8) return alignment | Qt::AlignBottom;
  return alignment | Qt::AlignTop;
}

// The style draws its check box in a square, centred in the box's area.
QRect checkSquare(const QRect& area) {
  const int side = std::min(area.width(), area.height());
  return QRect(area.left() + (area.width() - side) / 2, area.top() + (area.height() - side) / 2, side, side);
}

// A rectangle with no width draws nothing. Text is cut with a trailing ellipsis only when the
// ellipsis bit is set; otherwise it is drawn whole on one line.
void paintText(QPainter& painter, const QString& text, const QRect& rect, int flags) {
  if (rect.width() <= 0) return;
  const QString shown = (flags & kEllipsisFlag) ? painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width())
                                                : text;
  painter.drawText(rect, static_cast<int>(alignmentOf(flags)) | Qt::TextSingleLine, shown);
}

}  // namespace

QColor ListGrid::TranslateColor(OleColor color) const {
  // A colour that does not translate draws white.
  return color.toColor(palette()).value_or(QColor(Qt::white));
}

// Without force, a pass runs only while redraw_ is set. Otherwise the request is kept in
// repaintPending_ and the back buffer keeps its old picture.
void ListGrid::DrawGrid(bool force) {
  if (!force && !redraw_) {
    repaintPending_ = true;
    return;
  }
  ++passCount_;
  paintPass();
  // This only schedules the viewport's paint event, which then copies the newly painted buffer.
  viewport()->update();
  repaintPending_ = false;
}

void ListGrid::paintPass() {
  const QSize size = viewport()->size();
  // An empty viewport has nothing to paint, so the old buffer is kept.
  if (size.isEmpty()) return;
  // The buffer is reallocated only when the viewport size changes. Otherwise each pass paints over
  // the previous picture, which the full background fill below covers.
  if (backBuffer_.size() != size) backBuffer_ = QPixmap(size);
  QPainter painter(&backBuffer_);
  painter.setFont(font_);
  const int first = firstColumn();
  const int top = TopRow();
  const QColor grid = TranslateColor(gridColor_);
  visibleRows_ = ItemsVisible();
  painter.fillRect(backBuffer_.rect(), TranslateColor(backColorBkg_));
  // The header comes first because it sets each visible column's Left and returns the right edge
  // of the last one, which bounds the row fills and grid lines.
  const int total = DrawHeader(painter);

  const int headerHeight = metrics_.headerHeight;
  int y = headerHeight;
  // The range is inclusive, so up to visibleRows_ + 1 rows are painted and a partly shown last row
  // still appears; it never goes past the model's last item.
  const int lastRow = std::min(top + visibleRows_, model_.LastItem());
  const auto& columns = model_.Columns();
  QStyleOptionButton checkOption;
  checkOption.initFrom(this);
  for (int r = top; r <= lastRow; ++r) {
    const GridItem& item = model_.itemAt(r);
    const int h = item.Height;
    // Selection colours show only in multi-select or full-row-select mode; otherwise the selected
    // flag alone does not recolour the row.
    const bool selected = (model_.multiSelect || fullRowSelect_) && HasFlag(item.Flags, FlagSelected);
    QColor textColor;
    if (selected) {
      int start = 0;
      // With column 0 on screen, the strip left of the text keeps the normal back colour, so the
      // check box and image are not highlighted. With TextLeft 40 and column width 30, the
      // highlight starts at 30.
      if (first == 0) {
        start = std::min(columns[0].WidthPx, metrics_.TextLeft);
        // Fills start at y + 1 so the row's top pixel line is left for the horizontal grid line
        // drawn at y.
        fillGridRect(painter, 0, y + 1, start, y + h, TranslateColor(BackColor()));
      }
      fillGridRect(painter, start, y + 1, total, y + h, TranslateColor(backColorSel_));
      textColor = TranslateColor(foreColorSel_);
    } else {
      fillGridRect(painter, 0, y + 1, total, y + h, TranslateColor(BackColor()));
    }
    int x = 0;
    for (int c = first; c < static_cast<int>(columns.size()); ++c) {
      const GridColumn& column = columns[static_cast<std::size_t>(c)];
      // Hidden columns take no space because x does not advance for them.
      if (!column.Visible) continue;
      const int w = column.WidthPx;
      const GridCell& cell = item.Cells[c];
      // The save/restore pair undoes the per-cell clip and font, so nothing drawn in one cell
      // spills into the next cell or into the grid lines drawn later.
      painter.save();
      painter.setClipRect(x, y, w, h);
      // Selected rows use the selection text colour for every cell. Unselected cells use their
      // colour pair, and their background is refilled only when it differs from the grid's back
      // colour, which the row fill has already painted.
      if (!selected) {
        const GridColorPair& pair = model_.ColorPairs()[static_cast<std::size_t>(cell.ColorPair)];
        if (pair.BackColor != model_.backColor) fillGridRect(painter, x, y, x + w, y + h, TranslateColor(OleColor(pair.BackColor)));
        textColor = TranslateColor(OleColor(pair.ForeColor));
      }
      // The two-point QRect is inclusive, hence the -1; text keeps kCellInset pixels clear of each
      // side.
      QRect textRect(QPoint(x + kCellInset, y), QPoint(x + w - kCellInset - 1, y + h - 1));
      // Column 0 is reached only when first is 0, so x is 0 here and the check box, image and text
      // start use absolute positions from metrics_.
      if (c == 0) {
        if (checkBoxes_) {
          checkOption.rect = checkSquare(QRect(QPoint(kCellInset, y), QPoint(metrics_.CheckBoxSize - 1, y + h - 1)));
          checkOption.state = QStyle::State_Enabled |
                              (HasFlag(item.Flags, FlagChecked) ? QStyle::State_On : QStyle::State_Off);
          style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &checkOption, &painter, this);
        }
        if (imageList_ && item.Image != 0 && metrics_.ImageTop >= 0) {
          // The sign of the image index is dropped before lookup, and an index with no image draws
          // nothing.
          if (const auto image = imageList_->image(std::abs(item.Image))) {
            painter.drawPixmap(metrics_.ImageLeft, y + metrics_.ImageTop, *image);
          }
        }
        textRect = QRect(QPoint(metrics_.TextLeft + kCellInset, y), QPoint(w - kCellInset - 1, y + h - 1));
      }
      if (column.DataType == ColTypeCheckBox) {
        // Centres the box on the column using the Left that DrawHeader stored this pass, rounding
        // halves to even. Width 50, Left 100 and box size 13 give 118.5, which is drawn at 118.
        const int x0 = controls::roundHalfEven(w / 2.0 + column.Left - metrics_.CheckBoxSize / 2.0);
        checkOption.rect = checkSquare(QRect(x0, y, metrics_.CheckBoxSize, h));
        checkOption.state = QStyle::State_Enabled |
                            (HasFlag(cell.State, FlagChecked) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &checkOption, &painter, this);
      } else if (column.DataType == ColTypeProgress) {
        // The cell's State holds the percentage, and zero or a negative value draws no bar.
        const int value = cell.State;
        if (value > 0) {
          // The bar scales the width less 2 by value/100. Width 52 and value 50 give 25, so the
          // bar runs from x + 2 to x + 25.
          const int right = x + controls::roundHalfEven((w - 2) / static_cast<double>(kProgressMax) * value);
          fillGridRect(painter, x + 2, y + 2, right, y + h - 2, TranslateColor(progressBarColor_));
        }
      } else {
        // Bold, italic and underline come from the cell's state bits.
        QFont cellFont = font_;
        cellFont.setBold(HasFlag(cell.State, FlagBold));
        cellFont.setItalic(HasFlag(cell.State, FlagItalic));
        cellFont.setUnderline(HasFlag(cell.State, FlagUnderline));
        painter.setFont(cellFont);
        painter.setPen(textColor);
        // The column's format is applied only when the column has one; otherwise the raw text is
        // shown.
        const QString text = column.Format.isEmpty() ? cell.Text : formatCellText(cell.Text, column.Format);
        paintText(painter, text, textRect, cell.Alignment | metrics_.TextFlags);
        painter.setFont(font_);
      }
      painter.restore();
      x += w;
    }
    // Each row's horizontal line runs along its top edge, across the width of all visible columns.
    if (gridLines_) drawGridLine(painter, 0, y, total, y, grid, gridLineWidth_);
    y += h;
  }

  // Vertical lines wait until every row is painted, so row fills do not cover them and each spans
  // from the header's bottom to the last row's bottom. With no rows, none are drawn.
  if (gridLines_ && lastRow >= top) {
    int x = 0;
    for (int c = first; c < static_cast<int>(columns.size()); ++c) {
      const GridColumn& column = columns[static_cast<std::size_t>(c)];
      if (!column.Visible) continue;
      drawGridLine(painter, x, headerHeight, x, y, grid, gridLineWidth_);
      x += column.WidthPx;
    }
  }

  const int row = model_.Row();
  if (hasFocus_ && focusRectMode_ != 0 && row >= 0) {
    const int rowTop = RowTop(row);
    const int h = model_.itemAt(row).Height;
    QRect focus;
    // Mode 2 outlines the current cell, and a negative left from CellSpan draws nothing. Any other
    // non-zero mode outlines the row from TextLeft to the last column, but only in full-row-select
    // mode.
    if (focusRectMode_ == 2) {
      if (model_.Col() >= 0) {
        const auto [left, width] = CellSpan(model_.Col());
        if (left >= 0) focus = QRect(QPoint(left, rowTop + 1), QPoint(left + width - 1, rowTop + h - 1));
      }
    } else if (fullRowSelect_) {
      focus = QRect(QPoint(metrics_.TextLeft, rowTop + 1), QPoint(total - 1, rowTop + h - 1));
    }
    // An invalid rectangle means there is no focus box this pass, and one lying wholly left of the
    // viewport is skipped.
    if (focus.isValid() && focus.right() >= 0) {
      // Style 0 lets the widget style draw the box. Style 1 draws a one-pixel rectangle in
      // focusRectColor_, shrunk by one because a pen outline extends one pixel right and below the
      // rectangle. Other styles draw nothing.
      if (focusRectStyle_ == 0) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = focus;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
      } else if (focusRectStyle_ == 1) {
        painter.setPen(QPen(TranslateColor(focusRectColor_), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(focus.adjusted(0, 0, -1, -1));
      }
    }
  }
}

int ListGrid::DrawHeader(QPainter& painter) {
  // The hot column is reset because every header cell is redrawn in its normal state.
  hotHeaderCol_ = -1;
  int x = 0;
  // Cols() is the last column index, so the loop runs through it inclusive.
  const int count = model_.Cols() + 1;
  for (int c = firstColumn(); c < count; ++c) {
    GridColumn& column = model_.column(c);
    if (!column.Visible) continue;
    // Left is stored here for the row pass and for DrawHeaderCell; hidden columns keep their old
    // value.
    column.Left = x;
    DrawHeaderCell(painter, c, kStateNormal);
    x += column.WidthPx;
  }
  return x;
}

void ListGrid::DrawHeaderCell(QPainter& painter, int col, int state) {
  const GridColumn& column = model_.column(col);
  const int left = column.Left;
  const int width = column.WidthPx;
  const int height = metrics_.headerHeight;
  const QColor textColor = TranslateColor(ForeColor());
  const QRect cell(QPoint(left, 0), QPoint(left + width, height - 1));
  // Styles may leave clipping and pens behind.
  painter.save();
  painter.fillRect(cell, TranslateColor(backColorFixed_));
  // Styles 0 and 1 draw plain shaded panels: 0 is always raised, while 1 stays a flat mid-colour
  // frame until it is hot. Both are sunken when pressed. Style 2 uses the widget style's header,
  // style 3 a gradient, and other values leave only the background fill.
  switch (themeStyle_) {
    case 0:
    case 1: {
      const QPalette& colors = palette();
      if (state == kStatePressed) {
        qDrawShadePanel(&painter, cell, colors, true, 1);
      } else if (themeStyle_ == 0 || state == kStateHot) {
        qDrawShadePanel(&painter, cell, colors, false, 1);
      } else {
        qDrawPlainRect(&painter, cell, colors.color(QPalette::Mid), 1);
      }
      break;
    }
    case 2: {
      QStyleOptionHeader option;
      option.initFrom(this);
      option.rect = cell;
      option.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_Horizontal;
      if (state == kStateHot) option.state |= QStyle::State_MouseOver;
      if (state == kStatePressed) option.state |= QStyle::State_Sunken;
      style()->drawControl(QStyle::CE_Header, &option, &painter, this);
      break;
    }
    case 3:
      drawHeaderGradient(painter, cell, state);
      break;
    default:
      break;
  }
  // The common header drawing puts back an empty clip region when none was set.
  painter.setClipping(false);
  int inset = 6;
  // Columns of 8 pixels or less get no arrow. The main sort arrow is larger than the sub-sort
  // arrow, and either one widens the text's right inset to 13. A column at 0 with width 80 puts
  // the arrow at 68 and ends its text at 66.
  if (width > kArrowMinColumn) {
    if (col == model_.SortColumn) {
      DrawSortArrow(painter, left + width - 12, 6, 9, 5, column.SortType);
      inset = 13;
    } else if (col == model_.SubSortColumn) {
      DrawSortArrow(painter, left + width - 12, 6, 6, 3, column.SortType);
      inset = 13;
    }
  }
  painter.setPen(textColor);
  painter.setFont(font_);
  paintText(painter, column.Heading, QRect(QPoint(left + kCellInset, 0), QPoint(left + width - inset - 1, height - 1)),
            column.Alignment | metrics_.TextFlags);
  painter.restore();
}

// Draws a triangle one line at a time: line k is 2(k-1) pixels shorter and shifted k-1 right, so
// width 9 and 5 rows give lines of 9, 7, 5, 3 and 1. SortType 1 puts the widest line at the
// bottom, and any other value puts it at the top.
void ListGrid::DrawSortArrow(QPainter& painter, int x, int y, int width, int rows, int sortType) {
  const QColor shadow = TranslateColor(OleColor::systemColor(kButtonShadow));
  for (int k = 1; k <= rows; ++k) {
    const int lineY = sortType == 1 ? y + rows - k : y + k - 1;
    const int length = width - 2 * (k - 1);
    drawGridLine(painter, x + k - 1, lineY, x + k - 1 + length, lineY, shadow);
  }
}

// Copies only the exposed region from the back buffer. Before any pass has created the buffer,
// that region is filled with the background colour instead.
void ListGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  if (backBuffer_.isNull()) {
    painter.fillRect(event->rect(), TranslateColor(backColorBkg_));
    return;
  }
  painter.drawPixmap(event->rect(), backBuffer_, event->rect());
}

}  // namespace qm::indexer
