// How long the office may take: past a limit it is ended and the call
// answers Lost.
#pragma once

#include <chrono>

namespace qm::platform::libreoffice {

struct OfficeTimeouts {
  std::chrono::milliseconds start{30'000};  // from launch to a usable connection
  std::chrono::milliseconds call{60'000};   // any one call into the office
  std::chrono::milliseconds quit{10'000};   // for the office to end once asked
};

}  // namespace qm::platform::libreoffice
