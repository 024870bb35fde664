// The program Quillmark in a program folder of its own (with "in", "out" and
// a configuration folder beside it), run as the service runs it: without a
// display, one process per start, each with its own output file. Its runs
// keep their temporary, runtime and state folders ("tmp", "runtime",
// "state") beside it too, the running user's alone.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace qm::startup {

std::string readFile(const std::filesystem::path& path);

// The exit status of a run whose setup (limit, user) the system refused.
inline constexpr int kRunSetupFailed = 125;

// How long a run may take before it counts as hung; no run comes near it.
inline constexpr std::chrono::seconds kRunLimit{120};

// What a run is given besides its arguments.
struct RunSetup {
  // Files the run writes stop growing here, as on a full disk (EFBIG).
  std::optional<rlim_t> fileSizeLimit;
  // Runs as this user and group instead of the test's (which may be root);
  // the run's own folders are handed to it.
  std::optional<uid_t> user;
  // Variables of the run's environment set (nullopt: removed) over those it
  // gets otherwise.
  std::map<std::string, std::optional<std::string>> environment{};
  // A run that has not ended by then is killed (wait gives -1).
  std::chrono::seconds limit = kRunLimit;
};

class ProgramFolder {
 public:
  ProgramFolder();

  std::filesystem::path operator/(const std::filesystem::path& name) const { return dir_ / name; }

  // The option file: target folder "out", the source handling
  // `binfilemodus` (2: kept and listed), every channel; `fileKeys` are
  // further lines of its [file] section.
  void writeOptions(const std::string& fileKeys, int binfilemodus = 2);

  // Starts the program; -1 when it cannot be started.
  pid_t start(const std::vector<std::string>& arguments, const RunSetup& setup = {});
  // Waits for a started run: its exit status, 128 + the signal that ended
  // it, or -1 when it did not end in time (it is then killed).
  int wait(pid_t pid);
  // What the run wrote to its standard output and error.
  std::string outputOf(pid_t pid) const;

  // start and wait; the output of the run is kept in lastOutput.
  int run(const std::vector<std::string>& arguments, const RunSetup& setup = {});
  std::string lastOutput;

 private:
  testsupport::TempDir dir_;
  std::map<pid_t, std::filesystem::path> outputs_;
  std::map<pid_t, std::chrono::seconds> limits_;
};

}  // namespace qm::startup
