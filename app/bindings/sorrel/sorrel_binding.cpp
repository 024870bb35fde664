/*
 * Sets up the Sorrel binding on BindingCore, with open and close callbacks that call the Sorrel
 * reader library. Also computes the physical value of a logarithmic channel, reporting scales it
 * cannot map.
 */
#include "app/bindings/sorrel/sorrel_binding.h"

#include <cmath>

#include "app/services/reports/error_report.h"

namespace qm::bindings {
namespace {

constexpr std::int32_t kDivisionByZero = 11;

}  // namespace

DllSorrelFileAccess::DllSorrelFileAccess(services::ProgramContext& context, SorrelFunctions functions,
                                         platform::CodePage codePage)
    : BindingCore(
          context, codePage,
          [this](const char* path, std::uint32_t& handle) { return functions_.DllSorrelOpenReadFile(path, &handle); },
          [this](std::uint32_t handle) { functions_.DllSorrelCloseFile(&handle); }),
      functions_(std::move(functions)) {}

double DllSorrelFileAccess::fkt_logvalue(double value, std::int32_t logHigh, std::int32_t logLow, double scaleLow,
                                         double scaleHigh) const {
  const double span = scaleHigh - scaleLow;
  const double exponentSpan = static_cast<double>(logHigh) - logLow;
  // Maps the raw value linearly from scaleLow..scaleHigh onto the exponents logLow..logHigh, then
  // raises 10 to that power: value 50, scale 0 to 100 and exponents -2 to 2 give 10^0 = 1.
  const double result = std::pow(10.0, (value - scaleLow) * exponentSpan / span + logLow);
  // Tested after the power, since a zero span gives an infinite or NaN result rather than a trap;
  // an overflowing power fails the same test and is reported under the same code.
  if (span == 0 || !std::isfinite(result)) {
    services::sub_errorlog(context_, "fkt_logvalue of Modul DllSorrelFileAccess", {},
                           {kDivisionByZero, services::kProgramErrorSource, "Division by zero", 0});
    return 0;
  }
  return result;
}

}  // namespace qm::bindings
