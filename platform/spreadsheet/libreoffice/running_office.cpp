#include "platform/spreadsheet/libreoffice/running_office.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include <rtl/digest.h>
#include <rtl/ustring.hxx>

#include "platform/spreadsheet/libreoffice/file_url.h"
#include "platform/spreadsheet/libreoffice/office_profile.h"

extern char** environ;

namespace qm::platform::libreoffice {
namespace {

using rtl::OUString;
namespace fs = std::filesystem;

// A new profile makes the office end once with this code and ask to be
// started again.
constexpr int kRestartCode = 81;
// The restart a new profile asks for, and one start that ended on its own
// (an office may crash at its start once and then serve).
constexpr int kLaunchAttempts = 3;
// Where the office makes the sockets of its pipes, whatever TMPDIR says.
constexpr char kPipeFolder[] = "/tmp";

std::string uniquePipeName() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  std::ostringstream name;
  name << "quillmark_" << ::getpid() << '_' << ++counter << '_' << std::hex << random() << random();
  return name.str();
}

// This process's environment with the office's own temporary folder.
std::vector<std::string> officeEnvironment(const fs::path& temporaryFolder) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string_view(*entry).starts_with("TMPDIR=")) continue;
    environment.emplace_back(*entry);
  }
  environment.push_back("TMPDIR=" + temporaryFolder.string());
  return environment;
}

// The named local socket of an office pipe of this user.
fs::path pipeSocket(const std::string& pipeName) {
  return fs::path(kPipeFolder) / ("OSL_PIPE_" + std::to_string(::getuid()) + "_" + pipeName);
}

// The name of the pipe by which an office on the profile at `profileUrl`
// finds one already running there: the MD5 digest of the URL's UTF-16 code
// units, each byte in hex without a leading zero.
std::string singleInstancePipe(const std::string& profileUrl) {
  const OUString url = OUString::fromUtf8(profileUrl.c_str());
  sal_uInt8 digest[RTL_DIGEST_LENGTH_MD5];
  rtl_digest_MD5(url.getStr(), static_cast<sal_uInt32>(url.getLength() * sizeof(sal_Unicode)), digest,
                 RTL_DIGEST_LENGTH_MD5);
  std::ostringstream name;
  name << "SingleOfficeIPC_" << std::hex;
  for (const sal_uInt8 byte : digest) name << unsigned{byte};
  return name.str();
}

// The paths of the named local sockets the process holds open whose names
// the office's pipes use (the connection pipe and the single-instance pipe).
std::vector<fs::path> officeSockets(pid_t pid) {
  std::set<std::string> inodes;
  std::error_code ignored;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    const std::string target = fs::read_symlink(fd.path(), ignored).string();
    if (target.starts_with("socket:[") && target.ends_with("]")) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::set<fs::path> paths;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state, inode, path;
    fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path;
    if (inodes.contains(inode) && path.find("OSL_PIPE_") != std::string::npos) paths.insert(path);
  }
  return {paths.begin(), paths.end()};
}

}  // namespace

RunningOffice::RunningOffice(OfficeProfile& profile, const OfficeTimeouts& timeouts, std::string program)
    : profile_(profile),
      timeouts_(timeouts),
      program_(std::move(program)),
      locks_(fileUrl(profile.installation()), OfficeProfile::profilesFolder()),
      watchdog_([this] {
        std::lock_guard lock(processMutex_);
        if (process_) process_->killGroup();
      }) {}

std::unique_ptr<RunningOffice> RunningOffice::start(const OfficeTimeouts& timeouts, std::string& error) {
  return start(timeouts, QM_OFFICE_PROGRAM_DIR "/soffice.bin", error);
}

std::unique_ptr<RunningOffice> RunningOffice::start(const OfficeTimeouts& timeouts, const std::string& program,
                                                    std::string& error) {
  // A write to the pipe of an office that has gone must fail as the office's
  // loss, not end this program: the bridge writes from threads of its own.
  static std::once_flag pipeSignal;
  std::call_once(pipeSignal, [] { ::signal(SIGPIPE, SIG_IGN); });
  OfficeProfile* profile = OfficeProfile::forThisRun(error);
  if (!profile) return nullptr;
  if (!profile->acquire()) {
    error = "another office of this program runs on its profile";
    return nullptr;
  }
  std::unique_ptr<RunningOffice> office(new RunningOffice(*profile, timeouts, program));
  if (!office->launch(error)) {
    office->abandon();
    return nullptr;
  }
  return office;
}

