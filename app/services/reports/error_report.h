// The error report every procedure of the main program hands its trapped
// errors to, and the trap that numbers a procedure's steps.
#pragma once

#include <cstdint>
#include <string>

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

// Appends the error.log line, then writes the event-log entry when started
// by the service, or shows the alert otherwise. A line that error.log cannot
// take goes to the event log (type error) and to standard error in every
// mode. Never throws.
void sub_errorlog(ProgramContext& context, const std::string& procedure, const std::string& extra,
                  const ReportedError& error = {});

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
  Trap(ProgramContext& context, std::string procedure)
      : context_(context), procedure_(std::move(procedure)) {}

  void step(std::int32_t number) { lastStep_ = number; }
  std::int32_t lastStep() const { return lastStep_; }
  const std::string& procedure() const { return procedure_; }

  // Reports the exception being handled (call only inside a catch block),
  // with the last step reached as its line.
  void report(const std::string& extra = {});

 private:
  ProgramContext& context_;
  std::string procedure_;
  std::int32_t lastStep_ = 0;
};

}  // namespace qm::services
