// The password prompt as a real dialog: entries typed with QTest.
#include "app/pages/password/frm_login.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/pages/password/login_prompt.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/options/settings_protection.h"
#include "platform/files/file_replace.h"

namespace qm {
namespace {

using pages::frm_login;
using pages::PageTestServices;

// The password behind every digest in this file; a one-letter difference such as the lowercase
// "geheim!1" below counts as a wrong entry.
constexpr char kPassword[] = "Geheim!1";

// The prompt shown without waiting, so the test can type into it.
class LoginPrompt : public ::testing::Test {
 protected:
  // Only the digest of kPassword is stored and the settings start locked, so each test can see
  // whether the prompt sets settingsunlocked; the prompt is loaded and shown without a modal wait,
  // so QTest can type into it at once.
  LoginPrompt() {
    options().settingspassword = services::passwordDigest(kPassword);
    options().settingsunlocked = false;
    prompt.load({});
    prompt.show();
  }
  // Returns a reference into the shared context, so the tests read the same flags the prompt
  // writes.
  services::OptionFileSettings& options() { return test.context->options; }

  // Declared before prompt so that it is built first: prompt is initialised from *test.context,
  // which must already exist.
  PageTestServices test;
  frm_login prompt{*test.context};
};

TEST_F(LoginPrompt, RightEntryUnlocksAndEndsThePrompt) {
  // Return in the entry field works as the login button: the prompt unlocks, is accepted and
  // hides.
  QTest::keyClicks(prompt.txt_password, kPassword);
  QTest::keyClick(prompt.txt_password, Qt::Key_Return);
  EXPECT_TRUE(options().settingsunlocked);
  EXPECT_EQ(QDialog::Accepted, prompt.result());
  EXPECT_FALSE(prompt.isVisible());
}

TEST_F(LoginPrompt, WrongEntryShowsTheStatusAndKeepsTheEntry) {
  // The status label stays hidden until a login attempt fails.
  EXPECT_TRUE(prompt.lbl_status->isHidden());
  QTest::keyClicks(prompt.txt_password, "geheim!1");
  QTest::mouseClick(prompt.cmd_login, Qt::LeftButton);
  EXPECT_FALSE(prompt.lbl_status->isHidden());
  // A wrong entry is left in the field rather than cleared, so the user can correct it.
  EXPECT_EQ("geheim!1", prompt.txt_password->text());
  EXPECT_TRUE(prompt.isVisible());
  EXPECT_FALSE(options().settingsunlocked);

  // A right entry after a wrong one still unlocks.
  prompt.txt_password->clear();
  // The field is cleared first because the wrong text is still in it; typing after it would
  // append.
  QTest::keyClicks(prompt.txt_password, kPassword);
  QTest::mouseClick(prompt.cmd_login, Qt::LeftButton);
  EXPECT_TRUE(options().settingsunlocked);
}

// Close and Escape end the prompt as Rejected and lock the settings again, while a plain close()
// from the window manager leaves the prompt open and the settings unlocked.
TEST_F(LoginPrompt, CloseAndEscapeLockTheWindowManagersCloseDoesNothing) {
  const struct {
    const char* label;
    std::function<void(frm_login&)> leave;
    bool ends;
  } cases[] = {
      {"Close", [](frm_login& p) { QTest::mouseClick(p.cmd_close, Qt::LeftButton); }, true},
      {"Escape", [](frm_login& p) { QTest::keyClick(p.txt_password, Qt::Key_Escape); }, true},
      {"window manager", [](frm_login& p) { p.close(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own services that start unlocked, so a case that locks cannot affect the
    // next one.
    PageTestServices fresh;
    // Copies the fixture's digest so that the fresh prompt checks against the same password.
    fresh.context->options.settingspassword = options().settingspassword;
    fresh.context->options.settingsunlocked = true;
    frm_login other(*fresh.context);
    other.load({});
    other.show();
    c.leave(other);
    // For Close and Escape (ends true) the prompt must be hidden and locked; for the
    // window-manager close it must stay visible and unlocked.
    EXPECT_EQ(c.ends, !other.isVisible());
    EXPECT_EQ(!c.ends, fresh.context->options.settingsunlocked);
    if (c.ends) {
      EXPECT_EQ(QDialog::Rejected, other.result());
    }
  }
}

TEST_F(LoginPrompt, EntryTakesPrintableCharactersButTheGraveAccentAlsoWhenPasted) {
  // The blank and the grave accent are dropped when typed, so "ab c`d~" leaves "abcd~".
  QTest::keyClicks(prompt.txt_password, "ab c`d~");
  EXPECT_EQ("abcd~", prompt.txt_password->text());

  prompt.txt_password->clear();
  QApplication::clipboard()->setText("xy z");
  QTest::keyClick(prompt.txt_password, Qt::Key_V, Qt::ControlModifier);
  // Ctrl+V inserts nothing, so the clipboard text can only arrive through the context menu.
  EXPECT_EQ("", prompt.txt_password->text()) << "no paste by keyboard";
  // Queued before the context menu opens, this runs while the menu waits for input: it finds the
  // popup, triggers its Paste item and closes the menu. The ASSERT inside the lambda only leaves
  // the lambda, so a missing menu shows up as an empty text in the check below.
  QTimer::singleShot(0, [] {
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(nullptr, menu);
    for (QAction* item : menu->actions()) {
      if (item->text().startsWith("&Paste")) item->trigger();
    }
    menu->close();
  });
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                            prompt.txt_password->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(prompt.txt_password, &request);
  // The clipboard holds "xy z"; pasting keeps only "xy" and stops at the blank.
  EXPECT_EQ("xy", prompt.txt_password->text()) << "the menu's paste stops at the blank";
}

// The language file renames the close button to "&Cancel". Each real.show() blocks while the
// prompt is modal, so a zero-delay timer queued just before it answers the open prompt with
// kPassword.
TEST_F(LoginPrompt, ShowsModallyWithTheCallersCaptionInTheCurrentLanguage) {
  ASSERT_TRUE(platform::writeFileAtomically(test.context.folder() + "/english.lng",
                                            "[frm_login]\ncmd_close.Caption=&Cancel\n"));
  options().language = test.context.folder() + "/english.lng";
  pages::LoginPrompt real(*test.context);
  std::vector<QString> captions;
  // The second, empty caption must bring back the design caption "Password:" and must not reuse
  // the first caption.
  for (const std::string caption : {"altes/aktuelles Password", ""}) {
    SCOPED_TRACE(caption);
    // The ASSERT in the lambda only returns from the lambda, so this flag shows whether a modal
    // prompt was actually found.
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* shown = qobject_cast<frm_login*>(QApplication::activeModalWidget());
      ASSERT_NE(nullptr, shown);
      answered = true;
      captions.push_back(shown->lbl_password->text());
      EXPECT_EQ("&Cancel", shown->cmd_close->text());
      QTest::keyClicks(shown->txt_password, kPassword);
      QTest::keyClick(shown->txt_password, Qt::Key_Return);
    });
    // Locked again before each round, so the second round proves on its own that the prompt
    // unlocks.
    options().settingsunlocked = false;
    real.show(caption);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(options().settingsunlocked);
  }
  const std::vector<QString> expected{"altes/aktuelles Password", "Password:"};
  EXPECT_EQ(expected, captions) << "each prompt starts from the design caption";
}

}  // namespace
}  // namespace qm
