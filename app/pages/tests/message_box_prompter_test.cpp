// The program's message boxes: the style's buttons and icon, the program's
// name as the default title, and the answer of the button pressed.
#include "app/pages/framework/message_box_prompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace qm::pages {
namespace {

// Each case gives a style, either alone or combined with "|" (such as vbYesNoCancel | vbQuestion),
// and a title. An empty title becomes "Quillmark", vbExclamation shows a warning icon, and a style
// with only an icon gets a single Ok button. The button pressed decides the answer, for example No
// gives vbNo.
TEST(MessageBoxPrompter, ShowsTheStylesButtonsAndIconAndGivesTheAnswer) {
  const struct {
    const char* label;
    int style;
    const char* title;
    QMessageBox::StandardButtons expectedButtons;
    QMessageBox::Icon expectedIcon;
    QString expectedTitle;
    QMessageBox::StandardButton press;
    int expectedAnswer;
  } cases[] = {
      {"question Yes/No/Cancel, No", vbYesNoCancel | vbQuestion, "",
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, "Quillmark", QMessageBox::No,
       vbNo},
      {"question Yes/No/Cancel, Cancel", vbYesNoCancel | vbQuestion, "",
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, "Quillmark",
       QMessageBox::Cancel, vbCancel},
      {"Yes/No, Yes", vbYesNo | vbExclamation, "Quillmark Setup", QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Warning, "Quillmark Setup", QMessageBox::Yes, vbYes},
      {"information", vbInformation, "", QMessageBox::Ok, QMessageBox::Information, "Quillmark", QMessageBox::Ok,
       vbOK},
      {"critical", vbOKOnly | vbCritical, "", QMessageBox::Ok, QMessageBox::Critical, "Quillmark", QMessageBox::Ok,
       vbOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    bool seen = false;
    // Queued before MsgBox blocks, the timer runs inside the box's modal loop, checks it and
    // presses the chosen button, which ends MsgBox.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The ASSERT only leaves the lambda; `seen` shows afterwards whether the box was actually
      // found.
      ASSERT_NE(nullptr, box);
      seen = true;
      EXPECT_EQ(c.expectedButtons, box->standardButtons());
      EXPECT_EQ(c.expectedIcon, box->icon());
      EXPECT_EQ(c.expectedTitle, box->windowTitle());
      EXPECT_EQ("Sollen die Änderungen gespeichert werden?", box->text());
      // Pressing the button closes the box and returns control to MsgBox, which gives back the
      // answer checked below.
      box->button(c.press)->click();
    });
    MessageBoxPrompter prompter;
    EXPECT_EQ(c.expectedAnswer, prompter.MsgBox("Sollen die Änderungen gespeichert werden?", c.style, c.title));
    EXPECT_TRUE(seen);
  }
}

}  // namespace
}  // namespace qm::pages
