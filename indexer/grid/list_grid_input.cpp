// The grid's mouse and keyboard handling: hit tests, selection, column
// sizing, header clicks, the current cell, type-ahead and auto-scrolling.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "app/controls/common/round_half_even.h"
#include "indexer/grid/grid_find.h"
#include "indexer/grid/grid_sort.h"
#include "indexer/grid/list_grid.h"

namespace qm::indexer {
namespace {

// Modifier bits in the form the container gets them with KeyDown, KeyUp and MouseMove.
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr int kAltMask = 4;
// Pixels at the left of a row where a press toggles the item's check box while checkBoxes_ is on.
constexpr int kCheckArea = 15;
// The comparisons are strict, so the pointer must lie within 3 px either side of a column's right
// edge to size it.
constexpr int kSizingReach = 4;
constexpr int kMinColumnWidth = 2;
// Characters typed within 999 ms of the last one extend the search text; a longer pause starts a
// new one.
constexpr int kTypeAheadPauseMs = 999;
// Directions of autoScrollDir_; 0 means no auto-scroll.
constexpr int kAutoScrollUp = 1;
constexpr int kAutoScrollDown = 2;
// Draw states for DrawHeaderCell.
constexpr int kStateNormal = 1;
constexpr int kStateHot = 2;
constexpr int kStatePressed = 3;
// Bits of EditTrigger.
constexpr int kEditTriggerEnter = 2;
constexpr int kEditTriggerF2 = 4;
constexpr int kEditTriggerClick = 8;
constexpr int kEditTriggerDoubleClick = 16;

// Key codes the grid and its container speak.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyA = 65;
constexpr int kKeyF2 = 113;

// Returns 0 for any key it does not list, which handleKey reads as a key with no code.
int keyCodeOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Space: return kKeySpace;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_F2: return kKeyF2;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Insert: return 45;
    default:
      // Letters and digits share their codes.
      return (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) ? qtKey : 0;
  }
}

int shiftOf(Qt::KeyboardModifiers modifiers) {
  int shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
  if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
  if (modifiers & Qt::AltModifier) shift |= kAltMask;
  return shift;
}

// One bit per button, for the MouseMove signal.
int buttonOf(Qt::MouseButtons buttons) {
  int button = 0;
  if (buttons & Qt::LeftButton) button |= 1;
  if (buttons & Qt::RightButton) button |= 2;
  if (buttons & Qt::MiddleButton) button |= 4;
  return button;
}

}  // namespace

// Walks the visible columns from firstColumn, each covering the span after its left edge up to and
// including its right edge: with widths 50 and 30, x 50 is in the first, x 51 in the second, and x
// 0 or x 81 gives -1.
int ListGrid::ColFromX(int x) const {
  int left = 0;
  for (int c = firstColumn(); c <= model_.Cols(); ++c) {
    const GridColumn& column = model_.column(c);
    if (!column.Visible) continue;
    if (x > left && x <= left + column.WidthPx) return c;
    left += column.WidthPx;
  }
  return -1;
}

// Returns -1 for the header and for any y outside rows 0 to LastItem; with a 20 px header, 18 px
// rows and TopRow 5, y 21 gives row 5 and y 38 gives row 6.
int ListGrid::RowFromY(int y) const {
  int row = 0;
  if (columnHeaders_) {
    if (y <= HeaderHeight()) return -1;
    row = TopRow() + (y - HeaderHeight()) / RowHeight();
  } else {
    row = y / RowHeight() - 1 + TopRow();
  }
  return row >= 0 && row <= model_.LastItem() ? row : -1;
}

// Sets or clears the selected flag on an inclusive range walked in either direction, so start 5
// and end 2 visits 5, 4, 3 and 2; -1 stands for the first or last row, and the result tells
// whether any flag changed, false on an empty list.
bool ListGrid::SelectRows(bool select, int start, int end) {
  if (model_.LastItem() < 0) return false;
  if (start == -1) start = 0;
  if (end == -1) end = model_.LastItem();
  const int step = start > end ? -1 : 1;
  bool changed = false;
  for (int row = start;; row += step) {
    GridItem& item = model_.itemAt(row);
    if (HasFlag(item.Flags, FlagSelected) != select) {
      SetFlag(item.Flags, FlagSelected, select);
      changed = true;
    }
    if (row == end) break;
  }
  return changed;
}

