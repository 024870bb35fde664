// The pages' dialogs answered from a script. An open dialog raises
// DialogInitialized, then FileChanged for each file the script moves to,
// then DialogClosed; what each dialog was set up with (its hosted panel
// among it) is recorded.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <vector>

#include "app/pages/framework/page_dialogs.h"

namespace qm::pages {

struct OpenAnswer {
  QStringList movedTo;  // files selected one after the other while the dialog is open
  QStringList chosen;   // the answer; none: cancelled
};

struct OpenCall {
  QString initialDir;
  QString filter;
  std::int32_t flags = 0;
  QPointer<QWidget> hosted;
  std::int32_t align = 0;
};

struct FolderCall {
  QString initialDir;
  QString caption;
  bool showStatus = false;
};

class FakePageDialogs : public PageDialogs {
 public:
  QStringList ShowOpen(controls::cCommonDialog& dialog, QWidget* owner) override;
  QString ShowSave(controls::cCommonDialog& dialog, QWidget* owner) override;
  QString BrowseFolders(controls::XQBrowseFolders& browser, QWidget* owner) override;

  // A dialog beyond the script fails the test and is cancelled.
  std::deque<OpenAnswer> openAnswers;
  std::deque<QString> saveAnswers;
  std::deque<QString> folderAnswers;  // "" is a cancel
  std::vector<OpenCall> openCalls;
  std::vector<FolderCall> folderCalls;
};

}  // namespace qm::pages
