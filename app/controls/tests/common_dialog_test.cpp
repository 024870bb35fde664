/*
 * Tests the common file dialog wrapper, whose open and save settings are kept apart and whose
 * panel is lent to the file dialog while it shows. The fixture makes three files and a folder in a
 * temporary folder and starts both dialogs there. It gives the dialog a 400 by 90 panel that lives
 * on a page. Each test queues its steps with whenOpen before calling ShowOpen or ShowSave. The
 * steps then run inside the modal dialog's own loop and can inspect it, pick files and accept.
 * Afterwards the test checks the returned paths, the signals and where the panel ended up.
 */
#include "app/controls/dialogs/common_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <fstream>

#include "app/controls/dialogs/file_filter.h"
#include "app/controls/tests/file_dialog_driver.h"
#include "testsupport/temp_dir.h"

namespace qm::controls {
namespace {

class CommonDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One name has an upper case extension, so the filter tests can check matching in any letter
    // case.
    for (const char* name : {"oven_2.vad", "press_line.VBD", "notes.txt"}) std::ofstream(folder_ / name) << "x";
    std::filesystem::create_directory(folder_ / "archive");
    panel_.resize(400, 90);
    // The panel is a child of the page, which lets the tests check that it is moved back there
    // after each dialog.
    dialog_.setControlToSetNewParent(&panel_);
    // An empty name makes path return the temporary folder itself, once its trailing separator is
    // removed.
    dialog_.setOpenInitialDir(path(""));
    dialog_.setSaveInitialDir(path(""));
  }

  // The trailing separator is removed so that paths compare equal to those the dialog reports.
  QString path(const char* name) const { return QString::fromStdString((folder_ / name).string()).remove(QRegularExpression("/$")); }

  testsupport::TempDir folder_;
  QWidget page_;
  QWidget panel_{&page_};
  cCommonDialog dialog_;
};

TEST_F(CommonDialogTest, StartsWithTheDefaults) {
  EXPECT_EQ(0x81824, dialog_.OpenFlags());
  EXPECT_EQ(0x80826, dialog_.SaveFlags());
  EXPECT_EQ("Alle Dateien (*.*)|*.*", dialog_.OpenFilter());
  EXPECT_EQ("Alle Dateien (*.*)|*.*", dialog_.SaveFilter());
  EXPECT_EQ("2600", dialog_.OpenMaxFileLen());
  // The leading space is trimmed away, and only the save length changes.
  dialog_.setSaveMaxFileLen(" 80");
  EXPECT_EQ("80", dialog_.SaveMaxFileLen());
  EXPECT_EQ("2600", dialog_.OpenMaxFileLen()) << "open and save settings are apart";
  // Text that is not a number is refused with an exception.
  EXPECT_THROW(dialog_.setOpenMaxFileLen("many"), std::invalid_argument);
}

TEST(FileFilterTest, PairsBecomeNameFiltersOfAnyLetterCase) {
  EXPECT_EQ(QStringList({"Alle Dateien (*.*) (*)"}), nameFiltersOf("Alle Dateien (*.*)|*.*"));
  // Patterns split on ';' become space separated, each letter becomes a class of both cases, and
  // '*.*' becomes '*'. A description left without patterns, here 'Half', is dropped.
  EXPECT_EQ(QStringList({"Excel File (*.xlt*,*.xls*) (*.[xX][lL][tT]* *.[xX][lL][sS]*)", "Vel (*.[vV][aA][dD])"}),
            nameFiltersOf("Excel File (*.xlt*,*.xls*)|*.xlt*;*.xls*|Vel|*.vad|Half"));
}

TEST_F(CommonDialogTest, PanelIsInsideWhileOpenAndBackHiddenAfterwards) {
  // Both a cancelled and an accepted dialog must give the panel back the same way.
  for (const bool accept : {false, true}) {
    dialog_.setControlAlign(1);
    QSignalSpy closed(&dialog_, &cCommonDialog::DialogClosed);
    QSignalSpy ok(&dialog_, &cCommonDialog::PressedOKButton);
    const QRect onPage = panel_.geometry();
    bool inside = false;
    whenOpen([&](QFileDialog& dialog) {
      inside = dialog.isAncestorOf(&panel_) && panel_.isVisible();
      // With align 1 the panel lies below the bottom edge of the file list.
      EXPECT_GE(panel_.y(), fileList(dialog).mapTo(&dialog, QPoint(0, fileList(dialog).height())).y()) << "below the dialog's controls";
      if (accept) {
        dialog.selectFile(path("oven_2.vad"));
        acceptDialog(dialog);
      }
    });
    // ShowOpen returns only once the dialog has closed, so every check below sees the state after
    // closing.
    const QStringList chosen = dialog_.ShowOpen(&page_);
    EXPECT_TRUE(inside);
    EXPECT_EQ(&page_, panel_.parentWidget());
    EXPECT_FALSE(panel_.isVisibleTo(&page_));
    // The panel returns hidden, under its page, with the geometry it had before.
    EXPECT_EQ(onPage, panel_.geometry());
    EXPECT_EQ(1, closed.count());
    EXPECT_EQ(accept ? 1 : 0, ok.count());
    EXPECT_EQ(accept ? QStringList{path("oven_2.vad")} : QStringList(), chosen);
  }
  // Opening the dialog leaves the stored open flags as they were.
  EXPECT_EQ(0x81824, dialog_.OpenFlags()) << "the hook bit was set already";
}

