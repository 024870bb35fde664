// What every reader export shares: plain C linkage, the only visible symbols
// of the library, and no C++ exception across the boundary.
#pragma once

#include <cstdint>
#include <utility>

#define QM_READER_EXPORT extern "C" __attribute__((visibility("default")))

namespace qm::readers {

// Runs an export's body and turns any escaping exception (a bounds check on
// a damaged file, a failed allocation) into the family's status.
template <typename Body>
auto guardedExport(decltype(std::declval<Body>()()) statusOnException, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return statusOnException;
  }
}

// For exports without a result value.
template <typename Body>
void guardedProcedure(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace qm::readers
