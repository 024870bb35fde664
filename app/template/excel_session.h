// The office state of the template export: the session the current step
// started with its workbook open, whether the office is still reachable and
// the output extension of this conversion. One conversion runs at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/spreadsheet/spreadsheet_session.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::templates {

struct ExcelSession {
  explicit ExcelSession(services::ProgramContext& context) : program(context) {}

  services::ProgramContext& program;
  // The office with the workbook being filled; its sheet 1 is the workbook's
  // first worksheet, where plain key names are looked up.
  std::unique_ptr<platform::SpreadsheetSession> excelapp;
  // A workbook is open in excelapp.
  bool excelbook = false;
  // True while the office is taken to be reachable.
  bool excelrunning = false;
  std::string targetextension;  // with its leading dot
  // The office's words on the first cell write it refused in this fill,
  // empty when none was; the filler fails the file on it with one report.
  std::string refusedwrite;

  // The office is started and has not gone.
  bool running() const { return excelrunning && excelapp != nullptr; }
  // Takes the office as gone: clears excelrunning and, at the first loss
  // only, shows `what`, a blank and the office's words as a status line.
  void lose(const std::string& what, const platform::CallResult& result);
  // Keeps the first refused write.
  void refuseWrite(const platform::CallResult& result);

  // The workbook's names, asked of the office once per session: a fill adds
  // none, and each lookup would cost a walk over all of them. A macro may
  // add some: forgetNames() after one.
  platform::Answer<std::vector<platform::DefinedName>> names();
  void forgetNames() { namesOf_ = nullptr; }

  // Starts an office into excelapp; the office's words when none started.
  std::optional<std::string> start(platform::SpreadsheetOffice& office);
  // Ends the office on every path and never throws: closes the workbook
  // unsaved and quits. A step that fails while the office is still there is
  // logged under `procedure`; excelapp is empty afterwards.
  void end(const std::string& procedure) noexcept;
  // Ends the office at once after a signal: nothing is closed, saved or
  // waited for; excelapp is empty afterwards.
  void abandon() noexcept;

 private:
  // Drops the session and what was known of it.
  void letGo();

  const platform::SpreadsheetSession* namesOf_ = nullptr;  // the session names_ came from
  std::vector<platform::DefinedName> names_;
};

}  // namespace qm::templates
