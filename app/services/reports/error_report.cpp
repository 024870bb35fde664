/*
 * Turns a trapped error into an error.log line, a system-log entry and an alert. currentError or a
 * Trap builds a ReportedError. sub_errorlog formats it with errorLogLine and appends it in the
 * program's folder, then chooses the event log, standard error and the alert from the service flag
 * and from whether the append worked. sub_errorlogUnlessRecent first searches the end of error.log
 * for the same description field and stays silent on a match. The description is written and
 * searched through the same oneLine, so the search sees it exactly as it was logged.
 */
#include "app/services/reports/error_report.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

#include "app/services/helpers/clock_text.h"
#include "app/services/program/program_context.h"
#include "app/services/program/program_version.h"
#include "platform/files/append_file.h"
#include "platform/text/control_characters.h"

namespace qm::services {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kDescriptionLead[] = "; Errordescription: ";
// Only this much of error.log's end is searched for an earlier report, so the cost stays fixed
// however large the log grows.
constexpr std::streamoff kRecentLogBytes = 64 * 1024;
// Type 4 is the number cls_EventLogger maps to an error entry.
constexpr std::int32_t kEventError = 4;
// Passed to WriteLogEx, which uses it unchanged as the entry's event id.
constexpr std::uint32_t kEventId = 4;
constexpr std::uint32_t kAlertColour = 0xC8C8FF;  // RGB(255, 200, 200) as 0x00BBGGRR

// A blank (or "-" for a negative number), the digits, one blank.
std::string printForm(std::int32_t number) {
  // Negating in 64 bits keeps the lowest int32 valid: -2147483648 gives "-2147483648 ", and 13
  // gives " 13 ".
  const auto magnitude = static_cast<std::uint32_t>(number < 0 ? -static_cast<std::int64_t>(number) : number);
  return (number < 0 ? "-" : " ") + std::to_string(magnitude) + " ";
}

std::string alertText(const ProgramContext& context, const std::tm& when, const std::string& procedure,
                      const std::string& extra, const ReportedError& error) {
  return "Function: " + procedure + kLineEnd + versionText() + kLineEnd + "Error Number: " +
         std::to_string(error.number) + kLineEnd + "Error Line: " + std::to_string(error.line) + kLineEnd +
         "Error Description: " + error.description + kLineEnd + extra + kLineEnd + kLineEnd + kLineEnd +
         shortTimeText(*context.platformServices.regionalProfile, when);
}

std::filesystem::path errorLogOf(const ProgramContext& context) {
  return std::filesystem::path(context.program.folder) / "error.log";
}

// Whether a line of the last kRecentLogBytes of error.log ends in the description.
bool loggedRecently(const ProgramContext& context, const std::string& description) {
  // Without a program folder there is no error.log to search, so nothing counts as logged.
  if (context.program.folder.empty()) return false;
  std::ifstream log(errorLogOf(context), std::ios::binary | std::ios::ate);
  // Opened at its end, tellg gives the size. A file that cannot be opened counts as empty.
  const std::streamoff size = log ? static_cast<std::streamoff>(log.tellg()) : 0;
  if (size <= 0) return false;
  // A 100000-byte log starts reading at 34464 and reads the last 65536 bytes. A smaller log is
  // read whole from 0.
  const std::streamoff start = std::max<std::streamoff>(0, size - kRecentLogBytes);
  std::string tail(static_cast<std::size_t>(size - start), '\0');
  log.seekg(start);
  log.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  // Trims the buffer to what was actually read, so a short read leaves no zero bytes to match
  // against.
  tail.resize(static_cast<std::size_t>(log.gcount()));
  // The lead and the line end around the description require the whole field to match: "disk full"
  // does not match a logged "disk full again".
  return tail.find(kDescriptionLead + oneLine(description) + kLineEnd) != std::string::npos;
}

}  // namespace

std::string oneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), platform::isControlCharacter, ' ');
  return text;
}