// The header is painted into backBuffer_, so the viewport must repaint to show it.
void ListGrid::presentHeader() { viewport()->update(); }

void ListGrid::headerClicked(int col, bool ctrl) {
  GridModel& grid = model_;
  // Ctrl-click with a primary sort makes the column the secondary one, resetting its SortType when
  // it is a new one.
  if (ctrl && grid.SortColumn != -1) {
    if (col != grid.SubSortColumn) grid.column(col).SortType = 0;
    grid.SubSortColumn = col;
    Sort(-1, grid.column(grid.SortColumn).SortType, -1, -1);
    return;
  }
  // A new primary column starts from SortType 0 and drops the secondary sort.
  if (col != grid.SortColumn) {
    grid.column(col).SortType = 0;
    grid.SubSortColumn = -1;
  }
  grid.SortColumn = col;
  if (grid.SubSortColumn != -1) {
    Sort(-1, -1, -1, grid.column(grid.SubSortColumn).SortType);
  } else {
    Sort();
  }
}

// Mouse.

void ListGrid::mousePressEvent(QMouseEvent* event) {
  QAbstractScrollArea::mousePressEvent(event);
  try {
    handleMousePress(event->button(), shiftOf(event->modifiers()), event->position().toPoint());
  } catch (const std::exception&) {
    // A failed step of a press leaves the grid as it stands.
  }
}

void ListGrid::handleMousePress(Qt::MouseButton button, int shift, QPoint at) {
  if (button == Qt::NoButton || locked_) return;
  // Any press stops auto-scrolling.
  autoScrollDir_ = 0;
  autoScrollTimer_.stop();
  const int col = ColFromX(at.x());
  downRow_ = RowFromY(at.y());
  bool selectionChanged = false;
  if (button == Qt::LeftButton) {
    dragging_ = true;
    if (at.y() < HeaderHeight()) {
      // A press on a sizing edge, found by hovering in handleMouseMove, is no header click;
      // otherwise downCol_ records the column so that the release can complete the click.
      if (sizingCol_ < 0) {
        downCol_ = col;
        if (col != -1 && !backBuffer_.isNull()) {
          QPainter painter(&backBuffer_);
          DrawHeaderCell(painter, col, kStatePressed);
          presentHeader();
        }
      }
    } else if (downRow_ >= 0) {
      // A press on a row acts only once an open edit has ended; a refused edit swallows the press.
      if (!EndEdit()) return;
      if (checkBoxes_ && at.x() <= kCheckArea) {
        dragging_ = false;
        GridItem& item = model_.itemAt(downRow_);
        SetFlag(item.Flags, FlagChecked, !HasFlag(item.Flags, FlagChecked));
        emit CheckToggled(downRow_, -1);
        DrawGrid(false);
        return;
      }
      bool repaint = false;
      // CheckToggled is sent for any press in a check box column, but the cell toggles only when
      // the press hits the box, centred across the column at the row's top, and RequestEdit is not
      // cancelled: width 60, Left 100 and box size 13 give x0 round(123.5) = 124, so x 124 to 137.
      if (col >= 0 && model_.column(col).DataType == ColTypeCheckBox) {
        emit CheckToggled(downRow_, -1);
        const GridColumn& column = model_.column(col);
        const int top = RowTop(downRow_);
        const int x0 = controls::roundHalfEven(column.WidthPx / 2.0 + column.Left - metrics_.CheckBoxSize / 2.0);
        const int size = metrics_.CheckBoxSize;
        if (at.x() >= x0 && at.x() <= x0 + size && at.y() >= top && at.y() <= top + size) {
          bool cancel = false;
          emit RequestEdit(downRow_, col, cancel);
          if (!cancel) {
            GridCell& cell = model_.cellAt(downRow_, col);
            SetFlag(cell.State, FlagChecked, !HasFlag(cell.State, FlagChecked));
          }
          repaint = true;
        }
      }
      GridItem& item = model_.itemAt(downRow_);
      const bool wasSelected = HasFlag(item.Flags, FlagSelected);
      // Shift with multiSelect selects from the current row, or the pressed row when there is
      // none, to the pressed row, dropping the rest; Ctrl toggles the pressed row; a plain press
      // on an unselected row makes it the only one, and on a selected row leaves the selection.
      if ((shift & kShiftMask) && model_.multiSelect) {
        selectionChanged |= SelectRows(false, -1, -1);
        selectionChanged |= SelectRows(true, model_.Row() >= 0 ? model_.Row() : downRow_, downRow_);
      } else if (shift & kCtrlMask) {
        if (!model_.multiSelect) selectionChanged |= SelectRows(false, -1, -1);
        SetFlag(item.Flags, FlagSelected, !wasSelected);
        selectionChanged = true;
      } else if (!wasSelected) {
        SelectRows(false, -1, -1);
        SetFlag(item.Flags, FlagSelected, true);
        selectionChanged = true;
      }
      if (SetRowCol(downRow_, col, false)) repaint = true;
      if (repaint || selectionChanged) DrawGrid(false);
    }
  } else if (downRow_ >= 0) {
    if (!EndEdit()) return;
    const bool moved = SetRowCol(downRow_, col, false);
    const bool onlyThis = HasFlag(model_.itemAt(downRow_).Flags, FlagSelected) && model_.SelectedCount() == 1;
    if (!onlyThis) {
      SelectRows(false, -1, -1);
      SelectRows(true, downRow_, downRow_);
      selectionChanged = true;
    }
    if (moved || selectionChanged) DrawGrid(false);
  }
  if (selectionChanged) emit SelectionChanged();
}

