// The service without systemd: registered by the file
// "QuillmarkSvc.registration" in the program folder, started as a detached
// process, known by the instance lock and state file it keeps there
// (service_instance.h) and stopped with SIGTERM. Nothing starts it at boot.
#pragma once

#include <filesystem>

#include "platform/service_control/service_control.h"

namespace qm::platform {

class PidFileServiceControl : public ServiceControl {
 public:
  explicit PidFileServiceControl(std::filesystem::path programFolder) : programFolder_(std::move(programFolder)) {}

  int queryConfig() override;
  // 0 unregistered, 1 when nothing holds the lock, else the state the holder
  // wrote (2 while the state file still names another process).
  int status() override;
  int install() override;
  int remove() override;
  // Starts "<program folder>/QmarkSvc --service" detached; no wait.
  int start() override;
  // SIGTERM to the process holding the lock.
  int stop() override;

  std::filesystem::path registrationFile() const;

 private:
  std::filesystem::path programFolder_;
};

}  // namespace qm::platform
