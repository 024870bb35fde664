/*
 * Masks one QLineEdit through an event filter. Key presses, drops and the context menu's paste are
 * fed character by character through FilterKey, and FocusOut goes through LostFocusText. keyPress,
 * click and keyRelease record the caret in m_CaretPos, which filterKey reads, so every typing path
 * sets it first. Date boxes keep the text from the caret to the end selected after clicks and
 * arrow keys.
 */
#include "app/controls/input/restrict_tb.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <memory>

#include "app/controls/input/restrict_rules.h"

namespace qm::controls {
namespace {

bool isArrow(int key) { return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down; }

// Keys that move or edit without typing a character, and those the pages'
// and dialogs' own handlers act on: the box handles them unmasked.
bool passesUnfiltered(const QKeyEvent* event) {
  const int key = event->key();
  if (isArrow(key) || (key >= Qt::Key_F1 && key <= Qt::Key_F35)) return true;
  switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Insert:
      return true;
    default:
      return false;
  }
}

// The box's menu names its paste item with the paste shortcut after a tab.
bool isPasteItem(const QAction* action) {
  // section gives the part after the first tab, and is empty when there is none.
  return action->text().section(u'\t', 1) == QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
}

}  // namespace

RestrictTB::RestrictTB(QObject* parent, const QLocale& locale) : QObject(parent), locale_(locale) {}

void RestrictTB::SetTB(QLineEdit* newTB, int restrictType) {
  if (m_ThisTB) m_ThisTB->removeEventFilter(this);
  m_ThisTB = newTB;
  m_RestrictType = restrictType;
  if (m_ThisTB) m_ThisTB->installEventFilter(this);
}

bool RestrictTB::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_ThisTB) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      return keyPress(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
      keyRelease(static_cast<QKeyEvent*>(event));
      return false;
    case QEvent::MouseButtonRelease:
      // After the box has placed its caret.
      m_ThisTB->event(event);
      click();
      // Consumed so that the box does not see the release a second time.
      return true;
    case QEvent::FocusOut:
      lostFocus();
      return false;
    case QEvent::ContextMenu:
      contextMenu(static_cast<QContextMenuEvent*>(event));
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // Drops on a locked box, or drops without text, are swallowed. Deselecting makes the dropped
      // text go in at the drop point instead of replacing a selection.
      if (m_ThisTB->isReadOnly() || !drop->mimeData()->hasText()) return true;
      m_ThisTB->deselect();
      m_ThisTB->setCursorPosition(m_ThisTB->cursorPositionAt(drop->position().toPoint()));
      typeText(drop->mimeData()->text());
      drop->acceptProposedAction();
      return true;
    }
    default:
      return false;
  }
}

int RestrictTB::selectionStart() const {
  return m_ThisTB->hasSelectedText() ? m_ThisTB->selectionStart() : m_ThisTB->cursorPosition();
}

bool RestrictTB::keyPress(QKeyEvent* event) {
  // A locked box keeps its text whatever is pressed; it only lets copy through.
  if (m_ThisTB->isReadOnly()) return !passesUnfiltered(event) && !event->matches(QKeySequence::Copy);
  // With a date box's tail selected, the caret is first put at the selection's start so the arrow
  // moves from there; m_CaretPos is updated on release instead.
  if (m_RestrictType == kRestrictDate && isArrow(event->key())) {
    m_ThisTB->setCursorPosition(selectionStart());  // the arrow moves from the caret
  } else {
    m_CaretPos = selectionStart();
  }
  // Navigation, Delete and Backspace go to the box itself, so removing characters is never masked.
  if (passesUnfiltered(event) || event->key() == Qt::Key_Backspace) return false;
  // Any other key is consumed: copy, paste and cut by keyboard included.
  const QString typed = event->text();
  // Only a single character typed without Ctrl reaches the mask.
  if (typed.size() == 1 && !(event->modifiers() & Qt::ControlModifier)) filterKey(typed[0]);
  return true;
}

void RestrictTB::keyRelease(QKeyEvent* event) {
  // Selecting from the caret to the end lets the next digit replace that part, which dateText
  // drops anyway.
  if (m_RestrictType != kRestrictDate || !isArrow(event->key())) return;
  m_CaretPos = selectionStart();
  selectToEnd();
}

void RestrictTB::click() {
  if (m_ThisTB->isReadOnly()) return;
  m_CaretPos = selectionStart();
  if (m_RestrictType == kRestrictDate) selectToEnd();
}

void RestrictTB::selectToEnd() {
  m_ThisTB->setSelection(m_CaretPos, static_cast<int>(m_ThisTB->text().size()) - m_CaretPos);
}

void RestrictTB::lostFocus() {
  const QString formatted = LostFocusText(m_RestrictType, m_ThisTB->text(), locale_);
  // Comparing first avoids setText, and with it the change signal and a moved cursor, when nothing
  // changes.
  if (formatted != m_ThisTB->text()) m_ThisTB->setText(formatted);
}

bool RestrictTB::filterKey(QChar character) {
  const QString selected = m_ThisTB->selectedText();
  // The selection's length comes from the box and the caret from m_CaretPos; a refused key leaves
  // text and caret as they were.
  const auto result = FilterKey(m_RestrictType, m_ThisTB->text(), m_CaretPos, static_cast<int>(selected.size()), character);
  if (!result) return false;
  m_ThisTB->setText(result->text);
  m_ThisTB->setCursorPosition(result->caret);
  return true;
}

void RestrictTB::typeText(const QString& text) {
  for (const QChar character : text) {
    // setText left the cursor behind the last accepted character, so the caret is read again each
    // time; after the first character no selection remains to replace.
    m_CaretPos = selectionStart();
    if (!filterKey(character)) return;
  }
}

void RestrictTB::contextMenu(QContextMenuEvent* event) {
  // The menu is deleted when this method returns.
  const std::unique_ptr<QMenu> menu(m_ThisTB->createStandardContextMenu());
  for (QAction* paste : menu->actions()) {
    if (!isPasteItem(paste)) continue;
    // The paste item's own connections are cut, so clipboard text enters only through the mask.
    // The check on box skips the paste if another box was bound while the menu was open.
    paste->disconnect();
    QPointer<QLineEdit> box = m_ThisTB;
    connect(paste, &QAction::triggered, this, [this, box] {
      if (box == m_ThisTB) typeText(QApplication::clipboard()->text());
    });
  }
  menu->exec(event->globalPos());
}

}  // namespace qm::controls
