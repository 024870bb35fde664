// The open-file dialog of the index program, answered by a test user.
#include "indexer/mod_api_common_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "indexer/tests/catalyn_tree.h"
#include "testsupport/temp_dir.h"

namespace qm::indexer {
namespace {

// What the dialog showed at the moment the timer answered it: title, name filters, preselected
// files and frame geometry.
struct Seen {
  QString title;
  QStringList filters;
  QStringList selected;
  QRect geometry;
};

// SetUp writes a real sourcefiledb.dat so the dialog can select an existing file. It places and
// shows the owner at a known geometry so centring can be measured.
class ModApiCommonDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir / "sourcefiledb.dat", "a.vds\r\n");
    owner.setGeometry(100, 80, 600, 500);
    owner.show();
    module.record().filter = {"sourcefiledb.dat (*.dat)", "All files (*)"};
    module.record().title = "Please Select the sourcefiledb.dat...";
    module.record().initialDir = QString::fromStdString(dir.path().string()) + "/";
  }

  // Shows the dialog; the timer answers it and records what it showed.
  OpenDialogResult show(const QString& answer, std::int16_t centring, Seen& seen) {
    // The record lives in a shared_ptr because the timer's lambda runs inside the dialog's modal
    // loop. It is copied out only after OpenFileDialog returns.
    auto shared = std::make_shared<Seen>();
    // A zero-delay single shot fires once the modal loop is running, when the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [shared, answer] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      *shared = {dialog->windowTitle(), dialog->nameFilters(), dialog->selectedFiles(), dialog->frameGeometry()};
      // An empty answer cancels; any other text is selected and accepted.
      if (answer.isEmpty()) {
        dialog->reject();
      } else {
        dialog->selectFile(answer);
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
      }
    });
    const OpenDialogResult result = module.OpenFileDialog(&owner, centring);
    seen = *shared;
    return result;
  }

  // Members are destroyed in reverse order, so the temp folder outlives the module and the owner
  // window.
  testsupport::TempDir dir;
  QWidget owner;
  modAPICommonDialog module;
};

// An accepted path comes back split into the folder, with its trailing "/", and one name. The
// second, cancelled show yields empty results, yet the dialog preselects the full path chosen the
// first time.
TEST_F(ModApiCommonDialogTest, ChosenFileGivesFolderAndNameAndIsOfferedAgain) {
  const QString folder = QString::fromStdString(dir.path().string()) + "/";
  Seen seen;
  const OpenDialogResult chosen = show(folder + "sourcefiledb.dat", modAPICommonDialog::kCentreOnOwner, seen);
  EXPECT_FALSE(chosen.cancelled);
  EXPECT_EQ(1, chosen.count);
  EXPECT_EQ(folder, chosen.folder);
  EXPECT_EQ(QStringList({"sourcefiledb.dat"}), chosen.names);
  EXPECT_EQ("Please Select the sourcefiledb.dat...", seen.title);
  EXPECT_EQ(module.record().filter, seen.filters);

  const OpenDialogResult cancelled = show({}, modAPICommonDialog::kCentreOnOwner, seen);
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_EQ(0, cancelled.count);
  EXPECT_TRUE(cancelled.folder.isEmpty());
  EXPECT_TRUE(cancelled.names.isEmpty());
  EXPECT_EQ(QStringList({folder + "sourcefiledb.dat"}), seen.selected) << "the last name is offered again";
}

// kCentreOnOwner puts the dialog's centre on the owner's frame centre, and 0 puts it on the
// owner's screen centre. A tolerance of 1 pixel allows for halving odd sizes.
TEST_F(ModApiCommonDialogTest, CentresOnTheOwnerOrOnTheScreen) {
  Seen seen;
  show({}, modAPICommonDialog::kCentreOnOwner, seen);
  EXPECT_NEAR(owner.frameGeometry().center().x(), seen.geometry.center().x(), 1);
  EXPECT_NEAR(owner.frameGeometry().center().y(), seen.geometry.center().y(), 1);
  show({}, 0, seen);
  const QRect screen = owner.screen()->geometry();
  EXPECT_NEAR(screen.center().x(), seen.geometry.center().x(), 1);
  EXPECT_NEAR(screen.center().y(), seen.geometry.center().y(), 1);
}

}  // namespace
}  // namespace qm::indexer