RunningOffice::~RunningOffice() { end(); }

bool RunningOffice::launch(std::string& error) {
  temporaryFolder_ = profile_.newTemporaryFolder();
  if (temporaryFolder_.empty()) {
    error = "no temporary folder for the office";
    return false;
  }
  const std::string pipe = uniquePipeName();
  const ChildProgram program{
      program_,
      {program_, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
       "--nolockcheck", "-env:UserInstallation=" + fileUrl(profile_.installation()),
       "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"},
      officeEnvironment(temporaryFolder_)};

  // Noted before the office makes them: one killed before it took the
  // connection leaves them too.
  noteSocket(pipeSocket(pipe));
  noteSocket(pipeSocket(singleInstancePipe(fileUrl(profile_.installation()))));

  // Every start within the one time limit: an office that ended before it
  // took the connection is started again while time is left.
  const auto guard = watchdog_.bound(timeouts_.start);
  const auto deadline = std::chrono::steady_clock::now() + timeouts_.start;
  std::optional<int> firstEnd;  // the code of the first start that failed
  for (int attempt = 0; attempt < kLaunchAttempts; ++attempt) {
    std::unique_ptr<OfficeProcess> process = OfficeProcess::start(program, error);
    if (!process) return false;
    ++launches_;
    OfficeProcess& started = *process;
    {
      std::lock_guard lock(processMutex_);
      process_ = std::move(process);
    }
    connection_ = OfficeConnection::connect(
        pipe, [&] { return !started.exitCode(); }, deadline, error);
    if (connection_) {
      noteSockets(started.pid());
      return true;
    }
    const auto code = started.exitCode();
    if (!code || watchdog_.expired() || std::chrono::steady_clock::now() >= deadline) break;
    if (*code != kRestartCode && !firstEnd) firstEnd = code;
  }
  if (watchdog_.expired()) error = "the office did not start in time";
  // The first failed start tells why the office did not come.
  if (const auto code = firstEnd ? firstEnd : process_->exitCode()) {
    error += " (exit code " + std::to_string(*code) + ")";
  }
  return false;
}

void RunningOffice::noteSockets(pid_t pid) {
  for (const auto& socket : officeSockets(pid)) noteSocket(socket);
}

void RunningOffice::noteSocket(const fs::path& socket) {
  if (sockets_.insert(socket).second) profile_.noteLeftover(socket);
}

std::string RunningOffice::goneReason() {
  if (watchdog_.expired()) return "the office did not answer in time and was ended";
  if (connection_ && connection_->disposed()) return "the connection to the office broke";
  if (process_) {
    if (const auto code = process_->exitCode()) return "the office ended (exit code " + std::to_string(*code) + ")";
  }
  return {};
}

void RunningOffice::end() {
  if (ended_) return;
  if (connection_ && goneReason().empty()) {
    bool terminated = false;
    {
      const auto guard = watchdog_.bound(timeouts_.quit);
      try {
        terminated = connection_->desktop()->terminate();
      } catch (const css::uno::Exception&) {
        terminated = true;  // the connection broke as the office went
      }
    }
    if (terminated) process_->waitForExit(timeouts_.quit);
  }
  abandon();
}

void RunningOffice::abandon() {
  if (ended_) return;
  ended_ = true;
  cleanUp();
}

void RunningOffice::cleanUp() {
  connection_.reset();
  {
    std::lock_guard lock(processMutex_);
    process_.reset();  // kills the group and reaps the process
  }
  // The sockets of an office that ended without removing them; the names
  // are the office's own, in the system's temporary folder.
  for (const auto& socket : sockets_) {
    struct stat s {};
    if (::lstat(socket.c_str(), &s) == 0 && S_ISSOCK(s.st_mode) && s.st_uid == ::getuid()) ::unlink(socket.c_str());
  }
  locks_.removeLeft();
  std::error_code ignored;
  if (!temporaryFolder_.empty()) fs::remove_all(temporaryFolder_, ignored);
  profile_.release();
}

}  // namespace qm::platform::libreoffice
