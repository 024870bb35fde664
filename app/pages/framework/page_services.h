// What the main window and its pages use beside the program context: the
// start switches that only they read, the message boxes, the password
// prompt, the end of the process, the printers, the reader libraries for
// the file previews and the file dialogs.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/bindings/reader_functions.h"
#include "app/engine/convert_main.h"
#include "app/pages/framework/page_dialogs.h"
#include "app/pages/framework/password_prompt.h"
#include "app/pages/framework/prompter.h"
#include "app/services/print/mod_print.h"
#include "app/services/program/nt_service_control.h"
#include "app/services/program/program_context.h"

namespace qm::pages {

struct PageServices {
  services::ProgramContext& context;
  bool NOSPLASH = false;       // the main window opens without its splash window
  bool CONFIGURATION = false;  // only a marker in the main window's status text
  Prompter& prompter;
  PasswordPrompt& passwordPrompt;
  // Ends the program with `status` once the windows are gone.
  std::function<void(int status)> exitProcess;

  // Set by the first change of the program settings page's password box,
  // never cleared while the program runs.
  bool passwordEdited = false;
  // The main window once it is built: the protection save switches its
  // close command.
  QPointer<QWidget> mainWindow;

  // The printer lists of the settings page.
  services::mod_print& printer;
  // Bound once to the program folder's libraries in the program.
  bindings::ReaderFunctions readers;
  PageDialogs& dialogs;

  // The program's conversion entry: the run page converts through it.
  engine::ConvertMain convertMain;
  // Hides the main window and hands over to automatic operation; leaving
  // that shows the same main window again.
  std::function<void()> startAutomaticOperation;

  // Set while the run page converts its list: the program then ends after
  // the file in progress, never in the middle of one.
  bool conversionRunning = false;
  // The end asked for during a run, carried out when the run stops.
  std::optional<int> exitAfterRun = std::nullopt;
  // Ends the program now, or after the file in progress of a run.
  void endProgram(int status) {
    if (conversionRunning) {
      exitAfterRun = status;
    } else {
      exitProcess(status);
    }
  }

  bool serviceInstalled() const { return services::fkt_queryserviceconfig(context) == 0; }
};

}  // namespace qm::pages
