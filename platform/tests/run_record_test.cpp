// Where a run keeps its record, and what a sweep reads of one: the records
// folder is a real 0700 folder of the user's, made only below an existing
// home or state folder, else the runtime folder's; where neither serves the
// run is told why and goes on; records are read without blocking, line by
// line, a damaged line skipped and a huge record taken in part.
#include "platform/held_files/run_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "fileio/file_descriptor.h"
#include "platform/held_files/leftovers.h"
#include "testsupport/other_runs.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// What `step` returns in a process of its own, whose record is its own and
// whose environment the step may change.
std::string inOwnProcess(const std::function<std::string()>& step) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    const std::string said = step();
    [[maybe_unused]] const ssize_t written = ::write(pipe[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe[0]);
  ::waitpid(child, nullptr, 0);
  return said;
}

// Whether a run of the environment `setUp` makes keeps a record (""), or
// why not; and that it records nothing then, with no step refused.
std::string recordOf(const std::function<void()>& setUp, const fs::path& folder) {
  return inOwnProcess([&] {
    setUp();
    const auto why = whyUnrecorded();
    const fileio::FileDescriptor open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string name;
    const bool made = createRecordedFile(open.get(), ".qm-claim-", 0600, name).valid();
    return made ? why.value_or("") : "<no file made>";
  });
}

class RecordsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(dir / "work");
  }

  // The environment of a user with a home in the test's folder.
  void asUser(bool runtime) const {
    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::unsetenv("XDG_STATE_HOME");
    if (runtime) ::setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    if (!runtime) ::unsetenv("XDG_RUNTIME_DIR");
  }

  fs::path runs() const { return dir / "home" / ".local" / "state" / "quillmark" / "runs"; }

  TempDir dir;
};

