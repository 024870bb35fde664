/*
 * Loads the service's options from the option file through clsINI, reloads them when the
 * savetogglesvc flag is raised, and reports errors. Each public procedure runs its steps inside a
 * trap built by serviceTrap. Any exception thrown in those steps is caught and handed to
 * trap.report, which reaches sub_errorlog through the trap's callback. The service's own failures
 * are thrown as ServiceError so that the report can show their number. sub_errorlog appends a line
 * to error.log in the program folder, then writes a five-line event-log entry, and swallows any
 * failure of its own.
 */
#include "service/mod_fkt.h"

#include <charconv>
#include <exception>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "app/engine/done_list/mod_comparestring.h"
#include "app/services/helpers/clock_text.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/options/option_values.h"
#include "app/services/program/program_name.h"
#include "platform/files/append_file.h"

namespace qm::service::mod_fkt {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::int32_t kInformation = 2;
constexpr std::int32_t kError = 4;
constexpr std::int32_t kRewrittenTimeOut = 120;  // a value the main program once stored by mistake
constexpr char kRewrittenTimeOutText[] = "460";
constexpr std::int32_t kRunTimeOut = 120;       // what runs use when the file holds a negative time-out
constexpr std::int32_t kOverflowError = 6;
constexpr std::int32_t kInvalidCallError = 5;

// Whole values below 1e15 in magnitude print without a decimal point, so 15.0 gives "15". Other
// values take the shortest round-trip form from std::to_chars, so 0.5 gives "0.5".
std::string plainNumber(double value) {
  if (value == std::trunc(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// A whole 32-bit number from the text as a number conversion takes it: blanks
// around it, a sign, a fraction rounded half to even; anything else is a type
// error, a value outside 32 bits an overflow.
std::int32_t wholeNumber(const std::string& text, const std::string& key) {
  // Only spaces are trimmed, not tabs. An empty or all-space text leaves first at npos and is a
  // type mismatch.
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  double value = 0;
  bool valid = first != std::string::npos;
  if (valid) {
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts a leading '-' but not '+', so a plus is skipped here. A lone "+" leaves
    // nothing to parse and fails.
    if (*begin == '+') ++begin;
    const auto parsed = std::from_chars(begin, end, value);
    // The whole trimmed text must be consumed, so " 12 x" fails. Infinity and NaN texts parse but
    // are refused by isfinite.
    valid = parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(value);
  }
  if (!valid) throw ServiceError(services::kInvalidValueError, "Type mismatch: " + key + " is no number");
  // Under the default rounding mode nearbyint rounds half to even: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // The range is checked on the double before the cast, because casting an out-of-range double is
  // undefined. For example, 2147483648 is an overflow.
  if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max()) {
    throw ServiceError(kOverflowError, "Overflow: " + key + " does not fit 32 bits");
  }
  return static_cast<std::int32_t>(rounded);
}

// Builds a new clsINI on the option file path that Main set in record.options.
services::clsINI optionFile(const ServiceRecord& record) {
  services::clsINI ini(record.context.program);
  ini.setINIFile(record.options.optionfilepath);
  return ini;
}

void writeKey(const services::clsINI& ini, const char* section, const char* key, const char* value) {
  // A false return from CreateKeyValue becomes a std::system_error, which the enclosing trap
  // reports like any other exception.
  if (!ini.CreateKeyValue(section, key, value)) {
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            std::string("[") + section + "] " + key + " cannot be written to " + ini.INIFile());
  }
}

}  // namespace

// The callback captures context by reference, so the context must outlive the returned trap.
services::Trap serviceTrap(services::ProgramContext& context, std::string function) {
  return services::Trap(
      [&context](const std::string& procedure, const std::string&, const services::ReportedError& reported) {
        services::ReportedError error = reported;
        // Called inside the trap's catch block: our own errors carry their number.
        if (std::current_exception()) {
          try {
            throw;
          } catch (const ServiceError& own) {
            error.number = own.number;
          } catch (...) {
          }
        }
        sub_errorlog(context, procedure, error);
      },
      std::move(function));
}

void fkt_loadoptionfile(ServiceRecord& record) {
  auto trap = serviceTrap(record.context, "fkt_loadoptionfile()");
  auto& options = record.options;
  try {
    trap.step(10);
    // This path depends only on the program folder, so it is set even when reading the option file
    // fails later.
    options.donelistpath = donelist::doneListPath(record.context.program.folder);
    trap.step(20);
    const services::clsINI ini = optionFile(record);
    trap.step(30);
    options.sheduler = services::optionNumber(ini.GetKeyValue("start", "sheduler", {}, "0"));
    options.day = services::optionNumber(ini.GetKeyValue("start", "day", {}, "0"));
    options.hour = ini.GetKeyValue("start", "hour", {}, "1");
    options.minute = ini.GetKeyValue("start", "minute", {}, "0");
    trap.step(40);
    options.filetyp = services::optionNumber(ini.GetKeyValue("start", "filetyp", {}, "0"));
    options.filetypuserdef = ini.GetKeyValue("start", "filetypuserdef", {}, "*.qnd");
    trap.step(50);
    options.sourcepath = ini.GetKeyValue("file", "sourcepath", {}, "");
    options.binfilemodus = services::optionNumber(ini.GetKeyValue("file", "binfilemodus", {}, "0"));
    trap.step(60);
    // A value that is no number or is out of range throws here. The options read so far keep their
    // new values, TimeOutCountSec stays unchanged, and the savetogglesvc reset is skipped.
    const std::int32_t timeOut =
        wholeNumber(ini.GetKeyValue("Service", "TimeOutCountSec", {}, "120"), "[Service] TimeOutCountSec");
    options.TimeOutCountSec = timeOut;
    trap.step(70);
    // Only exactly 120 is rewritten. The options keep 120 for this load, so a later reload reads
    // the written "460".
    if (timeOut == kRewrittenTimeOut) writeKey(ini, "Service", "TimeOutCountSec", kRewrittenTimeOutText);
    trap.step(80);
    // Clearing the flag means fkt_OptionChanged does not reload again until the main program
    // raises it anew.
    writeKey(ini, "file", "savetogglesvc", "0");
    trap.step(90);
    record.context.eventLogger.WriteLog(
        std::string("Settings readed.") + kLineEnd + "Path: " + options.sourcepath + kLineEnd +
            "Scan intervall: " + plainNumber(options.sheduler) + kLineEnd + "Day: " + plainNumber(options.day) +
            kLineEnd + "Hour: " + options.hour + kLineEnd + "Minute: " + options.minute,
        kInformation);
    trap.step(100);
    // The check comes after the log entry, so the settings are logged even for a negative
    // time-out. The throw reaches the catch below and is reported as error 5.
    if (timeOut < 0) {
      // Reported once per load; the file keeps what the user wrote.
      options.TimeOutCountSec = kRunTimeOut;
      throw ServiceError(kInvalidCallError, "[Service] TimeOutCountSec " + std::to_string(timeOut) +
                                                " is below 0; runs use " + std::to_string(kRunTimeOut) + " s");
    }
  } catch (...) {
    trap.report();
  }
}

bool fkt_OptionChanged(ServiceRecord& record) {
  auto trap = serviceTrap(record.context, "fkt_OptionChanged of Modul mod_fkt");
  try {
    trap.step(10);
    const services::clsINI ini = optionFile(record);
    trap.step(20);
    // optionFlag gives an empty optional for text that is no flag, and that case is thrown as a
    // type mismatch.
    const auto flag = services::optionFlag(ini.GetKeyValue("file", "savetogglesvc", {}, "0"));
    if (!flag) throw ServiceError(services::kInvalidValueError, "Type mismatch: [file] savetogglesvc is no flag");
    trap.step(30);
    if (!*flag) return false;
    // fkt_loadoptionfile traps its own errors, so true is returned even when the reload stopped
    // partway.
    fkt_loadoptionfile(record);
    return true;
  } catch (...) {
    trap.report();
    return false;
  }
}

void sub_errorlog(services::ProgramContext& context, const std::string& function,
                  const services::ReportedError& reported) {
  try {
    services::ReportedError error = reported;
    const std::string exename = services::fkt_exename(context.program, false);
    // Our own errors name the service as their source.
    if (error.source == services::kProgramErrorSource) error.source = exename;
    const std::string line = services::errorLogLine(*context.platformServices.regionalProfile,
                                                    services::localCalendar(context.now()), exename, function, error);
    // A log that cannot take the line is passed over: the entry still goes out.
    platform::appendWhole(std::filesystem::path(context.program.folder) / "error.log", line);
    context.eventLogger.WriteLog("Error in " + exename + kLineEnd + "Error Source: " + error.source + kLineEnd +
                                     "Error Description: " + error.description + kLineEnd + "Function: " + function +
                                     kLineEnd + "Error Line: " + std::to_string(error.line),
                                 kError);
  } catch (...) {
    // The report is the last resort: it never fails its caller.
  }
}

void sub_pause(std::int32_t milliseconds) {
  // Zero or negative durations return at once without sleeping.
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace qm::service::mod_fkt
