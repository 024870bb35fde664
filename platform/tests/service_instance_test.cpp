// The service's instance lock and state file, as another process sees them.
#include "platform/service_control/service_instance.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::TempDir;

// Record locks do not conflict within one process: the other side of each
// check runs in a forked child, which answers with its exit status.
int inOtherProcess(const std::function<bool()>& check) {
  // fork copies the whole test process. The child runs the check and leaves through _exit with 0
  // for true or 1 for false. _exit skips the atexit handlers and stream flushes the child
  // inherited from the test framework.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(check() ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that ends by a signal yields -1 instead of an exit code. No EXPECT_EQ(0, ...) accepts
  // -1, so a crashed check counts as a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServiceInstance, OtherProcessesSeeTheHolderUntilTheInstanceGoes) {
  TempDir dir;
  // acquire returns an owning handle, or null when another process already holds the instance, as
  // the later checks in other processes show.
  auto instance = ServiceInstance::acquire(dir.path());
  ASSERT_TRUE(instance);
  const pid_t self = ::getpid();
  // Read elsewhere: closing a descriptor of the lock file here would drop the lock.
  EXPECT_EQ(0, inOtherProcess([&] {
    // The lock file holds the holder's pid in decimal and a newline, for example "12345\n".
    return readWholeFile(ServiceInstance::lockFile(dir.path())) == std::to_string(self) + "\n";
  }));
  EXPECT_EQ(0, inOtherProcess([&] { return ServiceInstance::holder(dir.path()) == self; }));
  // While this process holds the instance, an acquire from another process gets nullptr.
  EXPECT_EQ(0, inOtherProcess([&] { return ServiceInstance::acquire(dir.path()) == nullptr; }));

  // Destroying the handle gives the instance up. Afterwards another process sees no holder and can
  // acquire it; the child's own instance ends when the child exits.
  instance.reset();
  EXPECT_EQ(0, inOtherProcess([&] { return !ServiceInstance::holder(dir.path()); }));
  EXPECT_EQ(0, inOtherProcess([&] { return ServiceInstance::acquire(dir.path()) != nullptr; }));
}

TEST(ServiceInstance, AStaleLockFileHasNoHolder) {
  TempDir dir;
  // The lock file names pid 1, but no process holds its lock. holder still reports none, so the
  // pid written in the file alone does not make a holder.
  ASSERT_TRUE(writeFileAtomically(ServiceInstance::lockFile(dir.path()), "1\n"));
  ASSERT_TRUE(writeFileAtomically(ServiceInstance::stateFile(dir.path()), "4 1\n"));
  EXPECT_FALSE(ServiceInstance::holder(dir.path()));
  // A folder that does not exist gives no holder rather than an error.
  EXPECT_FALSE(ServiceInstance::holder(dir / "missing"));
}

TEST(ServiceInstance, StateFileNamesTheStateAndTheWriter) {
  TempDir dir;
  const auto instance = ServiceInstance::acquire(dir.path());
  ASSERT_TRUE(instance);
  // Each setState rewrites the state file, so only the last state, 4, is left, followed by the
  // writer's pid.
  ASSERT_TRUE(instance->setState(2));
  ASSERT_TRUE(instance->setState(4));
  // The file's form is "<state> <pid>\n".
  EXPECT_EQ("4 " + std::to_string(::getpid()) + "\n", readWholeFile(ServiceInstance::stateFile(dir.path())));
  const auto state = ServiceInstance::readState(dir.path());
  ASSERT_TRUE(state);
  EXPECT_EQ(4, state->state);
  EXPECT_EQ(::getpid(), state->pid);
}

TEST(ServiceInstance, ReadStateTakesOnlyItsOwnForm) {
  TempDir dir;
  // With no state file yet, readState gives an empty optional.
  EXPECT_FALSE(ServiceInstance::readState(dir.path()));
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"4 123\n", true}, {"1 7", true},     {"", false},        {"4", false},
               {"4 ", false},     {"x 12\n", false}, {"4 12 x\n", false}, {"4  12\n", false}};
  // Only two decimal numbers separated by one space are taken, and the newline is optional. "1 7"
  // passes; a missing pid, a trailing space, a letter for the state, a third field or two spaces
  // all fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case rewrites the same state file, so each case reads only its own text.
    ASSERT_TRUE(writeFileAtomically(ServiceInstance::stateFile(dir.path()), c.text));
    EXPECT_EQ(c.valid, ServiceInstance::readState(dir.path()).has_value());
  }
}

TEST(ServiceInstance, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  TempDir dir;
  ASSERT_TRUE(writeFileAtomically(dir / "other", "keep"));
  std::filesystem::create_symlink(dir / "other", ServiceInstance::lockFile(dir.path()));
  // acquire refuses a lock file that is a symbolic link, and it writes nothing through it: the
  // link's target still reads "keep".
  EXPECT_FALSE(ServiceInstance::acquire(dir.path()));
  EXPECT_EQ("keep", readWholeFile(dir / "other"));
}

}  // namespace
}  // namespace qm::platform