TEST_F(RecordsFolder, IsARealFolderOfTheUsersAloneElseTheRunIsToldWhy) {
  const struct {
    const char* label;
    std::function<void(const fs::path& runs)> spoil;
    const char* why;  // "" where the state folder serves
  } cases[] = {
      {"made afresh", [](const fs::path&) {}, ""},
      {"0770", [](const fs::path& runs) { fs::permissions(runs, fs::perms(0770), fs::perm_options::replace); },
       "is not the user's alone"},
      {"0777", [](const fs::path& runs) { fs::permissions(runs, fs::perms(0777), fs::perm_options::replace); },
       "is not the user's alone"},
      {"a link", [](const fs::path& runs) {
         fs::rename(runs, runs.parent_path() / "real");
         fs::create_directory_symlink("real", runs);
       },
       "is a link or no folder"},
      {"another user's", [](const fs::path& runs) {
         if (::geteuid() == 0) {
           ASSERT_EQ(0, ::chown(runs.c_str(), 4242, 4242));
         }
       },
       "belongs to another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dir / "home" / ".local");
    fs::create_directories(runs());
    fs::permissions(runs(), fs::perms::owner_all, fs::perm_options::replace);
    c.spoil(runs());
    if (std::string(c.label) == "another user's" && ::geteuid() != 0) continue;
    const std::string why = recordOf([&] { asUser(false); }, dir / "work");
    if (*c.why == '\0') {
      EXPECT_EQ("", why);
    } else {
      EXPECT_NE(std::string::npos, why.find(runs().string() + " " + c.why)) << why;
    }
    // With a runtime folder, the run keeps its record there.
    EXPECT_EQ("", recordOf([&] { asUser(true); }, dir / "work"));
  }
}

TEST_F(RecordsFolder, NoHomeIsEverMade) {
  const std::string why = recordOf(
      [&] {
        ::setenv("HOME", (dir / "nonexistent").c_str(), 1);
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("XDG_RUNTIME_DIR");
      },
      dir / "work");
  EXPECT_NE(std::string::npos, why.find((dir / "nonexistent").string())) << why;
  EXPECT_FALSE(fs::exists(dir / "nonexistent"));
}

// A run that ends well leaves no record: what it made and removed, or
// delivered, is struck as it goes.
TEST_F(RecordsFolder, ARunThatEndsWellLeavesNone) {
  const std::string said = inOwnProcess([&] {
    asUser(false);
    const fileio::FileDescriptor work(::open((dir / "work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string name;
    std::error_code error;
    const auto file = createRecordedFile(work.get(), ".qm-claim-", 0600, name);
    const bool listed = fs::exists(runs()) && !fs::is_empty(runs());
    recordStruck(work.get(), name, identityOf(file.get()));
    ::unlinkat(work.get(), name.c_str(), 0);
    auto folder = makeRecordedFolder(work.get(), ".qm-own-", RecordedEntry::Kind::OwnFolder, name, error);
    ::unlinkat(work.get(), name.c_str(), AT_REMOVEDIR);
    recordStruck(work.get(), name, identityOf(folder.get()));
    return listed ? "listed" : "never listed";
  });
  EXPECT_EQ("listed", said);
  EXPECT_TRUE(fs::is_empty(runs()));
  EXPECT_TRUE(fs::is_empty(dir / "work"));
}

// Whatever else bears a record's name is passed over without waiting: a
// FIFO would block a plain open for good.
TEST_F(RecordsFolder, AFifoUnderARecordsNameIsPassedOver) {
  fs::create_directories(runs());
  fs::permissions(runs(), fs::perms::owner_all, fs::perm_options::replace);
  ASSERT_EQ(0, ::mkfifo((runs() / "aaaaaaaaaaaaaaaa.run").c_str(), 0600));
  const std::string said = inOwnProcess([&] {
    asUser(false);
    ::alarm(20);  // a hang ends the child, and the test fails
    takeAwayEndedRuns([](int, const std::string&, const auto&) { return std::nullopt; });
    return std::string("swept");
  });
  EXPECT_EQ("swept", said);
  EXPECT_TRUE(fs::exists(runs() / "aaaaaaaaaaaaaaaa.run"));
}

// A record's damaged or cut lines are skipped, and a huge one is read in
// part, in bounded memory.
TEST(ReadRecord, SkipsDamageAndBoundsWhatItTakes) {
  TempDir dir;
  const std::string entry = "M F 1 2 b3.4 /work x%20y 5 6 b7.8\n";
  const std::string other = "M F 1 2 b3.4 /work z 5 9 b7.8\n";
  const struct {
    const char* label;
    std::string text;
    std::size_t entries;
    bool complete;
  } cases[] = {
      {"whole", entry + other, 2, true},
      {"struck", entry + other + "X 1 2 b3.4 x%20y 5 6 b7.8\n", 1, true},
      {"damaged line", "M F 1 2 b3.4 /work x%2 5 6 b7.8\nM Q 1 2 b3.4 /work a 5 6 b7.8\n" + other, 1, true},
      {"line too long", "M F 1 2 b3.4 /work " + std::string(100000, 'a') + " 5 6 b7.8\n" + other, 1, true},
      {"cut last line", other + entry.substr(0, 20), 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::ofstream(dir / "record") << c.text;
    const fileio::FileDescriptor record(::open((dir / "record").c_str(), O_RDONLY | O_CLOEXEC));
    bool complete = false;
    const auto entries = readRecord(record.get(), complete);
    EXPECT_EQ(c.entries, entries.size());
    EXPECT_EQ(c.complete, complete);
  }
  std::string huge;
  for (int line = 0; line < 12000; ++line) {
    huge += "M F 1 2 b3.4 /work n" + std::to_string(line) + " 5 " + std::to_string(line) + " b7.8\n";
  }
  std::ofstream(dir / "record") << huge;
  const fileio::FileDescriptor record(::open((dir / "record").c_str(), O_RDONLY | O_CLOEXEC));
  bool complete = true;
  EXPECT_EQ(10000u, readRecord(record.get(), complete).size());
  EXPECT_FALSE(complete);
}

}  // namespace
}  // namespace qm::platform
