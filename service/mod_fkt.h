// The service's options and its error report: loading ServiceOptions from
// the main program's option file, reloading when the main program raises
// [file] savetogglesvc, and the report that appends the main program's error
// line, with the service's name after the time, to the shared error.log.
// Apart from the main program's functions of the same names.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/services/reports/error_report.h"
#include "service/service_record.h"

namespace qm::service::mod_fkt {

// An error of the service's own, with the number its report shows.
struct ServiceError : std::runtime_error {
  ServiceError(std::int32_t numberIn, const std::string& description)
      : std::runtime_error(description), number(numberIn) {}
  std::int32_t number;
};

// Loads ServiceOptions field by field; a run-time error ends the load where
// it happened (the fields read before keep their new values) and is reported
// as "fkt_loadoptionfile()". A TimeOutCountSec of 120 is rewritten as "460"
// in the file (the load keeps 120); a negative one is reported and runs use
// 120 s, the file left as it is. Ends by writing [file] savetogglesvc = "0"
// and the "Settings readed." entry.
void fkt_loadoptionfile(ServiceRecord& record);

// Reloads when [file] savetogglesvc is a true flag; true when it reloaded.
// A value that is no flag is reported and gives false.
bool fkt_OptionChanged(ServiceRecord& record);

// Appends the error line to <program folder>/error.log (passed over when
// the file cannot take it) and writes the five-line error entry.
void sub_errorlog(services::ProgramContext& context, const std::string& function,
                  const services::ReportedError& error);

// A trap of the service's procedures, reporting through sub_errorlog.
services::Trap serviceTrap(services::ProgramContext& context, std::string function);

// Returns when the time has passed (sleeping).
void sub_pause(std::int32_t milliseconds);

}  // namespace qm::service::mod_fkt
