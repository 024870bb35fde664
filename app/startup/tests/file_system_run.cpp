/*
 * Drives whole runs of the program from a test, with in/, out/ and bak/ either inside a mounted
 * image or beside the program folder. A test calls mount (if needed), then place, then optionally
 * runAs, then writeSource and writeOptions, and finally run or one of the injecting runs. An
 * injecting run first makes a traced run writing to trace.txt. occurrence then picks the target
 * call's number within its thread, startAfresh restores the files, and traceNextRun arranges for
 * the next run to go under strace with an inject rule. handOver gives each local file it creates
 * to runner_, the user the run goes as.
 */
#include "app/startup/tests/file_system_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>

#include "app/startup/exit_status.h"
#include "app/startup/tests/lumo_recording.h"
#include "testsupport/damage.h"
#include "testsupport/eventually.h"
#include "testsupport/temp_dir.h"

namespace qm::startup {

namespace fs = std::filesystem;
using testsupport::Image;
using testsupport::namesIn;

// googletest prints a Layout in test names and messages by its label alone.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.label; }

namespace {

// The thread that got the SIGSTOP strace injected, once strace's trace
// `trace` tells it stopped by it.
std::optional<pid_t> stoppedThread(const fs::path& trace) {
  const std::string lines = readFile(trace);
  // strace pads the thread's id to a column.
  static const std::regex kSignalled("(^|\n)([0-9]+) +--- SIGSTOP \\{");
  std::smatch signalled;
  if (!std::regex_search(lines, signalled, kSignalled)) return std::nullopt;
  const std::string thread = signalled[2];
  // The stop only counts once the same thread also shows its "stopped by" line. The id is all
  // digits, so it can go into the pattern unescaped.
  if (!std::regex_search(lines, std::regex("(^|\n)" + thread + " +--- stopped by SIGSTOP ---"))) return std::nullopt;
  return std::stoi(thread);
}

// Whether the child `pid` has ended, left to be waited for.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the child waitable so that folder_.wait can still reap it. With WNOHANG, waitid
  // returns 0 and leaves si_pid at 0 while the child still runs, hence the pid check.
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}  // namespace

std::string FileSystemRun::mount(testsupport::MountedKind kind) {
  std::string whyNot;
  // The image is mounted at card/ in the fixture's folder, and make's reason for any failure is
  // returned as it stands.
  card_ = testsupport::MountedImage::make(kind, folder_ / "card", whyNot);
  return whyNot;
}

void FileSystemRun::place(const Layout& layout) {
  // card_ is dereferenced for every folder the layout puts on the card, so mount must come first
  // for those layouts.
  const auto at = [&](bool onCard, const char* name) { return onCard ? card_->path() / name : folder_ / name; };
  in_ = at(layout.source, "in");
  out_ = at(layout.target, "out");
  bak_ = at(layout.backup, "bak");
  for (const fs::path& folder : {in_, out_, bak_}) fs::create_directories(folder);
  source_ = in_ / "x.lds";
}

void FileSystemRun::runAs(uid_t user) {
  runner_ = user;
  // The program and config folders are always local, so they are handed over along with the local
  // data folders.
  for (const fs::path& folder : {folder_ / "program", folder_ / "config", in_, out_, bak_}) handOver(folder);
}

void FileSystemRun::writeSource(const Image& bytes) {
  testsupport::writeImage(source_, bytes);
  // sourceOwner_, when set, takes precedence over the runner as the source's owner.
  handOver(source_, sourceOwner_ ? sourceOwner_ : runner_);
}

void FileSystemRun::writeOptions(int binfilemodus, const std::string& fileKeys) {
  // Every line ends in CRLF. fileKeys is inserted verbatim into the [file] section, so it must
  // bring its own "\r\n" endings.
  std::ofstream(folder_ / "program" / "Quillmark.ini", std::ios::binary)
      << "[file]\r\ntargetpath=" << out_.string() << "\r\ntargetpathsourcefile=" << bak_.string()
      << "\r\nbinfilemodus=" << binfilemodus << "\r\n"
      << fileKeys << "[userdefined]\r\nChannels=ALL\r\nlistseparator=;\r\ndecseparator=.\r\n";
  handOver(folder_ / "program" / "Quillmark.ini");
}

int FileSystemRun::run(const fs::path& source) { return folder_.run(arguments(source), setup()); }

std::vector<std::string> FileSystemRun::arguments(const fs::path& source) {
  return {"/STARTSFROMSERVICE", "/SOURCE:" + source.string()};
}

RunSetup FileSystemRun::setup() const {
  return {.fileSizeLimit = std::nullopt, .user = runner_, .environment = environment_, .limit = runLimit_};
}

void FileSystemRun::killAt(const TracedCalls& calls, int status, const Image& bytes) {
  injectIntoNextRun(calls, "signal=SIGKILL", status, bytes);
  if (IsSkipped() || HasFatalFailure()) return;
  // A killed run reports kExitBySignal plus the signal number.
  ASSERT_EQ(kExitBySignal + SIGKILL, run(source_)) << folder_.lastOutput;
}

void FileSystemRun::failNextRunAt(const TracedCalls& calls, const std::string& error, int status,
                                  const Image& bytes) {
  injectIntoNextRun(calls, "error=" + error, status, bytes);
}

int FileSystemRun::runStoppedAt(const TracedCalls& calls, int status, const Image& bytes,
                                const std::function<void()>& whileStopped) {
  // Only the traced call and the signals: the file is read again and again.
  const fs::path stops = folder_ / "stops.txt";
  // This trace goes to stops.txt and holds only the traced syscall and the signals, which keeps
  // the file small for the repeated polls below.
  injectIntoNextRun(calls, "signal=SIGSTOP", status, bytes, "-o " + stops.string() + " -e trace=" + calls.syscall);
  if (IsSkipped() || HasFatalFailure()) return -1;
  // The file is created empty first so that handOver can give it to the runner before strace,
  // running as that user, opens it.
  std::ofstream(stops).close();
  handOver(stops);
  const pid_t pid = folder_.start(arguments(source_), setup());
  if (pid < 0) return -1;
  // strace tells the signal, then the stop, of the thread that made the call.
  std::optional<pid_t> stopped;
  // Polls until the stop shows in the trace or the child ends without stopping, for at most
  // runLimit_. The assignment inside the lambda keeps the thread id found.
  testsupport::eventually([&] { return (stopped = stoppedThread(stops)) || hasEnded(pid); }, runLimit_);
  if (stopped) {
    whileStopped();
    ::kill(*stopped, SIGCONT);
  }
  const int ended = folder_.wait(pid);
  folder_.lastOutput = folder_.outputOf(pid);
  if (!stopped) {
    ADD_FAILURE() << "the run never stopped at the " << calls.syscall << " call that holds " << calls.marker << "\n"
                  << folder_.lastOutput;
    return -1;
  }
  return ended;
}

void FileSystemRun::injectIntoNextRun(const TracedCalls& calls, const std::string& action, int status,
                                      const Image& bytes, const std::string& output) {
  // GTEST_SKIP returns from this function only, which is why each caller checks IsSkipped.
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is missing (scripts/setup installs it)";
  std::string on;
  for (const fs::path& folder : calls.on) on += " -P " + folder.string();
  const fs::path trace = folder_ / "trace.txt";
  std::ofstream(trace).close();
  handOver(trace);
  // -yy makes strace print descriptors with their paths, so a marker can match a file even in
  // calls that only take a descriptor.
  traceNextRun("-yy" + on + " -o " + trace.string());
  ASSERT_EQ(status, run(source_)) << folder_.lastOutput;
  const int call = occurrence(trace, calls);
  // strace counts calls per thread: where another thread makes as many, the
  // call cannot be singled out as this step's.
  if (call == 0) GTEST_SKIP() << "no " << calls.syscall << " call of one thread alone holds " << calls.marker;

  startAfresh(bytes);
  // For example, with call 3 and count 2 this becomes "when=3..4": the third and fourth such calls
  // get the action.
  traceNextRun(output + on + " -e inject=" + calls.syscall + ":" + action + ":when=" + std::to_string(call) + ".." +
               std::to_string(call + calls.count - 1));
}

std::string FileSystemRun::namesLeft() const {
  std::ostringstream left;
  for (const fs::path& folder : {in_, out_, bak_}) {
    left << folder.filename().string() << ":";
    for (const std::string& name : namesIn(folder)) left << " " << name;
    left << "\n";
  }
  return left.str();
}

void FileSystemRun::expectBackupAndNoHiddenNames(int binfilemodus, const Image& bytes, const std::string& left) const {
  if (binfilemodus == 0) {
    EXPECT_EQ(Names{"x.lds"}, namesIn(bak_)) << left;
    EXPECT_TRUE(holds(bak_ / "x.lds", bytes));
  } else {
    EXPECT_EQ(Names{}, namesIn(bak_)) << left;
  }
  for (const fs::path& folder : {in_, out_, bak_}) EXPECT_EQ(Names{}, hiddenIn(folder)) << folder << "\n" << left;
}

FileSystemRun::Names FileSystemRun::hiddenIn(const fs::path& folder) {
  Names hidden;
  for (const std::string& name : namesIn(folder)) {
    if (name.starts_with(".qm-") || name.starts_with(".quillmark-")) hidden.insert(name);
  }
  return hidden;
}

// A one-shot stand-in puts the program back first, as the program folder is
// that of its own path.
void FileSystemRun::traceNextRun(const std::string& options) {
  const fs::path program = folder_ / "program";
  // The wrapper script takes the binary's place. It moves the binary back before exec, so only
  // this one run is traced, and exits 125 if the move fails.
  fs::rename(program / "Quillmark", program / "Quillmark.bin");
  // LeakSanitizer cannot work under ptrace.
  std::ofstream(program / "Quillmark")
      << "#!/bin/sh\nd=$(dirname \"$0\")\nmv -f \"$d/Quillmark.bin\" \"$d/Quillmark\" || exit 125\n"
      << "ASAN_OPTIONS=detect_leaks=0 exec strace -f " << options << " -- \"$d/Quillmark\" \"$@\"\n";
  // The mode becomes 0700, and handOver then lets the runner execute the script.
  fs::permissions(program / "Quillmark", fs::perms::owner_all);
  handOver(program / "Quillmark");
}

int FileSystemRun::occurrence(const fs::path& trace, const TracedCalls& calls) {
  const std::regex pattern(calls.marker);
  const std::regex after(calls.after);
  // With no `after` pattern, counting starts at the first line. Otherwise it starts on the first
  // line matching `after`, and that line can itself hold the marker.
  bool started = calls.after.empty();
  std::map<std::string, int> counts;
  std::string thread;
  int found = 0;
  std::istringstream lines(readFile(trace));
  for (std::string line; std::getline(lines, line);) {
    started = started || std::regex_search(line, after);
    // strace pads the thread's id to a column: "123   call(" as "12345 call(".
    const auto space = line.find(' ');
    const auto call = line.find_first_not_of(' ', space);
    // The thread id is the text before the first space. A line without a space gives npos twice
    // and is skipped.
    if (call == std::string::npos || line.compare(call, calls.syscall.size() + 1, calls.syscall + "(") != 0) continue;
    const std::string tid = line.substr(0, space);
    // Each of the thread's calls is counted, including those before `after`, because strace's
    // when= counts from the thread's first call.
    const int count = ++counts[tid];
    if (!found && started && std::regex_search(line, pattern)) {
      thread = tid;
      found = count;
    }
  }
  for (const auto& [tid, count] : counts) {
    // For example, if the marker is the 3rd call in thread A and thread B makes 3 or more, the
    // index is ambiguous and 0 is returned.
    if (found && tid != thread && count >= found) return 0;
  }
  return found;
}

void FileSystemRun::startAfresh(const Image& bytes) {
  for (const fs::path& folder : {in_, out_, bak_}) {
    // Only the folders' contents are removed; the folders stay, so their owners and mount
    // placement are kept.
    for (const std::string& name : namesIn(folder)) fs::remove_all(folder / name);
  }
  fs::remove(folder_ / "program" / "error.log");
  fs::remove(folder_ / "program" / "sourcefiledb.dat");
  // The first run's record, wherever it was kept, which the next run would
  // take away with calls of its own before the step.
  for (const char* kept : {"state", "runtime"}) fs::remove_all(folder_ / kept / "quillmark");
  // Rewriting the source also restores its owner.
  writeSource(bytes);
}

void FileSystemRun::handOver(const fs::path& path, std::optional<uid_t> user) const {
  // Without a user, as for runs as root, nothing changes hands. Paths on the mount keep the owner
  // the mount gives them.
  if (!user || (card_ && path.string().starts_with(card_->path().string() + "/"))) return;
  // Both owner and group are set to the same id, and a failed chown stops the test as a fatal
  // assertion.
  ASSERT_EQ(0, ::chown(path.c_str(), *user, *user)) << path;
}

}  // namespace qm::startup
