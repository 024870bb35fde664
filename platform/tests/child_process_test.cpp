// Detached program start: arguments as given, nothing of ours inherited, the
// exec failure's cause reported.
#include "platform/process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <optional>

#include "platform/files/file_replace.h"
#include "testsupport/eventually.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::TempDir;

// The parsed record: the eight named lines as facts, then each NUL-ended argument.
struct ProbeRecord {
  std::map<std::string, std::string> facts;  // pid, parent, session, group, fds, streams, blocked, ignored
  std::vector<std::string> arguments;
};

// The probe runs detached; wait (bounded) for its record.
std::optional<ProbeRecord> awaitProbe(const std::filesystem::path& path) {
  std::optional<std::string> text;
  // The probe writes a temporary file and renames it, so once readWholeFile succeeds the record is
  // whole.
  if (!testsupport::eventually([&] { return (text = readWholeFile(path)).has_value(); })) return std::nullopt;
  ProbeRecord record;
  std::size_t at = 0;
  // Each line is a name, one space and the rest. Only the first space splits, so values such as
  // fds and streams keep their spaces.
  for (int line = 0; line < 8; ++line) {
    const auto end = text->find('\n', at);
    const auto blank = text->find(' ', at);
    record.facts[text->substr(at, blank - at)] = text->substr(blank + 1, end - blank - 1);
    at = end + 1;
  }
  // Arguments are NUL-ended because they may be empty or hold line feeds.
  for (auto end = text->find('\0', at); end != std::string::npos; end = text->find('\0', at)) {
    record.arguments.push_back(text->substr(at, end - at));
    at = end + 1;
  }
  return record;
}

// Ends the probe a test started.
void endProbe(const ProbeRecord& record) { ::kill(std::stoi(record.facts.at("pid")), SIGTERM); }

TEST(ChildProcess, StartsDetachedWithTheArgumentsAndNothingElseOfOurs) {
  TempDir dir;
  testsupport::ScopedEnv record("PROBE_RECORD", (dir / "record").string());
  testsupport::ScopedEnv wait("PROBE_WAIT", "1");
  // What a careless start would hand on: a descriptor without close-on-exec,
  // a blocked signal and an ignored one.
  const int leaked = ::open((dir / "leak").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaked, 0);
  sigset_t blocked, before;
  ::sigemptyset(&blocked);
  ::sigaddset(&blocked, SIGUSR2);
  ASSERT_EQ(0, ::pthread_sigmask(SIG_BLOCK, &blocked, &before));
  // The probe must report all-zero blocked and ignored masks, so the start has to reset both in
  // the program it runs. The caller's own settings are restored right after the start.
  const auto previousUsr1 = ::signal(SIGUSR1, SIG_IGN);

  // Spaces, an empty string, shell syntax, a line feed and quotes must all reach the probe
  // unchanged. No shell runs them, so no file named pwned appears.
  const std::vector<std::string> arguments = {"a b", "", "$(touch pwned); `id`", "--option", "line\nfeed", "'\"\\"};
  const int result = startDetached({QM_CHILD_PROBE, arguments});

  ::signal(SIGUSR1, previousUsr1);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(leaked);
  // startDetached answers 0 on success, otherwise the errno of the failed exec.
  ASSERT_EQ(0, result);
  const auto probe = awaitProbe(dir / "record");
  ASSERT_TRUE(probe);
  const pid_t pid = std::stoi(probe->facts.at("pid"));
  // Still running after the start returned: nobody waited for it.
  EXPECT_EQ(0, ::kill(pid, 0));
  EXPECT_EQ(arguments, probe->arguments);
  // Only descriptors 0 to 2 are open, all on /dev/null, so the leaked descriptor did not reach the
  // program.
  EXPECT_EQ("0 1 2", probe->facts.at("fds"));
  EXPECT_EQ("/dev/null /dev/null /dev/null", probe->facts.at("streams"));
  EXPECT_EQ("0000000000000000", probe->facts.at("blocked"));
  EXPECT_EQ("0000000000000000", probe->facts.at("ignored"));
  // A session of its own that it does not lead, and no child of ours.
  const pid_t session = std::stoi(probe->facts.at("session"));
  // The program has a session other than ours that it does not lead. Its parent is not this
  // process, and waitpid fails with ECHILD, so it is not ours to reap.
  EXPECT_NE(::getsid(0), session);
  EXPECT_NE(pid, session);
  EXPECT_NE(std::to_string(::getpid()), probe->facts.at("parent"));
  EXPECT_EQ(-1, ::waitpid(pid, nullptr, WNOHANG));
  EXPECT_EQ(ECHILD, errno);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  endProbe(*probe);
}