void ListGrid::mouseMoveEvent(QMouseEvent* event) {
  QAbstractScrollArea::mouseMoveEvent(event);
  try {
    handleMouseMove(event->buttons(), shiftOf(event->modifiers()), event->position());
  } catch (const std::exception&) {
    // A failed step of a move leaves the grid as it stands.
  }
}

void ListGrid::handleMouseMove(Qt::MouseButtons buttons, int shift, QPointF at) {
  if (locked_) return;
  // Positions are rounded to whole pixels for the hit tests.
  const int x = static_cast<int>(std::lround(at.x()));
  const int y = static_cast<int>(std::lround(at.y()));
  mouseCol_ = ColFromX(x);
  mouseRow_ = RowFromY(y);
  // MouseMove goes out on every move, before the checks for a back buffer.
  emit MouseMove(buttonOf(buttons), shift, static_cast<float>(at.x()), static_cast<float>(at.y()));
  if (backBuffer_.isNull()) return;
  // While a header press is held, the cell looks pressed only with the pointer back over that same
  // header cell.
  if (downCol_ != -1) {
    QPainter painter(&backBuffer_);
    DrawHeaderCell(painter, downCol_, mouseRow_ == -1 && mouseCol_ == downCol_ ? kStatePressed : kStateNormal);
    presentHeader();
  }
  if (buttons == Qt::NoButton && hotHeaderTracking_) {
    // Moving below the header repaints it plain to clear the hot cell; moving to another header
    // cell paints that one hot.
    if (y >= HeaderHeight() && hotHeaderCol_ != -1) {
      QPainter painter(&backBuffer_);
      DrawHeader(painter);
      presentHeader();
    } else if (y < HeaderHeight() && mouseCol_ != hotHeaderCol_) {
      QPainter painter(&backBuffer_);
      DrawHeader(painter);
      if (mouseCol_ != -1) DrawHeaderCell(painter, mouseCol_, kStateHot);
      hotHeaderCol_ = mouseCol_;
      presentHeader();
    }
  }
  if (buttons & Qt::LeftButton) {
    if (sizingCol_ >= 0) {
      // sizingLeft_ is the sized column's left edge, so sizingLeft_ 120 and x 200 give 80 px;
      // widths under 2 px are ignored, and the width is also stored in scaleUnits_.
      const int width = x - sizingLeft_;
      if (width >= kMinColumnWidth) {
        GridColumn& column = model_.column(sizingCol_);
        column.WidthPx = width;
        column.Width = static_cast<float>(pixelsToScale(scaleUnits_, width, Axis::Horizontal, screen()));
        DrawGrid(false);
        int moveControl = column.MoveControl;
        emit ColumnSizeChanged(sizingCol_, moveControl);
        if (editing_) PlaceEditor(moveControl);
      }
    } else if (downRow_ >= 0) {
      // Dragging above or below the viewport starts auto-scrolling; the first move back inside
      // only stops it.
      if (y < 0 && dragging_) {
        startAutoScroll(kAutoScrollUp);
      } else if (y > viewport()->height() && dragging_) {
        startAutoScroll(kAutoScrollDown);
      } else if (shift == 0 && dragging_ && mouseRow_ >= 0) {
        if (autoScrollDir_ != 0) {
          autoScrollDir_ = 0;
          autoScrollTimer_.stop();
          return;
        }
        SelectRows(false, -1, -1);
        // With multiSelect the selection spans from the pressed row to the row under the pointer;
        // otherwise it is only the latter.
        SelectRows(true, model_.multiSelect ? downRow_ : mouseRow_, mouseRow_);
        if (SetRowCol(mouseRow_, mouseCol_, false)) {
          emit SelectionChanged();
          DrawGrid(false);
        }
      }
    }
    return;
  }
  if (buttons != Qt::NoButton) return;
  Qt::CursorShape wanted = Qt::ArrowCursor;
  // With no row under the pointer, the sizing column is found again; allowUserResizing_ 1 or 4
  // enables it, and sizingLeft_ adds up the widths before the matched edge.
  if (mouseRow_ == -1) {
    sizingLeft_ = 0;
    sizingCol_ = -1;
    if (allowUserResizing_ == 1 || allowUserResizing_ == 4) {
      int right = 0;
      for (int c = firstColumn(); c <= model_.Cols(); ++c) {
        const GridColumn& column = model_.column(c);
        if (!column.Visible) continue;
        right += column.WidthPx;
        if (right - kSizingReach < x && x < right + kSizingReach) {
          sizingCol_ = c;
          wanted = Qt::SizeHorCursor;
          break;
        }
        sizingLeft_ += column.WidthPx;
      }
    }
  }
  // The cursor is set only when its shape changes.
  if (viewport()->cursor().shape() != wanted) viewport()->setCursor(wanted);
}

