// Control of the companion service "QuillmarkSvc" that runs the program
// QmarkSvc of the program folder: install, remove, start, stop and query it.
// Results are the numbers the callers know from the Windows service control
// manager; nothing here waits for the service to reach a new state.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qm::platform {

namespace service_result {
inline constexpr int kSuccess = 0;
inline constexpr int kFileNotFound = 2;  // the service program is missing, or systemctl
inline constexpr int kAccessDenied = 5;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kInvalidName = 123;  // the program folder cannot be written in a unit
inline constexpr int kBadExeFormat = 193;
inline constexpr int kAlreadyRunning = 1056;
inline constexpr int kNotInstalled = 1060;
inline constexpr int kNotActive = 1062;
inline constexpr int kExists = 1073;
}  // namespace service_result

namespace service_state {
inline constexpr int kUnknown = 0;  // not installed, or no state could be read
inline constexpr int kStopped = 1;
inline constexpr int kStartPending = 2;
inline constexpr int kStopPending = 3;
inline constexpr int kRunning = 4;
}  // namespace service_state

inline constexpr const char* kServiceName = "QuillmarkSvc";
inline constexpr const char* kServiceProgram = "QmarkSvc";
inline constexpr const char* kServiceDescription = "Service program for Brumholt Quillmark.";

class ServiceControl {
 public:
  virtual ~ServiceControl() = default;
  // 0 when the service is installed, else the reason (1060 not installed).
  virtual int queryConfig() = 0;
  // A service_state value; 0 for every failure.
  virtual int status() = 0;
  // 0, or 1073 when installed already, or why it failed.
  virtual int install() = 0;
  // Stops the service (the outcome ignored) and uninstalls it: 0, 1060 or why it failed.
  virtual int remove() = 0;
  // 0 when the start was asked for; 1060, 1056 when it runs, or why it failed.
  virtual int start() = 0;
  // 0 when the stop was asked for; 1060, 1062 when it is stopped, or why it failed.
  virtual int stop() = 0;
};

// The control this machine offers for the service of `programFolder`: systemd
// when it runs (/run/systemd/system is a folder), else the pid-file form.
std::unique_ptr<ServiceControl> systemServiceControl(const std::filesystem::path& programFolder);

// The result number for a program start that failed with this errno.
int serviceResultOfStartError(int error);

// Plays the service for tests: each action changes `installed` and `state`
// as a service would, or, while `refusal` is not 0, returns it and changes
// nothing. Records the names of the operations called.
class FakeServiceControl : public ServiceControl {
 public:
  int queryConfig() override { return answer("queryConfig", installed ? 0 : service_result::kNotInstalled); }
  int status() override {
    calls.push_back("status");
    return refusal == 0 && installed ? state : service_state::kUnknown;
  }
  int install() override {
    const int result = answer("install", installed ? service_result::kExists : 0);
    if (result == 0) {
      installed = true;
      state = service_state::kStopped;
    }
    return result;
  }
  int remove() override {
    const int result = answer("remove", installed ? 0 : service_result::kNotInstalled);
    if (result == 0) installed = false;
    return result;
  }
  int start() override { return change("start", service_state::kRunning, service_result::kAlreadyRunning); }
  int stop() override { return change("stop", service_state::kStopped, service_result::kNotActive); }

  bool installed = false;
  int state = service_state::kUnknown;
  int refusal = 0;
  std::vector<std::string> calls;

 private:
  int answer(const char* call, int result) {
    calls.push_back(call);
    return refusal != 0 ? refusal : result;
  }
  int change(const char* call, int to, int alreadyThere) {
    const int result = answer(call, !installed ? service_result::kNotInstalled : state == to ? alreadyThere : 0);
    if (result == 0) state = to;
    return result;
  }
};

}  // namespace qm::platform
