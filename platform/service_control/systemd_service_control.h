// The service under systemd: the unit "QuillmarkSvc.service" in the unit
// folder, and systemctl (found in PATH) called with argument lists.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/service_control/service_control.h"

namespace qm::platform {

class SystemdServiceControl : public ServiceControl {
 public:
  explicit SystemdServiceControl(std::filesystem::path programFolder,
                                 std::filesystem::path unitFolder = "/etc/systemd/system")
      : programFolder_(std::move(programFolder)), unitFolder_(std::move(unitFolder)) {}

  int queryConfig() override;
  int status() override;
  // Writes the unit (the owner of the program folder as its user), reloads
  // systemd and enables the unit; 123 and nothing written when the folder
  // cannot stand in a unit's program path.
  int install() override;
  int remove() override;
  int start() override;
  int stop() override;

 private:
  struct Query {
    int result = 0;
    std::string loadState;
    std::string activeState;
  };
  Query query() const;

  std::filesystem::path programFolder_;
  std::filesystem::path unitFolder_;
};

// The unit text for the service program in `programFolder` run as `user`
// (empty: root); nothing when systemd cannot take the folder in a program
// path (not absolute, a quote, backslash or control character, not UTF-8).
std::optional<std::string> systemdUnitText(const std::filesystem::path& programFolder, const std::string& user);

}  // namespace qm::platform
