/*
 * Gives the pages scripted dialog answers for tests. Each method first records how its dialog was
 * set up, where the dialog records a setup, and then takes the front answer of its own queue. An
 * empty queue fails the test and returns an empty answer, which the pages treat as a cancel.
 */
#include "app/pages/tests/fake_page_dialogs.h"

#include <gtest/gtest.h>

#include "app/controls/dialogs/common_dialog.h"
#include "app/controls/dialogs/folder_browser.h"

namespace qm::pages {

QStringList FakePageDialogs::ShowOpen(controls::cCommonDialog& dialog, QWidget*) {
  QWidget* panel = dialog.ControlToSetNewParent();
  openCalls.push_back({dialog.OpenInitialDir(), dialog.OpenFilter(), dialog.OpenFlags(), panel, dialog.ControlAlign()});
  if (openAnswers.empty()) {
    ADD_FAILURE() << "an open dialog beyond the script";
    return {};
  }
  const OpenAnswer answer = openAnswers.front();
  openAnswers.pop_front();
  // The signals are emitted synchronously before the call returns, so the page's preview slots run
  // inside ShowOpen. PressedOKButton is raised only when a file was chosen.
  emit dialog.DialogInitialized();
  for (const QString& path : answer.movedTo) emit dialog.FileChanged(path);
  if (!answer.chosen.isEmpty()) emit dialog.PressedOKButton();
  emit dialog.DialogClosed();
  return answer.chosen;
}

QString FakePageDialogs::ShowSave(controls::cCommonDialog&, QWidget*) {
  if (saveAnswers.empty()) {
    ADD_FAILURE() << "a save dialog beyond the script";
    return {};
  }
  const QString answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

QString FakePageDialogs::BrowseFolders(controls::XQBrowseFolders& browser, QWidget*) {
  folderCalls.push_back({browser.InitialDir(), browser.Caption(), browser.ShowStatus()});
  if (folderAnswers.empty()) {
    ADD_FAILURE() << "a folder dialog beyond the script";
    return {};
  }
  const QString answer = folderAnswers.front();
  folderAnswers.pop_front();
  return answer;
}

}  // namespace qm::pages
