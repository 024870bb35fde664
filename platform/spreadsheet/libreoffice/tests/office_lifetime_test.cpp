// No office outlives its session or the program: killed, hung and orphaned
// offices end and leave no process, folder, socket or document lock.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/spreadsheet/libreoffice/libreoffice_office.h"
#include "platform/spreadsheet/libreoffice/running_office.h"
#include "testsupport/command_output.h"
#include "testsupport/eventually.h"
#include "testsupport/temp_dir.h"

namespace qm::platform::libreoffice {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads a whole file. A file that cannot be opened, such as the /proc entry of a reaped process,
// gives an empty string.
std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A process that has ended (a zombie waiting for its reaper counts too).
bool ended(pid_t pid) {
  // /proc/<pid>/stat reads 'pid (name) state ...'. The state letter sits two characters after the
  // last ')', because the name may itself contain one. An empty read means the process has already
  // been reaped.
  const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return stat.empty() || close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

// Waits until the process has ended; false when it still runs after long.
bool ends(pid_t pid) { return testsupport::eventually([&] { return ended(pid); }); }

// The office processes whose parent is `parent`.
std::vector<pid_t> officesOf(pid_t parent) {
  std::vector<pid_t> offices;
  // Scans every numeric /proc entry, that is, every process. An entry that vanishes while being
  // read gives empty text and is skipped at the npos check.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = slurp(entry.path() / "stat");
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    // After the ')' come the state and the parent pid: for example, ') S 1234' yields state S and
    // ppid 1234.
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // Matches the executable name exactly and leaves out zombies, which have ended but are not yet
    // reaped.
    if (stat.substr(open + 1, close - open - 1) == "soffice.bin" && ppid == parent && state != "Z") {
      offices.push_back(std::stoi(name));
    }
  }
  return offices;
}

// What an office leaves when nobody cleans up: its temporary folder and the
// named sockets it holds.
struct Traces {
  fs::path temporaryFolder;
  std::set<fs::path> sockets;
};

Traces tracesOf(pid_t pid) {
  Traces traces;
  // The environment is NUL-separated. TMPDIR names the office's temporary folder, and 7 is the
  // length of 'TMPDIR='.
  std::string environment = slurp("/proc/" + std::to_string(pid) + "/environ");
  std::istringstream entries(environment);
  for (std::string entry; std::getline(entries, entry, '\0');) {
    if (entry.starts_with("TMPDIR=")) traces.temporaryFolder = entry.substr(7);
  }
  std::set<std::string> inodes;
  // No error_code is passed, so this throws filesystem_error once the process has gone; socketsOf
  // relies on that.
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code ignored;
    const std::string target = fs::read_symlink(fd.path(), ignored).string();
    // A socket descriptor links to 'socket:[inode]'. The substring drops the 8-character prefix
    // and the closing bracket, keeping the inode number.
    if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::istringstream table(slurp("/proc/net/unix"));
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    // In /proc/net/unix, field 6 is the inode and field 7 the path, which only bound sockets have.
    // The header line never matches an inode.
    std::string field[8];
    for (auto& f : field) fields >> f;
    // A path starting with '/' is a socket file on disk. Abstract sockets, whose path starts with
    // '@', leave no file, so they are left out.
    if (inodes.contains(field[6]) && field[7].starts_with("/")) traces.sockets.insert(field[7]);
  }
  return traces;
}

void expectNoTraces(const Traces& traces) {
  // The folder must have been found while the office ran; otherwise the exists check below would
  // pass on an empty path.
  EXPECT_FALSE(traces.temporaryFolder.empty());
  EXPECT_FALSE(fs::exists(traces.temporaryFolder)) << traces.temporaryFolder;
  EXPECT_EQ(2u, traces.sockets.size()) << "the connection pipe and the single-instance pipe";
  for (const auto& socket : traces.sockets) EXPECT_FALSE(fs::exists(socket)) << socket;
}

// Whether every thread of the process has stopped.
bool stopped(pid_t pid) {
  std::error_code error;
  // Passing error keeps a vanished process from throwing. A missing task folder then returns false
  // through !error.
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const std::string stat = slurp(task.path() / "stat");
    const auto close = stat.rfind(')');
    // A thread whose stat cannot be read, or whose state is not T, counts as still running.
    if (close == std::string::npos || stat.substr(close + 2, 1) != "T") return false;
  }
  return !error;
}