void ListGrid::mouseReleaseEvent(QMouseEvent* event) {
  QAbstractScrollArea::mouseReleaseEvent(event);
  try {
    handleMouseRelease(event->button(), shiftOf(event->modifiers()), event->position().toPoint());
  } catch (const std::exception&) {
    // A header click on a date column with a text that is no date sorts nothing.
  }
  // Click-to-edit and the Click signal follow only a left-button release.
  if (event->button() != Qt::LeftButton) return;
  try {
    if (editTrigger_ & kEditTriggerClick) TriggerEdit();
  } catch (const std::exception&) {
    // An edit that cannot start leaves the grid as it stands.
  }
  emit Click();
}

void ListGrid::handleMouseRelease(Qt::MouseButton button, int shift, QPoint at) {
  // Press state is cleared first, so a throw later on leaves none behind.
  const int clickedCol = downCol_;
  downCol_ = -1;
  const int sizing = sizingCol_;
  sizingCol_ = -1;
  autoScrollDir_ = 0;
  autoScrollTimer_.stop();
  if (button != Qt::LeftButton) {
    dragging_ = false;
    return;
  }
  // A press in the item check area ended its drag: the release moves nothing.
  const bool wasDragging = std::exchange(dragging_, false);
  const int row = RowFromY(at.y());
  if (sizing != -1) {
    // Scroll bars follow the new total width.
    UpdateScrollBars();
    DrawGrid(false);
    viewport()->setCursor(Qt::ArrowCursor);
  } else if (row == -1) {
    const int col = ColFromX(at.x());
    // A header click counts only when released over the pressed column; without column sorting the
    // header is repainted plain and the container gets ColumnClick.
    if (col == clickedCol && col != -1) {
      if (columnSort_) {
        headerClicked(col, (shift & kCtrlMask) != 0);
      } else {
        QPainter painter(&backBuffer_);
        DrawHeader(painter);
        presentHeader();
        emit ColumnClick(col);
      }
    } else if (downRow_ == -1 && !backBuffer_.isNull()) {
      QPainter painter(&backBuffer_);
      DrawHeader(painter);
      presentHeader();
    }
  } else if (downRow_ == -1) {
    // A header press released over the rows selects nothing.
    if (!backBuffer_.isNull()) {
      QPainter painter(&backBuffer_);
      DrawHeader(painter);
      presentHeader();
    }
  } else if (wasDragging && SetRowCol(row, ColFromX(at.x()), false)) {
    DrawGrid(false);
  }
}

void ListGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QAbstractScrollArea::mouseDoubleClickEvent(event);
  try {
    mouseRow_ = RowFromY(event->position().toPoint().y());
    // Editing starts only with the double click over a row.
    if ((editTrigger_ & kEditTriggerDoubleClick) && mouseRow_ >= 0) TriggerEdit();
  } catch (const std::exception&) {
    // An edit that cannot start leaves the grid as it stands.
  }
  emit DblClick();
}

void ListGrid::startAutoScroll(int direction) {
  // A running timer keeps going; only the direction changes.
  autoScrollDir_ = direction;
  if (!autoScrollTimer_.isActive()) autoScrollTimer_.start();
}

// Each tick scrolls one row, taking the scroll bar value as the top row: up selects the new top
// row, added to the selection in multiSelect; down adds rows from the new top to the visible
// bottom, or in single select picks the last visible row, so value 10, 20 visible and last row 25
// give row 25.
void ListGrid::autoScrollStep() {
  QScrollBar* bar = verticalScrollBar();
  const int last = model_.LastItem();
  if (autoScrollDir_ == kAutoScrollUp && bar->value() > bar->minimum()) {
    bar->setValue(bar->value() - 1);
    const int row = bar->value();
    if (!model_.multiSelect) SelectRows(false, -1, -1);
    SelectRows(true, row, row);
    if (!model_.multiSelect) model_.placeRow(row);
  } else if (autoScrollDir_ == kAutoScrollDown && bar->value() < bar->maximum()) {
    bar->setValue(bar->value() + 1);
    if (model_.multiSelect) {
      SelectRows(true, bar->value(), std::min(bar->value() + ItemsVisible(), last));
    } else {
      const int row = std::min(bar->value() + ItemsVisible() - 1, last);
      SelectRows(false, -1, -1);
      SelectRows(true, row, row);
      model_.placeRow(row);
    }
  } else {
    // At either end of the scroll range the auto-scroll stops without any signals.
    autoScrollDir_ = 0;
    autoScrollTimer_.stop();
    return;
  }
  emit RowColChanged();
  emit SelectionChanged();
  DrawGrid(false);
  emit Scroll();
}

void ListGrid::wheelEvent(QWheelEvent* event) {
  // The scroll area's own handling would scroll a second time.
  QFrame::wheelEvent(event);
  const bool columns = (event->modifiers() & Qt::ControlModifier) != 0;
  QScrollBar* bar = columns ? horizontalScrollBar() : verticalScrollBar();
  const Qt::ScrollBarPolicy policy = columns ? horizontalScrollBarPolicy() : verticalScrollBarPolicy();
  event->accept();
  // The wheel scrolls only while the scroll bar is always shown; Ctrl moves the columns.
  if (policy != Qt::ScrollBarAlwaysOn) return;
  const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  const int before = bar->value();
  // One single step per event whatever the delta's size, its direction from the sign, vertical
  // delta first.
  bar->setValue(before + (delta < 0 ? bar->singleStep() : -bar->singleStep()));
  // At the end of the range nothing happens.
  if (bar->value() == before) return;
  EndEdit();
  DrawGrid(true);
  emit Scroll();
}

void ListGrid::enterEvent(QEnterEvent* event) {
  QAbstractScrollArea::enterEvent(event);
  // MouseEnter goes out once per entry.
  if (mouseInside_) return;
  mouseInside_ = true;
  emit MouseEnter();
}

void ListGrid::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  mouseInside_ = false;
  // The header is repainted to clear any hot or pressed cell.
  if (!backBuffer_.isNull()) {
    QPainter painter(&backBuffer_);
    DrawHeader(painter);
    presentHeader();
  }
  emit MouseLeave();
}

