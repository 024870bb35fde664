// An input mask for one single-line box at a time: refused keys do nothing,
// accepted ones rewrite the whole text through setText, so the box's change
// signal fires for each of them.
#pragma once

#include <QLineEdit>
#include <QLocale>
#include <QObject>
#include <QPointer>

namespace qm::controls {

class RestrictTB : public QObject {
  Q_OBJECT

 public:
  explicit RestrictTB(QObject* parent = nullptr, const QLocale& locale = QLocale::system());

  // Masks `newTB` with `restrictType`, releasing the box bound before; the
  // remembered caret stays.
  void SetTB(QLineEdit* newTB, int restrictType);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool keyPress(QKeyEvent* event);
  void keyRelease(QKeyEvent* event);
  void click();
  void lostFocus();
  // Feeds pasted or dropped text through the mask at the caret, each
  // character as if typed, up to the first refused one.
  void typeText(const QString& text);
  bool filterKey(QChar character);
  void selectToEnd();
  void contextMenu(QContextMenuEvent* event);
  int selectionStart() const;

  QPointer<QLineEdit> m_ThisTB;
  int m_RestrictType = 0;
  int m_CaretPos = 0;
  QLocale locale_;
};

}  // namespace qm::controls
