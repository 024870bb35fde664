// The program Catalyn: its window over the program folder's done-list.
#include <QApplication>

#include "indexer/catalyn_dialogs.h"
#include "indexer/frm_main.h"
#include "platform/process/program_location.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  qm::indexer::SystemCatalynDialogs dialogs;
  qm::indexer::frm_main window(qm::platform::currentProgramLocation(), dialogs);
  window.show();
  return QApplication::exec();
}