TEST(ChildProcess, ReportsWhyTheProgramCouldNotRun) {
  TempDir dir;
  // Writes a file with the given mode and returns its path.
  const auto file = [&](const char* name, const std::string& bytes, mode_t mode) {
    EXPECT_TRUE(writeFileAtomically(dir / name, bytes));
    EXPECT_EQ(0, ::chmod((dir / name).c_str(), mode));
    return (dir / name).string();
  };
  // Each case expects the errno exec gives. A missing interpreter reports ENOENT like a missing
  // program, a folder or a file without execute permission gives EACCES, and a file of no known
  // format gives ENOEXEC.
  const struct {
    const char* label;
    std::string program;
    int expected;
  } cases[] = {
      {"missing", (dir / "missing").string(), ENOENT},
      {"in a missing folder", (dir / "none" / "program").string(), ENOENT},
      {"not executable", file("plain", "#!/bin/sh\n", 0644), EACCES},
      {"a folder", dir.path().string(), EACCES},
      {"no known format", file("garbage", "just text\n", 0755), ENOEXEC},
      {"missing interpreter", file("script", "#!/no/such/interpreter\n", 0755), ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, startDetached({c.program, {"argument"}}));
  }
}

// A caller whose standard streams are closed gets the report pipe on them;
// the program must still get /dev/null there and the caller the exec's cause.
TEST(ChildProcess, WorksWhenTheCallerHasNoStandardStreams) {
  TempDir dir;
  testsupport::ScopedEnv record("PROBE_RECORD", (dir / "record").string());
  testsupport::ScopedEnv wait("PROBE_WAIT", "1");
  const int savedIn = ::dup(STDIN_FILENO);
  const int savedErr = ::dup(STDERR_FILENO);
  ::close(STDIN_FILENO);
  ::close(STDERR_FILENO);
  const int missing = startDetached({(dir / "missing").string(), {}});
  const int started = startDetached({QM_CHILD_PROBE, {}});
  ::dup2(savedIn, STDIN_FILENO);
  ::dup2(savedErr, STDERR_FILENO);
  ::close(savedIn);
  ::close(savedErr);

  // Even with 0 and 2 closed in the caller, the exec's ENOENT still arrives and the probe still
  // gets /dev/null on 0 to 2.
  EXPECT_EQ(ENOENT, missing);
  ASSERT_EQ(0, started);
  const auto probe = awaitProbe(dir / "record");
  ASSERT_TRUE(probe);
  EXPECT_EQ("0 1 2", probe->facts.at("fds"));
  EXPECT_EQ("/dev/null /dev/null /dev/null", probe->facts.at("streams"));
  endProbe(*probe);
}

TEST(ChildProcess, RunCommandWaitsAndHandsBackOutputAndExitStatus) {
  // Standard output and error come back together in output, and the exit code 3 arrives as
  // exitStatus.
  const auto both = runCommand({"sh", {"-c", "echo out; echo err >&2; exit 3"}});
  EXPECT_EQ(0, both.startError);
  EXPECT_EQ(3, both.exitStatus);
  EXPECT_EQ("out\nerr\n", both.output);

  // A shell ended by SIGTERM gives exitStatus -1, whereas GroupChild::reap below gives 128 + the
  // signal.
  const auto killed = runCommand({"sh", {"-c", "kill -TERM $$"}});
  EXPECT_EQ(0, killed.startError);
  EXPECT_EQ(-1, killed.exitStatus);

  TempDir dir;
  // A bare name not found in PATH and a missing absolute path both give ENOENT as startError.
  EXPECT_EQ(ENOENT, runCommand({"no-such-program-anywhere", {}}).startError);
  EXPECT_EQ(ENOENT, runCommand({(dir / "missing").string(), {}}).startError);
}

TEST(ChildProcess, RunCommandLooksTheProgramUpInPathAndGivesItNothingOfOurs) {
  TempDir dir;
  std::filesystem::create_directory(dir / "bin");
  std::filesystem::copy_file(QM_CHILD_PROBE, dir / "bin" / "probe-in-path");
  const std::string path = std::getenv("PATH");
  // PATH starts with a folder holding a copy of the probe, so only a PATH lookup finds the bare
  // name.
  testsupport::ScopedEnv inPath("PATH", (dir / "bin").string() + ":" + path);
  testsupport::ScopedEnv record("PROBE_RECORD", (dir / "record").string());
  const int leaked = ::open((dir / "leak").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaked, 0);
  const auto result = runCommand({"probe-in-path", {"a b", ""}});
  ::close(leaked);
  ASSERT_EQ(0, result.startError);
  // runCommand waited for the program: its exit status is 0, and its parent is this process.
  EXPECT_EQ(0, result.exitStatus);
  const auto probe = awaitProbe(dir / "record");
  ASSERT_TRUE(probe);
  EXPECT_EQ((std::vector<std::string>{"a b", ""}), probe->arguments);
  EXPECT_EQ("0 1 2", probe->facts.at("fds"));
  // Only the first stream is checked for /dev/null, because runCommand captures standard output
  // and error.
  EXPECT_EQ("/dev/null", probe->facts.at("streams").substr(0, 9));
  EXPECT_EQ(std::to_string(::getpid()), probe->facts.at("parent"));
}

