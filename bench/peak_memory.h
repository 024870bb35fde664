// The resident memory of the benchmark process, from which a conversion's
// peak is measured.
#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace qm::bench {

// Resident memory in MiB from /proc/self/status (Linux): the field `VmRSS:`
// now or `VmHWM:`, the peak since the last reset through clear_refs; 0 where
// the system does not tell.
inline double residentMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024;
  }
  return 0;
}
// The resident memory now, from which the peak is measured; the heap the
// file builder freed goes back to the system first, so that the conversion
// cannot reuse it unseen.
inline double resetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return residentMiB("VmRSS:");
}

}  // namespace qm::bench
