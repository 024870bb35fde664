// The service host: the instance lock, the start check, the states it
// reports (the state file beside the program and, under systemd, the
// notification socket), the control thread that takes the stop and report
// signals, and the main thread's wait for the stop, which runs the timers.
#pragma once

#include <string>
#include <vector>

#include "app/services/program/program_context.h"

namespace qm::service {

inline constexpr char kNotAsServiceMessage[] = "This program must be started as a service.";
inline constexpr char kServiceSwitch[] = "--service";

// The program's start. The control signals must be blocked already
// (platform::blockControlSignals, first in main). Returns the exit status:
// 0 after a stop, or at once when another copy runs; 1 when not started
// with "--service".
int Main(services::ProgramContext& context, const std::vector<std::string>& arguments);

}  // namespace qm::service