// Keyboard.

void ListGrid::keyPressEvent(QKeyEvent* event) {
  handleKey(event);
  event->accept();
}

// Returns whether the grid took the key, so that an edit box does not get it.
bool ListGrid::handleKey(QKeyEvent* event) {
  const int code = keyCodeOf(event->key());
  int keyCode = code;
  try {
    handleKeyDown(keyCode, shiftOf(event->modifiers()));
    const QString text = event->text();
    // Only characters up to 0xFF go on to handleKeyPress.
    if (!text.isEmpty() && text[0].unicode() <= 0xFF) {
      int keyAscii = text[0].unicode();
      handleKeyPress(keyAscii);
    }
  } catch (const std::exception&) {
    // A key whose step failed changes nothing more.
  }
  // Enter with its trigger bit, for example, has TriggerEdit return true, which zeroes keyCode, so
  // the edit box never sees it; keys handleKeyDown leaves go through.
  return code != 0 && keyCode == 0;
}

void ListGrid::keyReleaseEvent(QKeyEvent* event) {
  // Clearing it lets the next key start type-ahead again.
  keyConsumed_ = false;
  emit KeyUp(keyCodeOf(event->key()), shiftOf(event->modifiers()));
  event->accept();
}

// Keys whose keyCode is zeroed are handled here; the rest go to the container as KeyDown.
void ListGrid::handleKeyDown(int& keyCode, int shift) {
  int targetRow = model_.Row();
  int targetCol = model_.Col();
  // Moving the current row replaces the selection unless a case below keeps it.
  bool clearOthers = true;
  bool repaint = false;
  bool selectionChanged = false;
  const int last = model_.LastItem();
  const bool shiftHeld = (shift & kShiftMask) != 0;
  const bool ctrlHeld = (shift & kCtrlMask) != 0;
  SuspendRedraw(false);
  switch (keyCode) {
    case kKeyEnter:
      clearOthers = false;
      if ((editTrigger_ & kEditTriggerEnter) && TriggerEdit()) keyCode = 0;
      break;
    case kKeyEscape:
      clearOthers = false;
      if (editTrigger_ & kEditTriggerEnter) cancelEdit();
      break;
    case kKeyF2:
      clearOthers = false;
      if ((editTrigger_ & kEditTriggerF2) && TriggerEdit()) keyCode = 0;
      break;
    case kKeySpace:
      if (checkBoxes_ && model_.Row() >= 0) {
        clearOthers = false;
        keyConsumed_ = true;
        GridItem& item = model_.itemAt(model_.Row());
        SetFlag(item.Flags, FlagChecked, !HasFlag(item.Flags, FlagChecked));
        emit CheckToggled(model_.Row(), model_.Col());
        keyCode = 0;
        repaint = true;
      }
      break;
    case kKeyA:
      if (model_.multiSelect && ctrlHeld) {
        clearOthers = false;
        keyConsumed_ = true;
        SelectRows(true, -1, -1);
        emit SelectionChanged();
        keyCode = 0;
        repaint = true;
      }
      break;
    case kKeyUp:
    case kKeyDown:
      if (model_.multiSelect && shiftHeld) clearOthers = false;
      // Up and Down need the edit to end; a refused edit leaves the key for KeyDown.
      if (!EndEdit()) break;
      if (keyCode == kKeyUp) {
        targetRow = model_.Row() >= 1 ? model_.Row() - 1 : model_.Row();
      } else {
        targetRow = model_.Row() < last ? model_.Row() + 1 : model_.Row();
      }
      keyCode = 0;
      break;
    case kKeyLeft:
      // While editing, Left and Right belong to the edit box.
      if (editing_) break;
      targetCol = model_.Col() >= 1 ? model_.Col() - 1 : model_.Col();
      keyCode = 0;
      break;
    case kKeyRight:
      if (editing_) break;
      targetCol = model_.Col() < model_.Cols() ? model_.Col() + 1 : model_.Col();
      keyCode = 0;
      break;
    case kKeyPageUp:
      // Paging moves by one row less than a page and scrolls the target to the top: row 50 with 20
      // visible goes to row 31 on PageUp.
      if (EndEdit() && model_.Row() > 0) {
        targetRow = std::max(0, model_.Row() - ItemsVisible() + 1);
        verticalScrollBar()->setValue(targetRow);
      }
      keyCode = 0;
      break;
    case kKeyPageDown:
      if (EndEdit() && model_.Row() < last) {
        targetRow = std::min(last, model_.Row() + ItemsVisible() - 1);
        verticalScrollBar()->setValue(targetRow);
      }
      keyCode = 0;
      break;
    case kKeyHome:
    case kKeyEnd: {
      const bool home = keyCode == kKeyHome;
      // With Shift or Ctrl the edit must end; a plain Home or End while editing belongs to the
      // edit box.
      if ((shiftHeld || ctrlHeld) && !EndEdit()) break;
      if (!shiftHeld && !ctrlHeld && editing_) break;
      // Shift+End in multiSelect selects from the current row to the last; plain Home and End move
      // to the first or last column.
      if (shiftHeld) {
        if (model_.multiSelect && model_.Row() >= 0) {
          clearOthers = false;
          SelectRows(false, -1, -1);
          // Home selects from row 1: the new current row 0 is added below.
          SelectRows(true, home ? 1 : model_.Row(), home ? model_.Row() : last);
          emit SelectionChanged();
          selectionChanged = true;
        }
        targetRow = home ? 0 : last;
        verticalScrollBar()->setValue(home ? verticalScrollBar()->minimum() : verticalScrollBar()->maximum());
      } else if (ctrlHeld) {
        targetRow = home ? 0 : last;
        verticalScrollBar()->setValue(home ? verticalScrollBar()->minimum() : verticalScrollBar()->maximum());
      } else {
        targetCol = home ? 0 : model_.Cols();
        horizontalScrollBar()->setValue(home ? horizontalScrollBar()->minimum() : horizontalScrollBar()->maximum());
      }
      keyCode = 0;
      break;
    }
    default:
      break;
  }
  SuspendRedraw(true);
  if (keyCode != 0) {
    emit KeyDown(keyCode, shift);
    if (repaint) DrawGrid(false);
    return;
  }
  // Without a current row or with an empty list there is nothing to select.
  if (targetRow == -1 || last < 0) {
    if (repaint) DrawGrid(false);
    return;
  }
  if (clearOthers && targetRow != model_.Row()) selectionChanged |= SelectRows(false, -1, -1);
  // The target row always ends up selected.
  GridItem& target = model_.itemAt(targetRow);
  if (!HasFlag(target.Flags, FlagSelected)) {
    SetFlag(target.Flags, FlagSelected, true);
    selectionChanged = true;
    emit SelectionChanged();
  }
  if (SetRowCol(targetRow, targetCol, true) || selectionChanged || repaint) DrawGrid(false);
}