pid_t onlyOffice() {
  const auto offices = officesOf(::getpid());
  // Exactly one office child of this test process is expected. Returning -1 when there is none
  // makes the callers' ASSERT_GT fail.
  EXPECT_EQ(1u, offices.size());
  return offices.empty() ? -1 : offices.front();
}

TEST(OfficeLifetimeTest, OfficeKilledMidWriteGivesLostAndLeavesNothing) {
  LibreOfficeOffice office;
  auto started = office.start();
  ASSERT_TRUE(started.session) << started.error;
  auto& session = *started.session;
  ASSERT_TRUE(session.openNew().ok());
  const pid_t pid = onlyOffice();
  ASSERT_GT(pid, 0);
  // Traces are taken while the office lives, because /proc no longer shows them once it is killed.
  const Traces traces = tracesOf(pid);
  for (int row = 1; row <= 100; ++row) ASSERT_TRUE(session.write({1, row, 1}, double(row)).ok());
  // The read sits between the two batches of writes, so the kill follows a completed round trip,
  // and the second batch may still be unsent.
  ASSERT_TRUE(session.read({1, 1, 1}).ok());
  for (int row = 1; row <= 100; ++row) ASSERT_TRUE(session.write({1, row, 2}, double(row)).ok());

  ::kill(pid, SIGKILL);
  ASSERT_TRUE(ends(pid));
  // The first call after the kill reports Lost, and the later calls below do too.
  const auto next = session.save();
  EXPECT_EQ(CallStatus::Lost, next.status);
  EXPECT_TRUE(session.lost());
  EXPECT_EQ(CallStatus::Lost, session.sheetCount().result.status);
  EXPECT_EQ(CallStatus::Lost, session.write({1, 1, 1}, 1.0).status);
  // Once it has lost its office, the session leaves no office child and none of the office's
  // traces.
  EXPECT_TRUE(officesOf(::getpid()).empty());
  expectNoTraces(traces);
}

std::set<std::string> lockFilesIn(const fs::path& folder) {
  std::set<std::string> locks;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".~lock.")) locks.insert(entry.path().filename().string());
  }
  return locks;
}

