// Editing a cell in place: the grid's own frameless edit box, or an
// editor control the container bound to the column.
#include <QCursor>
#include <QKeyEvent>
#include <QPalette>

#include "indexer/grid/list_grid.h"

namespace qm::indexer {
namespace {

// Bits of a column's MoveControl: each set bit makes PlaceEditor fit that side of a bound editor
// to the cell, and a clear bit keeps the editor's own value for it.
constexpr int kPlaceHeight = 1;
constexpr int kPlaceWidth = 2;
constexpr int kPlaceLeft = 4;
constexpr int kPlaceTop = 8;
// Bit of editTrigger_; Escape cancels an edit only while it is set.
constexpr int kEditTriggerEnter = 2;

// Maps a cell's alignment code to the edit box's alignment, always vertically centred: 0, 4 and 8
// give left, 1, 5 and 9 give centre, and any other code, such as 6, gives right.
Qt::Alignment editAlignment(int alignment) {
  switch (alignment) {
    case 0:
    case 4:
    case 8: return Qt::AlignLeft | Qt::AlignVCenter;
    case 1:
    case 5:
    case 9: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignRight | Qt::AlignVCenter;
  }
}

}  // namespace

// Takes effect from the next EditCell on that column; an edit already open keeps its editor.
void ListGrid::BindControl(int col, QWidget* ctrl, int moveControl) {
  GridColumn& column = model_.column(col);
  const std::int16_t flags = GridModel::to16(moveControl);
  column.BoundControl = ctrl;
  column.MoveControl = flags;
}

void ListGrid::EditCell(int row, int col) {
  // An open edit must end first: if the container refuses its value, the new edit does not start.
  if (editing_ && !EndEdit()) return;
  if (!EditAllowed()) return;
  const GridCell& cell = model_.cellAt(row, col);
  const GridColumn& column = model_.column(col);
  // Check box columns are toggled by a press, never edited as text.
  if (column.DataType == ColTypeCheckBox) return;
  bool cancel = false;
  emit RequestEdit(row, col, cancel);
  if (cancel) return;
  editRow_ = row;
  editCol_ = col;
  // Null when no control is bound or it is no widget, which falls back to the grid's own edit box.
  boundEditor_ = qobject_cast<QWidget*>(column.BoundControl.data());
  if (boundEditor_) {
    // Shown over the cell, the editor lives in the grid until the edit ends.
    editParent_ = boundEditor_->parentWidget() != viewport() ? boundEditor_->parentWidget() : nullptr;
    // editParent_ remembers the old parent so that closeEditor can give the control back; a
    // control already in the viewport has nothing to restore.
    if (editParent_) boundEditor_->setParent(viewport());
    PlaceEditor(column.MoveControl);
    boundEditor_->setEnabled(true);
    boundEditor_->show();
    boundEditor_->raise();
    // The filter lets the grid commit on focus loss and cancel on Escape.
    boundEditor_->installEventFilter(this);
    boundEditor_->setFocus();
  } else {
    // The grid's own box ignores the flags and always fills the cell inside the grid lines.
    PlaceEditor(column.MoveControl);
    txtEdit_->setAlignment(editAlignment(cell.Alignment));
    QPalette colors = txtEdit_->palette();
    colors.setColor(QPalette::Base, TranslateColor(backColorEdit_));
    txtEdit_->setPalette(colors);
    QFont editFont = font_;
    editFont.setBold(HasFlag(cell.State, FlagBold));
    editFont.setItalic(HasFlag(cell.State, FlagItalic));
    editFont.setUnderline(HasFlag(cell.State, FlagUnderline));
    txtEdit_->setFont(editFont);
    txtEdit_->setText(cell.Text);
    // All text is selected so that typing replaces the old value.
    txtEdit_->selectAll();
    txtEdit_->show();
    txtEdit_->setFocus();
  }
  editing_ = true;
}

void ListGrid::PlaceEditor(int flags) {
  // Each side is inset by the grid line width: with left 100, width 80 and a 1 px line, the box
  // runs from x 101 for 79 px.
  const auto [left, width] = CellSpan(editCol_);
  const int top = RowTop(editRow_);
  const int height = model_.itemAt(editRow_).Height;
  const int line = gridLineWidth_;
  if (!boundEditor_) {
    txtEdit_->setGeometry(left + line, top + line, width - line, height - line);
    return;
  }
  // Starts from the bound editor's current geometry, so with flags 12 it is moved to the cell's
  // corner but keeps its size.
  QRect place = boundEditor_->geometry();
  if (flags & kPlaceLeft) place.moveLeft(left + line);
  if (flags & kPlaceTop) place.moveTop(top + line);
  if (flags & kPlaceHeight) place.setHeight(height - line);
  if (flags & kPlaceWidth) place.setWidth(width - line);
  boundEditor_->setGeometry(place);
}

bool ListGrid::EndEdit() {
  // Returns true when no edit is open or the value was accepted, false when the container
  // cancelled, and then the editor stays open.
  if (!editing_) return true;
  const QString& text = model_.cellAt(editRow_, editCol_).Text;
  // A bound editor's value comes from the container, starting from the cell's text.
  const bool changed = boundEditor_ || txtEdit_->text() != text;
  QString newValue = boundEditor_ ? text : txtEdit_->text();
  if (changed) {
    bool cancel = false;
    emit RequestUpdate(editRow_, editCol_, newValue, cancel);
    if (cancel) return false;
  }
  SuspendRedraw(false);
  closeEditor();
  model_.cellAt(editRow_, editCol_).Text = newValue;
  SuspendRedraw(true);
  RequestRefresh();
  return true;
}

// Discards the typed text without RequestUpdate; the cell keeps its old text.
void ListGrid::cancelEdit() {
  if (!editing_) return;
  closeEditor();
  DrawGrid(false);
}

void ListGrid::closeEditor() {
  // Shared by EndEdit and cancelEdit.
  editing_ = false;
  if (boundEditor_) {
    boundEditor_->removeEventFilter(this);
    boundEditor_->hide();
    if (editParent_) boundEditor_->setParent(editParent_);
    boundEditor_ = nullptr;
    editParent_ = nullptr;
  } else {
    txtEdit_->hide();
  }
  // Focus returns to the grid so that keys reach keyPressEvent again.
  if (isVisible()) setFocus();
}

// Ends an open edit or starts one on the current cell, and returns true whenever editing is
// allowed, even when there is no current cell or the container refused the value; key handling
// uses the result to take the key.
bool ListGrid::TriggerEdit() {
  if (!EditAllowed()) return false;
  if (editing_) {
    EndEdit();
    return true;
  }
  if (model_.Row() != -1 && model_.Col() != -1) EditCell(model_.Row(), model_.Col());
  return true;
}

bool ListGrid::eventFilter(QObject* watched, QEvent* event) {
  try {
    if (watched == txtEdit_ && event->type() == QEvent::KeyPress && editing_) {
      // The grid sees the edit box's keys first and may take them.
      return handleKey(static_cast<QKeyEvent*>(event));
    }
    // The grid's own box commits its value when it loses focus.
    if (watched == txtEdit_ && event->type() == QEvent::FocusOut && editing_ && !boundEditor_) {
      EndEdit();
    }
    if (watched == boundEditor_ && editing_) {
      // A bound editor commits only when it loses focus with the pointer outside the viewport; a
      // press inside the grid ends the edit through the mouse handling instead.
      if (event->type() == QEvent::FocusOut && !viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) {
        EndEdit();
      } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                 (editTrigger_ & kEditTriggerEnter)) {
        // Returning true keeps Escape from the bound editor.
        cancelEdit();
        return true;
      }
    }
  } catch (const std::exception&) {
    // An edit that cannot end stays open.
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace qm::indexer