void ListGrid::handleKeyPress(int& keyAscii) {
  if (!enabled_) return;
  // Escape and Enter are swallowed with no KeyPress while their trigger bit is set.
  if ((keyAscii == kKeyEscape || keyAscii == kKeyEnter) && (editTrigger_ & kEditTriggerEnter)) {
    keyAscii = 0;
    return;
  }
  const QChar typed(static_cast<char16_t>(keyAscii));
  // Type-ahead needs a letter or digit, no edit, and no Space or Ctrl+A taken by handleKeyDown.
  if (!keyConsumed_ && !editing_ && keyAscii >= 0 && keyAscii <= 0xFF && typed.isLetterOrNumber()) {
    const std::uint32_t now = clock_();
    // The unsigned subtraction survives a clock wrap: a at 1000 and b at 1500 search for ab, then
    // c at 2600 starts over with c.
    if (now - typeAheadTime_ > static_cast<std::uint32_t>(kTypeAheadPauseMs)) {
      typeAheadText_ = typed;
    } else {
      typeAheadText_ += typed;
    }
    typeAheadTime_ = clock_();
    const int row = indexer::FindItem(model_, typeAheadText_, searchColumn_, FindTypeAhead, false);
    // A match only scrolls to the top via setTopRow; nothing in this method moves the current row
    // or selection.
    if (row >= 0) setTopRow(row);
  }
  emit KeyPress(keyAscii);
}

}  // namespace qm::indexer
