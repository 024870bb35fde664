/*
 * Builds a scratch copy of the program with its libraries and language files, writes its option
 * file, and starts it as a child process with a rebuilt environment, its own output file and
 * optionally a file size limit or another user. start records each child's output file and time
 * limit by pid; wait polls that child until it ends or its limit passes; outputOf reads the
 * recorded file back. run chains these three and keeps the text in lastOutput. The constructor
 * must have copied the program and written the options before any start.
 */
#include "app/startup/tests/program_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

// The test's own environment; start copies it into the child's, minus the variables it replaces.
extern char** environ;

namespace qm::startup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where a run keeps what is its user's alone, as a login session gives it:
// the variable that names each folder and the folder's name.
constexpr std::pair<const char*, const char*> kUsersFolders[] = {
    {"TMPDIR", "tmp"}, {"XDG_RUNTIME_DIR", "runtime"}, {"XDG_STATE_HOME", "state"}};

// A folder and everything in it become the user's (and the group of the
// same number), the folder the user's alone: what an earlier run as another
// user left there stays usable.
void handOver(const fs::path& folder, uid_t user) {
  // The error_code forms keep the walk from throwing; the loop stops at the first failure and
  // reports it once.
  std::error_code error;
  // The group gets the same number as the user; only the top folder is made 0700, entries inside
  // keep their modes.
  bool handed = ::chown(folder.c_str(), user, user) == 0 && ::chmod(folder.c_str(), 0700) == 0;
  for (fs::recursive_directory_iterator entry(folder, error), end; handed && !error && entry != end;
       entry.increment(error)) {
    // lchown changes a symbolic link itself, not the file it points to.
    handed = ::lchown(entry->path().c_str(), user, user) == 0;
  }
  if (!handed || error) ADD_FAILURE() << "cannot hand over " << folder;
}

// Builds the null-terminated array execve needs; the pointers point into `texts`, which must stay
// alive and unchanged while the array is used.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (auto& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

}  // namespace

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramFolder::ProgramFolder() {
  for (const char* folder : {"program", "in", "out", "config"}) fs::create_directories(dir_ / folder);
  for (const auto& [variable, folder] : kUsersFolders) {
    fs::create_directory(dir_ / folder);
    // Replacing the permissions with owner_all leaves the folder at mode 0700.
    fs::permissions(dir_ / folder, fs::perms::owner_all, fs::perm_options::replace);
  }
  for (const char* file : {"Quillmark", "DllQNFileAccess.so", "DllVelFileAccess32.so", "DllVelEventDisplayFile32.so",
                           "DllVelExtFileAccess.so", "DllSorrelFileAccess.so", "DllLumoFileAccess.so",
                           "DllTealFileAccess.so", "deutsch.lng", "english.lng"}) {
    // copy_file throws when a file is missing from QM_PROGRAM_DIR, so the folder is never built
    // incomplete.
    fs::copy_file(fs::path(QM_PROGRAM_DIR) / file, dir_ / "program" / file);
  }
  // A default option file, so a run works even when a test never writes its own.
  writeOptions("");
}

void ProgramFolder::writeOptions(const std::string& fileKeys, int binfilemodus) {
  // Binary mode keeps the CRLF endings as written; `fileKeys` lands inside the [file] section
  // before [userdefined], so each of its lines needs its own CRLF.
  std::ofstream(dir_ / "program" / "Quillmark.ini", std::ios::binary)
      << "[file]\r\ntargetpath=" << (dir_ / "out").string() << "\r\nbinfilemodus=" << binfilemodus << "\r\n"
      << fileKeys
      << "[userdefined]\r\nChannels=ALL\r\nlistseparator=;\r\ndecseparator=.\r\n";
}