TEST_F(CommonDialogTest, PanelComesBackWhenTheOwnerGoesWhileOpen) {
  auto* owner = new QWidget;
  // The owner is deleted while the dialog is still open; the panel must still return to its page
  // rather than be lost with the owner.
  whenOpen([owner](QFileDialog&) { delete owner; });
  EXPECT_EQ(QStringList(), dialog_.ShowOpen(owner));
  EXPECT_EQ(&page_, panel_.parentWidget());
  EXPECT_FALSE(panel_.isVisibleTo(&page_));
}

TEST_F(CommonDialogTest, PanelGoesRightWithAlignZero) {
  bool right = false;
  // With align 0 the panel starts at or past the right edge of the file list.
  whenOpen([&](QFileDialog& dialog) { right = panel_.x() >= fileList(dialog).mapTo(&dialog, QPoint(fileList(dialog).width(), 0)).x(); });
  dialog_.ShowOpen(&page_);
  EXPECT_TRUE(right);
}

TEST_F(CommonDialogTest, ReportsFilesAndFoldersAsTheUserMoves) {
  QSignalSpy files(&dialog_, &cCommonDialog::FileChanged);
  QSignalSpy folders(&dialog_, &cCommonDialog::FolderChanged);
  QSignalSpy initialized(&dialog_, &cCommonDialog::DialogInitialized);
  whenOpen([&](QFileDialog& dialog) {
    // DialogInitialized has already been raised once by the time the steps run.
    EXPECT_EQ(1, initialized.count());
    QAbstractItemView& view = fileList(dialog);
    view.setCurrentIndex(shownEntry(dialog, "archive"));
    EXPECT_EQ(0, files.count()) << "a folder is no file";
    view.setCurrentIndex(shownEntry(dialog, "press_line.VBD"));
    EXPECT_EQ(QList<QVariant>{path("press_line.VBD")}, files.value(0));
    // Activating a folder entry reports that folder's full path through FolderChanged.
    emit view.activated(shownEntry(dialog, "archive"));
    EXPECT_EQ(QList<QVariant>{path("archive")}, folders.value(0));
  });
  dialog_.ShowOpen(&page_);
}

TEST_F(CommonDialogTest, FilterMatchesInAnyLetterCase) {
  dialog_.setOpenFilter("Vel, Sorrel|*.vad;*.vbd");
  QStringList shown;
  whenOpen([&](QFileDialog& dialog) {
    // The list is filled in the background, so waiting for one entry makes the names read below
    // complete.
    shownEntry(dialog, "press_line.VBD");
    shown = shownNames(dialog);
  });
  dialog_.ShowOpen(&page_);
  EXPECT_TRUE(shown.contains("oven_2.vad"));
  EXPECT_TRUE(shown.contains("press_line.VBD"));
  EXPECT_FALSE(shown.contains("notes.txt"));
}

TEST_F(CommonDialogTest, SeveralFilesGiveFullPaths) {
  dialog_.setOpenFlags(dialog_.OpenFlags() | cCommonDialog::kAllowMultiSelect);
  whenOpen([&](QFileDialog& dialog) {
    shownEntry(dialog, "oven_2.vad");
    // Several names typed in quotes are returned as full paths in the order given.
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("\"oven_2.vad\" \"press_line.VBD\"");
    acceptDialog(dialog);
  });
  const QStringList chosen = dialog_.ShowOpen(&page_);
  EXPECT_EQ(QStringList({path("oven_2.vad"), path("press_line.VBD")}), chosen);
}

TEST_F(CommonDialogTest, SaveAsksBeforeReplacingOnlyWithTheFlag) {
  for (const bool ask : {true, false}) {
    dialog_.setSaveFlags(ask ? cCommonDialog::kDefaultSaveFlags
                             : cCommonDialog::kDefaultSaveFlags & ~cCommonDialog::kOverwritePrompt);
    bool asked = false;
    whenOpen([&](QFileDialog& dialog) {
      dialog.selectFile(path("notes.txt"));
      // The timer is queued before accepting, so it fires inside the question's own modal loop and
      // answers Yes.
      QTimer::singleShot(0, [&] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          asked = true;
          question->button(QMessageBox::Yes)->click();
        }
      });
      acceptDialog(dialog);
    });
    // With Yes, or with no question at all, the existing file is returned.
    EXPECT_EQ(path("notes.txt"), dialog_.ShowSave(&page_));
    EXPECT_EQ(ask, asked);
  }
}

TEST_F(CommonDialogTest, OverlongInitialNameFailsBeforeTheDialog) {
  QSignalSpy initialized(&dialog_, &cCommonDialog::DialogInitialized);
  dialog_.setOpenMaxFileLen("8");
  dialog_.setOpenInitialFilename("press_line.vbd");
  // The name is longer than the limit of 8, so ShowOpen throws before any dialog opens.
  EXPECT_THROW(dialog_.ShowOpen(&page_), std::invalid_argument);
  dialog_.setSaveInitialFilename("status.txt");
  whenOpen([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ("", dialog_.ShowSave(&page_)) << "the save length is its own";
  // Only the save dialog opened, which proves the open dialog never reached initialisation.
  EXPECT_EQ(1, initialized.count());
}

}  // namespace
}  // namespace qm::controls
