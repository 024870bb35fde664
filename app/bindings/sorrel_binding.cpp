/*
 * Reads Sorrel recorder files through a table of library functions. reader opens and closes a
 * handle through a ScopedReader, and the text helpers decode fixed-width library buffers in the
 * configured code page before filtering them. fkt_logvalue maps a scale value onto a logarithmic
 * range and logs through the program context when the result is unusable.
 */
#include "app/bindings/sorrel_binding.h"

#include <cmath>

#include "app/bindings/text_filters.h"
#include "app/services/error_report.h"

namespace qm::bindings {
namespace {

constexpr std::int32_t kDivisionByZero = 11;

}  // namespace

DllSorrelFileAccess::DllSorrelFileAccess(services::ProgramContext& context, SorrelFunctions functions,
                                         platform::CodePage codePage)
    : context_(context), functions_(std::move(functions)), codePage_(codePage) {}

// The open lambda captures FileName by reference, so the string must outlive the returned reader.
// The close lambda passes the address of its own copy of the handle.
ScopedReader DllSorrelFileAccess::reader(std::uint32_t hFile, const std::string& FileName) const {
  // Paths are handed over as the file system's bytes.
  return ScopedReader(
      hFile, [&](std::uint32_t& handle) { return functions_.DllSorrelOpenReadFile(FileName.c_str(), &handle); },
      [this](std::uint32_t handle) { functions_.DllSorrelCloseFile(&handle); });
}

std::string DllSorrelFileAccess::filtered(const LibraryText& buffer, std::size_t width, char padding) {
  return fkt_StrFilter(context_, buffer.decoded(codePage_, width, padding), kTextSet, true, kTextCompare);
}

// Padding is decoded as '\0' and the filtered text is then stripped of blanks. nameElement instead
// filters to the name set and keeps its blanks.
std::string DllSorrelFileAccess::trimmedFiltered(const LibraryText& buffer, std::size_t width) {
  return trimmedBlanks(filtered(buffer, width, '\0'));
}

std::string DllSorrelFileAccess::nameElement(const LibraryText& buffer, std::size_t width) {
  return fkt_StrFilter(context_, buffer.decoded(codePage_, width, '\0'), kNameElementSet, true, kTextCompare);
}

// Maps value linearly from scaleLow..scaleHigh onto the exponent range logLow..logHigh and returns
// ten to that power. For example, scale 0..100, logs -2..3 and value 60 give 60 * 5 / 100 - 2 = 1,
// so the result is 10.
double DllSorrelFileAccess::fkt_logvalue(double value, std::int32_t logHigh, std::int32_t logLow, double scaleLow,
                                         double scaleHigh) const {
  const double span = scaleHigh - scaleLow;
  const double exponentSpan = static_cast<double>(logHigh) - logLow;
  const double result = std::pow(10.0, (value - scaleLow) * exponentSpan / span + logLow);
  // A zero span, or an infinite or NaN result, is logged as code 11 and yields 0.
  if (span == 0 || !std::isfinite(result)) {
    services::sub_errorlog(context_, "fkt_logvalue of Modul DllSorrelFileAccess", {},
                           {kDivisionByZero, services::kProgramErrorSource, "Division by zero", 0});
    return 0;
  }
  return result;
}

}  // namespace qm::bindings
