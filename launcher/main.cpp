// Launchet: opens one configured file, or the file named on its command line,
// with the desktop's program for it, in a small window that closes itself.
#include <QApplication>
#include <string>
#include <vector>

#include "launcher/launch_settings.h"
#include "launcher/tfrm_main.h"
#include "platform/desktop/file_starter.h"
#include "platform/process/program_location.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Every argument is the launcher's: Qt gets only the program name and
  // takes its options from the environment.
  int qtArgumentCount = 1;
  QApplication application(qtArgumentCount, argv);
  QApplication::setApplicationName("Launchet");

  qm::platform::GioFileStarter starter;
  qm::launchet::Tfrm_Main form(
      qm::launchet::loadLaunchSettings(qm::platform::currentProgramLocation().folder, arguments), starter);
  return qm::launchet::runLaunchet(form);
}
