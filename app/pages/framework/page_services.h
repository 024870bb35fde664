// What the main window and its pages use beside the program context: the
// start switches that only they read, the message boxes, the password
// prompt and the end of the process.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/pages/framework/password_prompt.h"
#include "app/pages/framework/prompter.h"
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

  // No service control is bound yet, so no service is ever found.
  bool serviceInstalled() const { return false; }
};

}  // namespace qm::pages
