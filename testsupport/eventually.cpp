/*
 * Polls the condition every 10 ms against a steady-clock deadline; it is checked at least once, so
 * even a zero limit sees a condition that already holds.
 */
#include "testsupport/eventually.h"

#include <thread>

namespace qm::testsupport {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace qm::testsupport