pid_t ProgramFolder::start(const std::vector<std::string>& arguments, const RunSetup& setup) {
  // Headless, and with folders of its own instead of the test's.
  static const std::set<std::string> kReplaced{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME",
                                               "TMPDIR",  "XDG_RUNTIME_DIR", "XDG_STATE_HOME"};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    // The name is the text before the first '='; matching entries are dropped and set again below.
    if (!kReplaced.contains(text.substr(0, text.find('=')))) environment.push_back(text);
  }
  // The registry store lives in the configuration folder: keep it in the test's.
  environment.push_back("XDG_CONFIG_HOME=" + (dir_ / "config").string());
  for (const auto& [variable, folder] : kUsersFolders) {
    environment.push_back(std::string(variable) + "=" + (dir_ / folder).string());
    // Handed over on every run with a user, before the child drops to that user and would
    // otherwise lack access.
    if (setup.user) handOver(dir_ / folder, *setup.user);
  }
  for (const auto& [variable, value] : setup.environment) {
    // Overrides remove every entry of that name, including those just added above, so a test can
    // change or remove the user folders too.
    std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(variable + "="); });
    if (value) environment.push_back(variable + "=" + *value);
  }
  const std::string program = (dir_ / "program" / "Quillmark").string();
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // Built before fork, so the child needs no allocation before exec.
  auto argvPointers = pointers(argv);
  auto environmentPointers = pointers(environment);

  // Numbered by the runs recorded so far: the first run writes output-0.txt.
  const fs::path output = dir_ / ("output-" + std::to_string(outputs_.size()) + ".txt");
  // O_CLOEXEC closes this descriptor at exec; the copies dup2 makes on 1 and 2 stay open.
  const int outputFile = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (setup.user) {
    if (::fchown(outputFile, *setup.user, *setup.user) != 0) ADD_FAILURE() << "cannot hand over " << output;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only what may run between fork and exec.
    if (::dup2(outputFile, 1) < 0 || ::dup2(outputFile, 2) < 0) ::_exit(kRunSetupFailed);
    if (setup.fileSizeLimit) {
      // Ignored, SIGXFSZ stays ignored in the program: a write beyond the limit fails with EFBIG.
      ::signal(SIGXFSZ, SIG_IGN);
      // Soft and hard limits are equal, so the program cannot raise its own limit.
      const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kRunSetupFailed);
    }
    // setgroups and setgid need the privileges that setuid gives up, so they must come first.
    if (setup.user && (::setgroups(0, nullptr) != 0 || ::setgid(*setup.user) != 0 || ::setuid(*setup.user) != 0)) {
      ::_exit(kRunSetupFailed);
    }
    ::execve(program.c_str(), argvPointers.data(), environmentPointers.data());
    ::_exit(kRunSetupFailed);
  }
  ::close(outputFile);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << program;
    return -1;
  }
  // Recorded only after a successful fork; wait and outputOf look runs up by this pid.
  outputs_[pid] = output;
  limits_[pid] = setup.limit;
  return pid;
}

int ProgramFolder::wait(pid_t pid) {
  int status = 0;
  // A pid that start did not record gets the default kRunLimit.
  const auto limit = std::chrono::steady_clock::now() + (limits_.contains(pid) ? limits_.at(pid) : kRunLimit);
  // WNOHANG returns 0 while the child still runs, so the loop checks the deadline every 20 ms.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end";
      return -1;
    }
    std::this_thread::sleep_for(20ms);
  }
  // As a shell reports it: a run ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProgramFolder::outputOf(pid_t pid) const {
  const auto found = outputs_.find(pid);
  // An unknown pid gives an empty string.
  return found == outputs_.end() ? std::string() : readFile(found->second);
}

int ProgramFolder::run(const std::vector<std::string>& arguments, const RunSetup& setup) {
  const pid_t pid = start(arguments, setup);
  // A run that could not start leaves lastOutput as it was.
  if (pid < 0) return -1;
  const int status = wait(pid);
  lastOutput = outputOf(pid);
  return status;
}

}  // namespace qm::startup
