/*
 * Carries out the service actions with a registration file, a detached start and SIGTERM, and each
 * action first checks that the registration file exists. Whether the service runs is read from the
 * instance lock in the program folder. A status comes from the state file only when the pid
 * written there is the lock holder's.
 */
#include "platform/service_control/pid_file_service_control.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/process/child_process.h"
#include "platform/files/file_replace.h"
#include "platform/service_control/service_instance.h"

namespace qm::platform {

std::filesystem::path PidFileServiceControl::registrationFile() const {
  return programFolder_ / (std::string(kServiceName) + ".registration");
}

// An error while checking, such as a folder that cannot be searched, counts as not installed.
int PidFileServiceControl::queryConfig() {
  std::error_code error;
  return std::filesystem::exists(registrationFile(), error) ? service_result::kSuccess
                                                            : service_result::kNotInstalled;
}

int PidFileServiceControl::status() {
  if (queryConfig() != service_result::kSuccess) return service_state::kUnknown;
  const auto holder = ServiceInstance::holder(programFolder_);
  if (!holder) return service_state::kStopped;
  const auto written = ServiceInstance::readState(programFolder_);
  // A state file left by an earlier run: the holder has not written yet.
  if (!written || written->pid != *holder) return service_state::kStartPending;
  return written->state;
}

int PidFileServiceControl::install() {
  if (queryConfig() == service_result::kSuccess) return service_result::kExists;
  // The registration holds the quoted program path on one line and the description on the next.
  const std::string text =
      "\"" + (programFolder_ / kServiceProgram).string() + "\"\n" + std::string(kServiceDescription) + "\n";
  return writeFileAtomically(registrationFile(), text) ? service_result::kSuccess : service_result::kAccessDenied;
}

int PidFileServiceControl::remove() {
  if (queryConfig() != service_result::kSuccess) return service_result::kNotInstalled;
  // Whatever stop returns, the registration goes; a service that is already stopped gives
  // kNotActive here and does not block the removal.
  stop();
  std::error_code error;
  std::filesystem::remove(registrationFile(), error);
  return error ? service_result::kAccessDenied : service_result::kSuccess;
}

int PidFileServiceControl::start() {
  if (queryConfig() != service_result::kSuccess) return service_result::kNotInstalled;
  if (ServiceInstance::holder(programFolder_)) return service_result::kAlreadyRunning;
  // Only a process already holding the lock makes this kAlreadyRunning; the child is not waited
  // for, and its start errno is mapped to a result number.
  return serviceResultOfStartError(startDetached({(programFolder_ / kServiceProgram).string(), {"--service"}}));
}

int PidFileServiceControl::stop() {
  if (queryConfig() != service_result::kSuccess) return service_result::kNotInstalled;
  const auto holder = ServiceInstance::holder(programFolder_);
  if (!holder) return service_result::kNotActive;
  if (::kill(*holder, SIGTERM) == 0) return service_result::kSuccess;
  // Ended between the look and the signal.
  return errno == ESRCH ? service_result::kNotActive : service_result::kAccessDenied;
}

}  // namespace qm::platform