std::string errorLogLine(const platform::RegionalProfile& profile, const std::tm& when, const std::string& program,
                         const std::string& procedure, const ReportedError& error) {
  // With procedure "p" and error {13, "Quillmark", "bad", 20}, this gives "<stamp> p ;
  // Errorsource: Quillmark; Errornumber:  13 ; Errorline:  20 ; Errordescription: bad" followed by
  // CR LF. An empty program drops its blank as well.
  return logStamp(profile, when) + " " + (program.empty() ? "" : oneLine(program) + " ") + oneLine(procedure) + " " +
         "; Errorsource: " + oneLine(error.source) + "; Errornumber: " + printForm(error.number) +
         "; Errorline: " + printForm(error.line) + kDescriptionLead + oneLine(error.description) + kLineEnd;
}

ReportedError currentError(std::int32_t line) {
  // Outside a catch block there is nothing to rethrow, so the result has number 0 and empty texts,
  // which sub_errorlog still reports.
  if (!std::current_exception()) return {0, {}, {}, line};
  try {
    // Rethrowing the handled exception lets the catch clauses sort it. A system_error keeps its
    // code and category name; any other exception becomes program error 1.
    throw;
  } catch (const std::system_error& e) {
    return {e.code().value(), e.code().category().name(), e.what(), line};
  } catch (const std::exception& e) {
    return {kProgramError, kProgramErrorSource, e.what(), line};
  } catch (...) {
    return {kProgramError, kProgramErrorSource, "unknown error", line};
  }
}

void sub_errorlog(ProgramContext& context, const std::string& procedure, const std::string& extra,
                  const ReportedError& error) {
  try {
    // The time is taken once, so the log line and the alert show the same moment.
    const std::tm when = localCalendar(context.now());
    const std::string line =
        errorLogLine(*context.platformServices.regionalProfile, when, {}, procedure, error);
    // No folder of its own (no /proc): never an error.log in whatever folder the program was started from.
    const bool logged = !context.program.folder.empty() &&
                        platform::appendWhole(errorLogOf(context), line);
    // A report that error.log cannot take (a full disk) still reaches the
    // system log and whoever reads the program's standard error.
    if (context.startup.STARTSFROMSERVICE || !logged) {
      // The entry's strings are source with version, description and extra joined by two blanks,
      // the procedure, and "Errorline N". The event id stays 4 whatever the error.
      context.eventLogger.WriteLogEx({error.source + " " + versionText(), error.description + "  " + extra, procedure,
                                      "Errorline " + std::to_string(error.line), ""},
                                     kEventError, kEventId);
    }
    // The line already ends in a line end and is flushed at once.
    if (!logged) std::cerr << line << std::flush;
    // The alert appears only in a run not started by the service, and only when a display is set.
    // It is auto-fitted, square and pale red, carries the error icon, and stays until clicked.
    if (!context.startup.STARTSFROMSERVICE && context.alerts) {
      context.alerts->DisplayMessage({alertText(context, when, procedure, extra, error), 0, false, true, true,
                                      kAlertColour, true});
    }
  } catch (...) {
    // The report is the last resort: it never fails its caller.
  }
}

void sub_errorlogUnlessRecent(ProgramContext& context, const std::string& procedure, const ReportedError& error) {
  try {
    // A search that throws counts as finding no earlier line, and the report goes ahead.
    if (loggedRecently(context, error.description)) return;
  } catch (...) {
    // A log that cannot be read holds nothing said before.
  }
  // Reports made after this check carry no extra text.
  sub_errorlog(context, procedure, "", error);
}

Trap::Trap(ProgramContext& context, std::string procedure)
    : report_([&context](const std::string& procedure, const std::string& extra, const ReportedError& error) {
        sub_errorlog(context, procedure, extra, error);
      }),
      procedure_(std::move(procedure)) {}

// Outside a catch block currentError finds no exception, so the report carries number 0 and no
// description.
void Trap::report(const std::string& extra) { report_(procedure_, extra, currentError(lastStep_)); }

void Trap::fault(const std::string& what, const std::error_code& error) {
  // An error_code of value 0 counts as none. The report is then program error 1 from "Quillmark",
  // with `what` as its description.
  if (!error) {
    report_(procedure_, "", {kProgramError, kProgramErrorSource, what, lastStep_});
    return;
  }
  // With a code, the system's value and category name replace the program's, and the description
  // becomes "what: message".
  report_(procedure_, "", {error.value(), error.category().name(), what + ": " + error.message(), lastStep_});
}

}  // namespace qm::services