// Ended, or a zombie nobody reaps (a container's first process may not).
bool processGone(pid_t pid) {
  // If kill fails, the process counts as gone only for ESRCH. If it succeeds, a state of Z counts
  // as gone; the state follows ") " and is found with rfind because the command name may hold
  // parentheses.
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  const auto stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  const auto close = stat->rfind(')');
  return close != std::string::npos && stat->compare(close + 2, 1, "Z") == 0;
}

TEST(GroupChild, RunsInAGroupOfItsOwnWithNothingOfOursAndEndsByItself) {
  TempDir dir;
  testsupport::ScopedEnv record("PROBE_RECORD", (dir / "record").string());
  const int leaked = ::open((dir / "leak").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaked, 0);
  sigset_t blocked, before;
  ::sigemptyset(&blocked);
  ::sigaddset(&blocked, SIGTERM);
  // SIGTERM is blocked in the caller while the child starts, yet the probe must report an all-zero
  // blocked mask.
  ASSERT_EQ(0, ::pthread_sigmask(SIG_BLOCK, &blocked, &before));
  int error = -1;
  auto child = GroupChild::start({QM_CHILD_PROBE, {" lead", "in ner", "trail "}}, error);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(leaked);
  ASSERT_TRUE(child);
  EXPECT_EQ(0, error);
  // Without PROBE_WAIT the probe ends by itself within kPatience.
  EXPECT_TRUE(child->waitEnd(GroupChild::Clock::now() + testsupport::kPatience));
  // Ended but not reaped: its group id is still its own.
  EXPECT_EQ(0, ::kill(child->pid(), 0));
  EXPECT_EQ(0, child->reap());
  // After reap, signalGroup refuses to signal and answers false.
  EXPECT_FALSE(child->signalGroup(SIGKILL)) << "never a pid already reaped";
  const auto probe = awaitProbe(dir / "record");
  ASSERT_TRUE(probe);
  EXPECT_EQ((std::vector<std::string>{" lead", "in ner", "trail "}), probe->arguments);
  EXPECT_EQ("0 1 2", probe->facts.at("fds"));
  EXPECT_EQ("/dev/null /dev/null /dev/null", probe->facts.at("streams"));
  EXPECT_EQ("0000000000000000", probe->facts.at("blocked"));
  EXPECT_EQ(std::to_string(::getpid()), probe->facts.at("parent"));
  // The group id equals the pid, so the child leads a group of its own.
  EXPECT_EQ(probe->facts.at("pid"), probe->facts.at("group"));
}

TEST(GroupChild, ADeadlinePassesAndTheGroupKillReachesGrandchildren) {
  TempDir dir;
  const auto grandchildFile = dir / "grandchild";
  int error = -1;
  // The shell starts sleep in the background, writes its pid to the file named by $0 (the first
  // argument after the script), then waits for it.
  auto child = GroupChild::start(
      {"/bin/sh", {"-c", "sleep 30 & echo $! > \"$0\"; wait", grandchildFile.string()}}, error);
  ASSERT_TRUE(child);
  const auto start = GroupChild::Clock::now();
  // waitEnd answers false only once the deadline has passed, at least 300 ms later.
  EXPECT_FALSE(child->waitEnd(start + std::chrono::milliseconds(300)));
  EXPECT_GE(GroupChild::Clock::now() - start, std::chrono::milliseconds(300));
  std::optional<std::string> grandchild;
  ASSERT_TRUE(testsupport::eventually([&] { return (grandchild = readWholeFile(grandchildFile)).has_value(); }));
  const pid_t grandchildPid = std::stoi(*grandchild);
  // Killing the group also reaches the sleeping grandchild. reap gives 128 + SIGKILL for a child
  // ended by that signal.
  EXPECT_TRUE(child->signalGroup(SIGKILL));
  EXPECT_TRUE(child->waitEnd(GroupChild::Clock::now() + testsupport::kPatience));
  EXPECT_EQ(128 + SIGKILL, child->reap());
  EXPECT_TRUE(testsupport::eventually([&] { return processGone(grandchildPid); }));
}

TEST(GroupChild, ReportsWhyTheProgramCouldNotRun) {
  TempDir dir;
  int error = 0;
  // A failed start hands out no GroupChild and sets error to the exec's errno.
  EXPECT_FALSE(GroupChild::start({(dir / "missing").string(), {}}, error));
  EXPECT_EQ(ENOENT, error);
}

}  // namespace
}  // namespace qm::platform
