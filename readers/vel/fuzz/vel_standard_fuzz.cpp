// Fuzzes the core library of the standard layout with bytes from memory. No input
// may crash, hang, read outside the bytes or write outside an output, and
// every answer must be one the interface promises.
#include <cstddef>
#include <cstdint>

#include "readers/vel/fuzz/vel_library_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm::readers::vel;
  static VelLibrary library(kStandardLayout, qm::readers::kVelStdProfile);
  fuzz::fuzzLibrary(library, kStandardLayout, {data, size});
  return 0;
}
