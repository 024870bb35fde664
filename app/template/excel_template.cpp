/*
 * Builds the target workbook for one template conversion by one of two routes. fkt_exceltemplate()
 * checks the template, then either copies its bytes into the claimed target or hands the work to
 * the office through storeThroughOffice(). Both routes first require the claimed file to still be
 * an empty regular file under its name. The office route starts a session, fills or opens a
 * workbook, stores it at the claim's descriptor path and ends the session. Any exception lands in
 * one catch, which ends the office, logs the error and returns false.
 */
#include "app/template/excel_template.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/services/files/path_tests.h"
#include "app/services/languages/language_file.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/error_report.h"
#include "app/services/reports/status_list.h"
#include "app/template/temporary_folder.h"
#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/text/ascii_case.h"
#include "platform/held_files/file_moves.h"
#include "platform/spreadsheet/workbook_format.h"

namespace qm::templates {
namespace {

namespace fs = std::filesystem;
using platform::CallResult;
using platform::CellRange;

constexpr char kProcedure[] = "fkt_exceltemplate()";
constexpr char kTemplateExtension[] = ".xlt";
constexpr int kFormattedLastRow = 20000;
constexpr char kTemplateCopyPrefix[] = "quillmark-template-";

// One defined name of the default workbook and the single cell it points to.
struct DefaultName {
  const char* name;
  int row;
  int column;
};

// The names of the default workbook, all on its first sheet.
constexpr std::array<DefaultName, 9> kDefaultNames{{{"qmk1serialno", 1, 2},
                                                    {"qmk1filename", 2, 2},
                                                    {"qmk1starttime", 3, 2},
                                                    {"qmk1endtime", 4, 2},
                                                    {"qmk1validdatacount", 5, 2},
                                                    {"qmk1measdate", 8, 1},
                                                    {"qmk1meastime", 8, 2},
                                                    {"qmk1ch1name", 7, 4},
                                                    {"qmk1ch1data", 8, 4}}};

// A step that failed: the office's words or the system's error.
struct StepFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Turns a failed office call into an exception named after its step, so the single catch in
// fkt_exceltemplate() handles it.
void check(const CallResult& result, const std::string& step) {
  if (!result.ok()) throw StepFailed(step + ": " + result.message);
}

// The claimed file, still under its name and still empty: the step never
// writes over anything else.
void checkTargetFree(const platform::ClaimedFile& target) {
  // fstat on the descriptor checks the very file that was claimed, not whatever the path names
  // now.
  struct stat status {};
  if (::fstat(target.fd(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0 ||
      !target.holdsItsName()) {
    throw StepFailed("the target " + target.path().string() + " exists already");
  }
}

// Writes the template's bytes into the claimed file, keeping that file (and
// its claim).
void copyTemplate(const std::string& templatePath, const platform::ClaimedFile& target) {
  checkTargetFree(target);
  fileio::FileDescriptor from(::open(templatePath.c_str(), O_RDONLY | O_CLOEXEC));
  // The whole template is read into memory before a single write; an open failure and a read
  // failure both report errno through the same system_error.
  const auto bytes = from.valid() ? fileio::readAll(from.get()) : std::nullopt;
  if (!bytes) throw std::system_error(errno, std::generic_category(), "the template " + templatePath);
  // A failed write or sync throws with errno as left by the failing call.
  if (!fileio::writeAll(target.fd(), *bytes) || !fileio::syncFile(target.fd())) {
    throw std::system_error(errno, std::generic_category(), "the target " + target.path().string() + " cannot be written");
  }
}

// The office's way: the default workbook, or the template opened and stored
// under the target's name in the target's format.
void storeThroughOffice(ExcelSession& excel, platform::SpreadsheetOffice& office, const std::string& templatePath,
                        const platform::ClaimedFile& target) {
  checkTargetFree(target);
  const std::string stored = target.descriptorPath();
  if (const auto error = excel.start(office)) throw StepFailed("the office did not start: " + *error);
  // Marked reachable only after the start succeeded, so that lose() can report a later loss.
  excel.excelrunning = true;
  platform::SpreadsheetSession& session = *excel.excelapp;
  if (templatePath.empty()) {
    check(session.openNew(), "new workbook");
    // Set right after opening, so that end() closes the workbook if a later step throws.
    excel.excelbook = true;
    for (const auto& name : kDefaultNames) {
      check(session.addName(name.name, CellRange{1, name.row, name.column, name.row, name.column}), name.name);
    }
    // Column 1 gets the text format "@" and column 2 a time format, from row 8 (the row of
    // qmk1measdate and qmk1meastime) down to kFormattedLastRow.
    check(session.setNumberFormat(CellRange{1, 8, 1, kFormattedLastRow, 1}, "@"), "number format");
    check(session.setNumberFormat(CellRange{1, 8, 2, kFormattedLastRow, 2}, "[$-F400]h:mm:ss AM/PM"),
          "number format");
    check(session.storeAs(stored), "store " + target.path().string());
  } else {
    // The office opens a copy of the run's own: the template may lie where
    // the office could not write its lock, and is never written or locked.
    const platform::PrivateFolder folder = temporaryFolder(kTemplateCopyPrefix, "a copy of the template");
    const fs::path copy = folder.path() / fs::path(templatePath).filename();
    if (const auto error = platform::copyNoReplace(templatePath, copy)) {
      throw std::system_error(error, "the template " + templatePath + " cannot be copied");
    }
    // Compared ignoring case: "A.XLT" also opens as a template and gives a new workbook, while
    // other extensions open read-only.
    const bool asTemplate = platform::equalsIgnoringCase(platform::extensionOf(templatePath), kTemplateExtension);
    check(session.open(copy.string(), asTemplate ? platform::OpenAs::Template : platform::OpenAs::ReadOnly,
                       platform::Macros::Off),
          "open " + templatePath);
    excel.excelbook = true;
    check(session.storeAs(stored), "store " + target.path().string());
  }
  // Ends the office on success too; on failure the caller's catch ends it.
  excel.end(kProcedure);
}

}  // namespace

bool fkt_exceltemplate(ExcelSession& excel, platform::SpreadsheetOffice& office, const std::string& templatePath,
                       const platform::ClaimedFile& target) {
  services::ProgramContext& context = excel.program;
  const std::string missingText = services::fkt_translatemsg(context, "TemplateNotExist") + ": " + templatePath;
  try {
    // An empty path is only noted in the status list; the default workbook is still made.
    if (templatePath.empty()) {
      services::fkt_lststatus(context, missingText);
    } else if (!services::fkt_pathfileexists(templatePath)) {
      services::sub_errorlog(context, missingText, "");
      services::fkt_lststatus(context, missingText);
      return false;
    }
    const std::string extension = platform::extensionOf(target.path().string());
    // Example: template a.xlsx with target b.xlsx is copied; a.xlt, or a.xls with target b.xlsx,
    // goes through the office.
    const bool copied = !templatePath.empty() && platform::extensionOf(templatePath) == extension &&
                        !platform::equalsIgnoringCase(platform::extensionOf(templatePath), kTemplateExtension);
    if (copied) {
      copyTemplate(templatePath, target);
    } else {
      storeThroughOffice(excel, office, templatePath, target);
    }
    return true;
  } catch (...) {
    // The error is read first, while the caught exception is still the one being handled, and only
    // then is the office ended.
    const services::ReportedError error = services::currentError(0);
    excel.end(kProcedure);
    services::sub_errorlog(context, kProcedure, "", error);
    return false;
  }
}

}  // namespace qm::templates