TEST(OfficeLifetimeTest, KilledOfficeLeavesNoLockFileBesideItsWorkbooks) {
  const testsupport::TempDir dir;
  const std::string book = (dir / "book.xlsx").string();
  {
    LibreOfficeOffice office;
    auto started = office.start();
    ASSERT_TRUE(started.session) << started.error;
    ASSERT_TRUE(started.session->openNew().ok());
    // Stores and quits in its own scope, so this office has ended before the cases start.
    ASSERT_TRUE(started.session->storeAs(book).ok());
    ASSERT_TRUE(started.session->quit().ok());
  }
  ASSERT_EQ(std::set<std::string>{}, lockFilesIn(dir.path())) << "an office that ends removes its locks itself";
  const struct {
    const char* label;
    OpenAs as;  // how book.xlsx is opened; then stored as copy.xlsx unless opened for editing
    std::set<std::string> locksBeforeTheKill;
  } cases[] = {
      {"opened for editing", OpenAs::Workbook, {".~lock.book.xlsx#"}},
      {"opened read-only and stored", OpenAs::ReadOnly, {".~lock.copy.xlsx#"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Ensures copy.xlsx is absent at the start of each case; removing a missing file is not an
    // error.
    fs::remove(dir / "copy.xlsx");
    LibreOfficeOffice office;
    auto started = office.start();
    ASSERT_TRUE(started.session) << started.error;
    auto& session = *started.session;
    ASSERT_TRUE(session.open(book, c.as, Macros::Off).ok());
    // A read-only open takes no lock, but the copy it is stored as is then held, so that copy's
    // lock appears.
    if (c.as == OpenAs::ReadOnly) {
      EXPECT_EQ(std::set<std::string>{}, lockFilesIn(dir.path())) << "a workbook opened read-only is not locked";
      ASSERT_TRUE(session.storeAs((dir / "copy.xlsx").string()).ok());
    }
    EXPECT_EQ(c.locksBeforeTheKill, lockFilesIn(dir.path()));
    const pid_t pid = onlyOffice();
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(ends(pid));
    EXPECT_EQ(CallStatus::Lost, session.sheetCount().result.status);
    // By the time the Lost call has returned, no lock file is left beside either workbook.
    EXPECT_EQ(std::set<std::string>{}, lockFilesIn(dir.path()));
  }
}

// The sockets an office holds, or nothing once it has gone.
std::set<fs::path> socketsOf(pid_t pid) {
  // The process may end between officesOf and this read. The filesystem_error thrown then means it
  // holds no sockets.
  try {
    return tracesOf(pid).sockets;
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

TEST(OfficeLifetimeTest, OfficeKilledBeforeItsConnectionLeavesNoSocket) {
  // Each office killed early in its start, as soon as it holds its
  // single-instance pipe.
  std::set<fs::path> sockets;
  std::atomic<bool> starting = true;
  // Polls every millisecond for this process's offices and kills each one as soon as it holds a
  // named socket, recording the sockets so their removal can be checked.
  std::thread killer([&] {
    while (starting) {
      for (const pid_t pid : officesOf(::getpid())) {
        const auto held = socketsOf(pid);
        if (held.empty()) continue;
        // Only this thread writes sockets, and the test reads it only after join, which orders the
        // two.
        sockets.insert(held.begin(), held.end());
        ::kill(pid, SIGKILL);
      }
      std::this_thread::sleep_for(1ms);
    }
  });
  LibreOfficeOffice office;
  auto started = office.start();
  // Stops the killer once start has either given up or succeeded.
  starting = false;
  killer.join();
  ASSERT_FALSE(sockets.empty()) << "the office was not caught in its start";
  EXPECT_FALSE(started.session) << "every start killed before it took the connection";
  // 137 is 128 plus 9, the number of SIGKILL: the exit status reported for a process ended by that
  // signal.
  EXPECT_EQ("the office ended before it took a connection (exit code 137)", started.error);
  for (const auto& socket : sockets) EXPECT_FALSE(fs::exists(socket)) << socket;
}

// A stand-in for the office's program in `folder`: each start is a line in
// `starts`; the first ends by SIGABRT (no core), later ones run `later`.
fs::path crashingOffice(const fs::path& folder, const std::string& later) {
  const fs::path program = folder / "office";
  // The script logs a line to <program>.starts on every start. mkdir succeeds only once, so only
  // the first start aborts itself, with core dumps off; later starts go on to run later.
  std::ofstream(program) << "#!/bin/sh\n"
                            "ulimit -c 0\n"
                            "echo start >>\"$0.starts\"\n"
                            "if mkdir \"$0.crashed\" 2>/dev/null; then kill -ABRT $$; fi\n"
                         << later << "\n";
  // owner_all replaces the permissions with read, write and execute for the owner, which makes the
  // script runnable.
  fs::permissions(program, fs::perms::owner_all);
  return program;
}

std::size_t startsOf(const fs::path& program) {
  const std::string starts = slurp(program.string() + ".starts");
  // The log holds one line per start, so counting newlines counts starts.
  return static_cast<std::size_t>(std::count(starts.begin(), starts.end(), '\n'));
}

TEST(OfficeLifetimeTest, OfficeThatEndsBeforeItsConnectionIsStartedAgain) {
  const testsupport::TempDir dir;
  std::string error;
  {
    SCOPED_TRACE("crashes once, then serves");
    // Later starts exec the real office binary with the same arguments, so a relaunch can serve.
    const fs::path program = crashingOffice(dir.path(), "exec " QM_OFFICE_PROGRAM_DIR "/soffice.bin \"$@\"");
    auto office = RunningOffice::start({}, program.string(), error);
    ASSERT_TRUE(office) << error;
    // launches() must agree with the script's own count of starts.
    EXPECT_EQ(static_cast<std::size_t>(office->launches()), startsOf(program));
    EXPECT_GE(office->launches(), 2);
    // A call through the connection shows that the relaunched office answers.
    office->connection().desktop()->getCurrentComponent();
    office->end();
  }
  // Emptying the folder resets the .crashed marker and the start log for the second case.
  fs::remove_all(dir.path());
  fs::create_directories(dir.path());
  {
    SCOPED_TRACE("crashes, then ends with 1 each time");
    const fs::path program = crashingOffice(dir.path(), "exit 1");
    EXPECT_FALSE(RunningOffice::start({}, program.string(), error));
    // The error reports the first start's status: 134 is 128 plus 6, the number of SIGABRT.
    EXPECT_EQ("the office ended before it took a connection (exit code 134)", error) << "the first end's code";
    // Three starts means the office was started again twice after the crash before start gave up.
    EXPECT_EQ(3u, startsOf(program)) << "started again within the limit, a bounded number of times";
  }
}

TEST(OfficeLifetimeTest, HungOfficeIsEndedByTheWatchdog) {
  // The short limit bounds the hung call alone: the start and the first
  // call, which a loaded machine may make slow, run without it.
  std::string error;
  auto office = RunningOffice::start({.call = 2s}, error);
  ASSERT_TRUE(office) << error;
  const pid_t pid = onlyOffice();
  const Traces traces = tracesOf(pid);
  // This first call is made before the stop and runs without the short limit.
  office->connection().desktop()->getCurrentComponent();
  ::kill(pid, SIGSTOP);
  // A stop reaches each thread of the office on its own: a call made before
  // the last one stopped could still be answered.
  ASSERT_TRUE(testsupport::eventually([&] { return stopped(pid); }));
  // Records whether the call made under the short limit threw once the watchdog had ended the
  // office.
  bool failed = false;
  try {
    const auto guard = office->bound();
    office->connection().desktop()->getCurrentComponent();
  } catch (const css::uno::Exception&) {
    failed = true;
  }
  EXPECT_TRUE(failed) << "a call into a hung office returns only once the office is ended";
  EXPECT_TRUE(ends(pid));
  // The session keeps the reason its office went.
  EXPECT_EQ("the office did not answer in time and was ended", office->goneReason());
  // end() is still called after the office has gone, and the traces must be gone afterwards.
  office->end();
  expectNoTraces(traces);
}

TEST(OfficeLifetimeTest, QuitEndsTheOfficeAndASecondOfficeStartsWithoutRestart) {
  std::string error;
  auto first = RunningOffice::start({}, error);
  ASSERT_TRUE(first) << error;
  const pid_t pid = onlyOffice();
  const Traces traces = tracesOf(pid);
  first->end();
  // No waiting is needed here: end() returns only once the office process has ended.
  EXPECT_TRUE(ended(pid));
  expectNoTraces(traces);
  // The first office object is released before the second one starts.
  first.reset();

  auto second = RunningOffice::start({}, error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(1, second->launches()) << "the profile of this run is set up already";
}

TEST(OfficeLifetimeTest, KilledProgramLeavesNoOfficeAndNoLockThatBlocks) {
  // The holder starts a session, stores a workbook, prints its office's pid
  // and waits.
  const testsupport::TempDir dir;
  const std::string book = (dir / "book.xlsx").string();
  // Same pipe pattern as OtherRun: the holder's stdout is the write end, and the parent reads its
  // office's pid up to the newline.
  int fromHolder[2];
  ASSERT_EQ(0, ::pipe(fromHolder));
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::dup2(fromHolder[1], STDOUT_FILENO);
    ::execl(QM_SESSION_HOLDER, QM_SESSION_HOLDER, book.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fromHolder[1]);
  std::string line;
  char c;
  while (::read(fromHolder[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(fromHolder[0]);
  ASSERT_FALSE(line.empty()) << "the holder started no office";
  // The printed pid is that of the holder's office, a child of the holder, not of this test.
  const pid_t officePid = std::stoi(line);
  ASSERT_FALSE(ended(officePid));
  const Traces traces = tracesOf(officePid);
  LibreOfficeOffice office;
  // While the holder's office lives, its lock is not stale, so nothing is removed.
  office.removeStaleLock(book);
  EXPECT_EQ(std::set<std::string>{".~lock.book.xlsx#"}, lockFilesIn(dir.path())) << "the lock of a live run stays";

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // Only the holder is killed, and its office must still end.
  ASSERT_TRUE(ends(officePid));
  EXPECT_EQ(std::set<std::string>{".~lock.book.xlsx#"}, lockFilesIn(dir.path())) << "a killed office leaves its lock";
  // Now that the lock's office is gone, the lock counts as stale and is removed.
  office.removeStaleLock(book);
  EXPECT_EQ(std::set<std::string>{}, lockFilesIn(dir.path()));

  // The killed run's sockets and temporary folder go with the next run.
  const auto nextRun = testsupport::runCommand({QM_SESSION_HOLDER, "--next-run"});
  EXPECT_EQ(0, nextRun.status) << nextRun.text;
  expectNoTraces(traces);
}

}  // namespace
}  // namespace qm::platform::libreoffice
