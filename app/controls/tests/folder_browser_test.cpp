/*
 * Tests the folder browser built on the file dialog. The fixture makes a folder inside another in
 * a temporary folder. It sets the outer folder, with a trailing separator, as the start. The
 * helper labels gathers the texts of visible labels, and acceptButton finds the button in the
 * accept role. Tests drive the dialog with whenOpen and check the chosen path, the signals, which
 * labels show, and how settings are written to and read back from a property bag.
 */
#include "app/controls/dialogs/folder_browser.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "app/controls/tests/file_dialog_driver.h"
#include "testsupport/temp_dir.h"

namespace qm::controls {
namespace {

class FolderBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_ / "Line 3" / "oven_2");
    // The trailing separator is given on purpose; the dialog must still open in the folder itself.
    browser_.setInitialDir(path("Line 3") + "/");
  }

  QString path(const char* name) const { return QString::fromStdString((folder_ / name).string()); }

  // Only visible labels count, so a hidden status or caption label is not reported as shown.
  static QStringList labels(QFileDialog& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      if (label->isVisible()) texts << label->text();
    }
    return texts;
  }

  static QAbstractButton* acceptButton(QFileDialog& dialog) {
    auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) return button;
    }
    return nullptr;
  }

  testsupport::TempDir folder_;
  QWidget page_;
  XQBrowseFolders browser_;
};

TEST(InitialDirTest, KeepsCaseAndDropsATrailingSeparator) {
  const struct {
    const char* given;
    const char* expected;
  } cases[] = {{"/srv/Data/", "/srv/Data"}, {"/srv/Data", "/srv/Data"}, {"/", "/"}, {"", ""}};
  // Only a trailing separator is dropped, and a lone root separator is kept; the letter case and
  // the empty string stay unchanged.
  for (const auto& c : cases) EXPECT_EQ(c.expected, normalisedInitialDir(c.given)) << c.given;
}

TEST_F(FolderBrowserTest, ChoosesTheSelectedFolderAndReportsEachSelection) {
  QSignalSpy selections(&browser_, &XQBrowseFolders::SelectionChanged);
  QStringList shown;
  whenOpen([&](QFileDialog& dialog) {
    EXPECT_EQ(path("Line 3"), dialog.directory().absolutePath());
    shown = labels(dialog);
    fileList(dialog).setCurrentIndex(shownEntry(dialog, "oven_2"));
    acceptDialog(dialog);
  });
  // The folder selected in the list is returned, not the start folder.
  EXPECT_EQ(path("Line 3/oven_2"), browser_.BrowseFolders(&page_));
  EXPECT_EQ(QList<QVariant>{path("Line 3/oven_2")}, selections.value(0));
  // Without a caption set, the default caption text is shown.
  EXPECT_TRUE(shown.contains("Please select a directory:"));

  whenOpen([](QFileDialog& dialog) { dialog.reject(); });
  // Cancelling gives an empty string.
  EXPECT_EQ("", browser_.BrowseFolders(&page_)) << "cancelled";
}

TEST_F(FolderBrowserTest, DisabledOkGivesNothing) {
  browser_.setEnableOK(false);
  bool disabled = false;
  whenOpen([&](QFileDialog& dialog) {
    fileList(dialog).setCurrentIndex(shownEntry(dialog, "oven_2"));
    // The button stays disabled after a folder is selected.
    disabled = !acceptButton(dialog)->isEnabled();
    acceptDialog(dialog);
  });
  // Even an accept forced past the disabled button returns nothing.
  EXPECT_EQ("", browser_.BrowseFolders(&page_));
  EXPECT_TRUE(disabled) << "also after a selection";
}

TEST_F(FolderBrowserTest, StatusLineOnlyWithShowStatus) {
  browser_.setStatusText("Source of line 3");
  browser_.setCaption("");
  for (const bool show : {false, true}) {
    browser_.setShowStatus(show);
    QStringList shown;
    whenOpen([&](QFileDialog& dialog) { shown = labels(dialog); });
    browser_.BrowseFolders(&page_);
    EXPECT_EQ(show, shown.contains("Source of line 3"));
    // An empty caption replaces the default, so no caption text shows.
    EXPECT_FALSE(shown.contains("Please select a directory:"));
  }
}

TEST_F(FolderBrowserTest, SavesItsSettingsUnderTheirKeys) {
  PropertyBag bag;
  XQBrowseFolders placed;
  // A fresh browser writes only its caption; settings still at their defaults are left out of the
  // bag.
  placed.WriteProperties(bag);
  EXPECT_TRUE(bag.contains("Caption")) << "always stored";
  for (const char* key : {"Style", "StatusText", "InitialDir", "ShowStatus", "EnableOK"}) EXPECT_FALSE(bag.contains(key)) << key;

  placed.setShowStatus(true);
  placed.setEnableOK(false);
  placed.setInitialDir("/srv/recorders");
  placed.WriteProperties(bag);
  XQBrowseFolders read;
  read.ReadProperties(bag);
  EXPECT_TRUE(read.ShowStatus());
  EXPECT_FALSE(read.EnableOK());
  EXPECT_EQ("/srv/recorders", read.InitialDir());
  // The caption read back is the default one written by the first browser.
  EXPECT_EQ("Please select a directory:", read.Caption());

  XQBrowseFolders empty;
  empty.ReadProperties(PropertyBag());
  // A bag without a caption key reads as an empty caption, not the default.
  EXPECT_EQ("", empty.Caption()) << "a missing caption reads empty";
}

TEST_F(FolderBrowserTest, PathNamesTheSpecialFolder) {
  browser_.setStyle(40);
  // Style 40 names the user's home folder, and style 7 gives an empty path.
  EXPECT_EQ(QDir::homePath(), browser_.Path());
  browser_.setStyle(7);
  EXPECT_EQ("", browser_.Path());
}

}  // namespace
}  // namespace qm::controls
