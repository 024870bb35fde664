/*
 * Shows Qt message boxes from a VB-style style word. The style's bits choose the buttons and the
 * icon, and the button the user presses is mapped back to a VB answer code.
 */
#include "app/pages/framework/message_box_prompter.h"

#include <QApplication>
#include <QMessageBox>

namespace qm::pages {
namespace {

// The low three bits choose the buttons and bits 4 to 6 the icon; style vbOKCancel (1) gives OK
// and Cancel.
constexpr int kButtonsMask = 0x7;
constexpr int kIconMask = 0x70;
constexpr int vbOKCancel = 1;
constexpr char kProgramTitle[] = "Quillmark";

QMessageBox::StandardButtons buttonsOf(int style) {
  switch (style & kButtonsMask) {
    case vbOKCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case vbYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case vbYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    default:
      // Any other button value, 0 included, gives a lone OK.
      return QMessageBox::Ok;
  }
}

QMessageBox::Icon iconOf(int style) {
  switch (style & kIconMask) {
    case vbCritical:
      return QMessageBox::Critical;
    case vbQuestion:
      return QMessageBox::Question;
    case vbExclamation:
      return QMessageBox::Warning;
    case vbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int answerOf(int button) {
  switch (button) {
    case QMessageBox::Yes:
      return vbYes;
    case QMessageBox::No:
      return vbNo;
    case QMessageBox::Cancel:
      return vbCancel;
    default:
      // OK, and any result not listed above, counts as vbOK.
      return vbOK;
  }
}

}  // namespace

int MessageBoxPrompter::MsgBox(const std::string& prompt, int style, const std::string& title) {
  QMessageBox box(iconOf(style), title.empty() ? kProgramTitle : QString::fromStdString(title),
                  QString::fromStdString(prompt), buttonsOf(style), QApplication::activeWindow());
  // Closing the box without a button counts as Cancel where there is one.
  if (buttonsOf(style) & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
  return answerOf(box.exec());
}

}  // namespace qm::pages
