/*
 * Chooses between the systemd and pid-file controls by whether systemd runs, and maps the errno of
 * a failed program start to the result numbers both controls share.
 */
#include "platform/service_control/service_control.h"

#include <cerrno>

#include "platform/service_control/pid_file_service_control.h"
#include "platform/service_control/systemd_service_control.h"

namespace qm::platform {

std::unique_ptr<ServiceControl> systemServiceControl(const std::filesystem::path& programFolder) {
  std::error_code error;
  // An error in the check, such as a missing folder, means no systemd and the pid-file form.
  if (std::filesystem::is_directory("/run/systemd/system", error)) {
    return std::make_unique<SystemdServiceControl>(programFolder);
  }
  return std::make_unique<PidFileServiceControl>(programFolder);
}

int serviceResultOfStartError(int error) {
  switch (error) {
    case 0:
      return service_result::kSuccess;
    case ENOENT:
    case ENOTDIR:
      return service_result::kFileNotFound;
    case EACCES:
    case EPERM:
      return service_result::kAccessDenied;
    case ENOMEM:
      return service_result::kNotEnoughMemory;
    case ENOEXEC:
      return service_result::kBadExeFormat;
    // Any other errno, EAGAIN for one, becomes the general failure.
    default:
      return service_result::kGeneralFailure;
  }
}

}  // namespace qm::platform
