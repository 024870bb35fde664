/*
 * Drives the service through systemctl and a unit file written into unitFolder_, always passing
 * --no-ask-password and asking for start and stop without waiting. query reads LoadState and
 * ActiveState from systemctl show, and the other actions check its answer first. The unit runs the
 * quoted program path, with each % doubled, as the owner of the program folder unless that owner
 * is root.
 */
#include "platform/service_control/systemd_service_control.h"

#include <pwd.h>
#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "platform/text/ascii_case.h"
#include "platform/text/control_characters.h"
#include "platform/process/child_process.h"
#include "platform/files/file_replace.h"

namespace qm::platform {
namespace {

const std::string kUnitName = std::string(kServiceName) + ".service";

// systemctl's exit status says only that a call failed; its message tells a
// refusal for want of rights from any other failure.
int resultOf(const CommandResult& run) {
  // A systemctl that could not be started, for example because it is missing, maps like any other
  // start error.
  if (run.startError != 0) return serviceResultOfStartError(run.startError);
  if (run.exitStatus == 0) return service_result::kSuccess;
  // Lowercased so the match does not depend on the case of the message.
  const std::string message = lowerAsciiText(run.output);
  if (message.find("access denied") != std::string::npos ||
      message.find("authentication required") != std::string::npos) {
    return service_result::kAccessDenied;
  }
  return service_result::kGeneralFailure;
}

// Never a password question: the calls come from a window or a service.
int systemctl(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--no-ask-password");
  return resultOf(runCommand({"systemctl", std::move(arguments)}));
}

// The length of the UTF-8 sequence a lead byte starts; 0 for no lead byte.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // For example 0xC3 >> 5 is 0x6, a two-byte lead; a continuation byte such as 0x80 matches no
  // branch and gives 0.
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

// systemd drops unit lines that are not UTF-8.
bool validUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
    // A sequence cut off by the end of the text is invalid, and each byte after the lead must
    // carry the 10 continuation bits.
    if (length == 0 || length > text.size() - at) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

// Characters that systemd refuses, or reads as escapes, in a program path.
bool fitsProgramPath(const std::string& path) {
  // Only an absolute UTF-8 path without quotes, backslashes or control characters is written into
  // the unit.
  if (path.empty() || path.front() != '/' || !validUtf8(path)) return false;
  return std::none_of(path.begin(), path.end(),
                      [](char c) { return c == '"' || c == '\'' || c == '\\' || isControlCharacter(c); });
}

// "%" starts a systemd specifier; "$" is not expanded in the program path.
std::string escapeSpecifiers(const std::string& path) {
  std::string escaped;
  for (const char c : path) {
    escaped += c;
    // For example /opt/a%b becomes /opt/a%%b, which systemd reads back as the single %.
    if (c == '%') escaped += '%';
  }
  return escaped;
}

// The folder owner's name, or uid when it has none; empty for root.
std::string ownerOf(const std::filesystem::path& folder) {
  struct stat info {};
  // A folder that cannot be stat'ed, or one owned by root, gives an empty name, and the unit then
  // gets no User line.
  if (::stat(folder.c_str(), &info) != 0 || info.st_uid == 0) return {};
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // When the lookup fails, for example for lack of room in the buffer, the numeric uid stands in
  // as the user.
  if (::getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(info.st_uid);
}

// Returns the rest of the first line of systemctl show output that begins with "<property>=", or
// empty when no line does; "ActiveState=active" gives "active" for ActiveState.
std::string valueOf(const std::string& output, const std::string& property) {
  const std::string key = property + "=";
  std::size_t at = 0;
  while (at < output.size()) {
    auto end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    if (output.compare(at, key.size(), key) == 0) return output.substr(at + key.size(), end - at - key.size());
    at = end + 1;
  }
  return {};
}

}  // namespace

std::optional<std::string> systemdUnitText(const std::filesystem::path& programFolder, const std::string& user) {
  const std::string program = (programFolder / kServiceProgram).string();
  // A path that does not fit gives no text, which install reports as kInvalidName.
  if (!fitsProgramPath(program)) return std::nullopt;
  std::string text = "[Unit]\nDescription=" + std::string(kServiceDescription) +
                     "\n\n[Service]\nType=notify\nExecStart=\"" + escapeSpecifiers(program) + "\" --service\n";
  if (!user.empty()) text += "User=" + user + "\n";
  // A folder of the account's own for the runs' records (STATE_DIRECTORY),
  // also for an account without a home.
  text += "StateDirectory=quillmark\nStateDirectoryMode=0700\n";
  // KillMode=mixed sends the stop signal to the main process only and kills the rest of the group
  // at the end; systemd stops waiting after 30 seconds.
  text += "KillMode=mixed\nTimeoutStopSec=30\n\n[Install]\nWantedBy=multi-user.target\n";
  return text;
}

SystemdServiceControl::Query SystemdServiceControl::query() const {
  const auto run = runCommand(
      {"systemctl", {"--no-ask-password", "show", "-p", "LoadState", "-p", "ActiveState", kUnitName}});
  Query answer;
  answer.result = resultOf(run);
  if (answer.result != service_result::kSuccess) return answer;
  answer.loadState = valueOf(run.output, "LoadState");
  answer.activeState = valueOf(run.output, "ActiveState");
  // A missing LoadState line means the answer could not be read; not-found means no unit of that
  // name exists.
  if (answer.loadState.empty()) answer.result = service_result::kGeneralFailure;
  if (answer.loadState == "not-found") answer.result = service_result::kNotInstalled;
  return answer;
}

int SystemdServiceControl::queryConfig() { return query().result; }

int SystemdServiceControl::status() {
  const auto answer = query();
  if (answer.result != service_result::kSuccess) return service_state::kUnknown;
  if (answer.activeState == "activating") return service_state::kStartPending;
  if (answer.activeState == "active") return service_state::kRunning;
  if (answer.activeState == "deactivating") return service_state::kStopPending;
  if (answer.activeState == "inactive" || answer.activeState == "failed") return service_state::kStopped;
  return service_state::kUnknown;
}

int SystemdServiceControl::install() {
  const auto text = systemdUnitText(programFolder_, ownerOf(programFolder_));
  if (!text) return service_result::kInvalidName;
  // Install goes on only when the query says not installed; a query that failed for any other
  // reason returns that reason.
  const int installed = queryConfig();
  if (installed == service_result::kSuccess) return service_result::kExists;
  if (installed != service_result::kNotInstalled) return installed;
  if (!writeFileAtomically(unitFolder_ / kUnitName, *text)) return service_result::kAccessDenied;
  // daemon-reload makes systemd read the new unit before enable looks for it.
  if (const int result = systemctl({"daemon-reload"}); result != service_result::kSuccess) return result;
  return systemctl({"enable", kUnitName});
}

int SystemdServiceControl::remove() {
  if (const int installed = queryConfig(); installed != service_result::kSuccess) return installed;
  // The stop is asked for without waiting and its result is ignored; disable then runs before the
  // file is removed.
  systemctl({"stop", "--no-block", kUnitName});
  if (const int result = systemctl({"disable", kUnitName}); result != service_result::kSuccess) return result;
  std::error_code error;
  std::filesystem::remove(unitFolder_ / kUnitName, error);
  if (error) return service_result::kAccessDenied;
  return systemctl({"daemon-reload"});
}

int SystemdServiceControl::start() {
  const auto answer = query();
  if (answer.result != service_result::kSuccess) return answer.result;
  // Activating counts as running, so a start is not asked for twice.
  if (answer.activeState == "active" || answer.activeState == "activating") return service_result::kAlreadyRunning;
  return systemctl({"start", "--no-block", kUnitName});
}

int SystemdServiceControl::stop() {
  const auto answer = query();
  if (answer.result != service_result::kSuccess) return answer.result;
  // A stop is asked for in any other state, deactivating included.
  if (answer.activeState == "inactive" || answer.activeState == "failed") return service_result::kNotActive;
  return systemctl({"stop", "--no-block", kUnitName});
}

}  // namespace qm::platform
