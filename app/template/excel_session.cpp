/*
 * Keeps the session bookkeeping. start() installs a new office session and resets the per-session
 * state. names() caches the workbook's names against the session's address. end() and abandon()
 * tear the office down and always finish in letGo(), which empties every field tied to the
 * session.
 */
#include "app/template/excel_session.h"

#include "app/services/reports/error_report.h"
#include "app/services/reports/status_list.h"

namespace qm::templates {

void ExcelSession::lose(const std::string& what, const platform::CallResult& result) {
  // Returning early keeps a chain of failed calls after one loss to a single status line.
  if (!excelrunning) return;
  excelrunning = false;
  services::fkt_lststatus(program, what + " " + result.message);
}

void ExcelSession::refuseWrite(const platform::CallResult& result) {
  // An empty office message is replaced, because an empty refusedwrite would mean that no write
  // was refused.
  if (refusedwrite.empty()) refusedwrite = result.message.empty() ? "the cell write was refused" : result.message;
}

platform::Answer<std::vector<platform::DefinedName>> ExcelSession::names() {
  if (namesOf_ == excelapp.get()) return {{}, names_};
  auto answer = excelapp->names();
  // Only a successful answer is cached; a failed read is asked of the office again next time.
  if (answer.ok()) {
    names_ = answer.value;
    namesOf_ = excelapp.get();
  }
  return answer;
}

std::optional<std::string> ExcelSession::start(platform::SpreadsheetOffice& office) {
  auto started = office.start();
  if (!started.session) return started.error.empty() ? std::string("the office did not start") : started.error;
  excelapp = std::move(started.session);
  forgetNames();  // a new session may sit where an ended one was
  excelbook = false;
  refusedwrite.clear();
  return std::nullopt;
}

void ExcelSession::end(const std::string& procedure) noexcept {
  try {
    if (!excelapp) return;
    const auto logFailed = [&](const char* step, const platform::CallResult& result) {
      // Failures are not logged once the office is lost, since its calls are expected to fail
      // then.
      if (result.ok() || excelapp->lost()) return;
      services::sub_errorlog(program, procedure + " - " + step, "",
                             {services::kProgramError, services::kProgramErrorSource, result.message, 0});
    };
    if (excelbook && !excelapp->lost()) logFailed("close", excelapp->close());
    if (!excelapp->lost()) logFailed("quit", excelapp->quit());
  } catch (...) {
    // Nothing of a clean-up may end the run; the office goes with its session below.
  }
  letGo();
}

void ExcelSession::abandon() noexcept {
  try {
    if (excelapp) excelapp->abandon();
  } catch (...) {
    // As in end(): the office goes with its session below.
  }
  letGo();
}

void ExcelSession::letGo() {
  excelbook = false;
  excelrunning = false;
  excelapp.reset();
  forgetNames();
}

}  // namespace qm::templates
