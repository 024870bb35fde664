// The error report every procedure of the main program hands its trapped
// errors to, and the trap that numbers a procedure's steps.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <system_error>

#include "platform/settings/regional_profile.h"

namespace qm::services {

struct ProgramContext;

// The error being reported. A condition that is not a run-time error (a
// missing file, a missing folder) leaves number and line 0 and the texts empty.
struct ReportedError {
  std::int32_t number = 0;
  std::string source;       // the component that raised it; "Quillmark" for our own
  std::string description;
  std::int32_t line = 0;    // the last numbered step reached, 0 when none was
};

// Numbers of the program's own errors (source "Quillmark"); a failed system
// operation reports the system's error code with its category as the source.
inline constexpr std::int32_t kProgramError = 1;
inline constexpr std::int32_t kInvalidValueError = 13;  // a text that is no value of the form expected
inline constexpr char kProgramErrorSource[] = "Quillmark";

// The exception being handled (call only inside a catch block), as a report
// takes it, with `line` as its error line.
ReportedError currentError(std::int32_t line);

// The text with every control character (below 0x20, and DEL) made a blank:
// a line end inside a piece of a log line would start a forged line of its
// own, an escape sequence would drive the terminal that shows the log. Bytes
// of 0x80 and above (UTF-8) stay.
std::string oneLine(std::string text);

// The error.log line of a report, line end included: date and time, the
// program's name when one is given (the service names itself there), the
// procedure, then source, number, line and description. Control characters
// inside a piece become blanks.
std::string errorLogLine(const platform::RegionalProfile& profile, const std::tm& when, const std::string& program,
                         const std::string& procedure, const ReportedError& error);

// Appends the error.log line, then writes the event-log entry when started
// by the service, or shows the alert otherwise. A line that error.log cannot
// take goes to the event log (type error) and to standard error in every
// mode. Never throws.
void sub_errorlog(ProgramContext& context, const std::string& procedure, const std::string& extra,
                  const ReportedError& error = {});

// Reports as sub_errorlog does, unless the end of error.log (its last 64 KiB)
// already holds a line with the same description: a condition that every run
// meets is said once, and again once other lines have pushed it out.
void sub_errorlogUnlessRecent(ProgramContext& context, const std::string& procedure, const ReportedError& error);

// Numbers the steps of one procedure (10, 20, 30, ...) so a report can say
// where it failed:
//
//   Trap trap(context, "fkt_convertmain of Modul mod_convert_main");
//   try {
//     trap.step(10);
//     ...
//   } catch (...) {
//     trap.report();
//   }
class Trap {
 public:
  // Where a program other than the main one sends its trapped errors.
  using Report = std::function<void(const std::string& procedure, const std::string& extra, const ReportedError&)>;

  // Reports through sub_errorlog.
  Trap(ProgramContext& context, std::string procedure);
  Trap(Report report, std::string procedure) : report_(std::move(report)), procedure_(std::move(procedure)) {}

  void step(std::int32_t number) { lastStep_ = number; }
  std::int32_t lastStep() const { return lastStep_; }
  const std::string& procedure() const { return procedure_; }

  // Reports the exception being handled (call only inside a catch block),
  // with the last step reached as its line.
  void report(const std::string& extra = {});
  // Reports a step that failed without an exception: `what`, with the
  // system's reason when `error` holds one, at the last step reached.
  void fault(const std::string& what, const std::error_code& error = {});

 private:
  Report report_;
  std::string procedure_;
  std::int32_t lastStep_ = 0;
};

}  // namespace qm::services
