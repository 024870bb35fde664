// Where a run keeps its record, and what a sweep reads of one: the records
// folder is a real 0700 folder of the user's, made only below an existing
// home or state folder, else the runtime folder's; where neither serves the
// run is told why and goes on; records are read without blocking, line by
// line, a damaged line skipped and a huge record taken in part.
#include "platform/held_files/run_record.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fileio/file_descriptor.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/leftovers.h"
#include "platform/held_files/record_lines.h"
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
    // Unrecorded, no hidden file is made: the caller takes the plain step.
    if (why) return made ? std::string("<a hidden file made unrecorded>") : *why;
    return std::string(made ? "" : "<no file made>");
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

// Root's run with a user's HOME (sudo -E, a unit without User=) makes no
// folder of root's in that home, and no runtime folder of the user's either.
TEST_F(RecordsFolder, NothingIsMadeInAnotherUsersFolders) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root";
  for (const char* folder : {"home", "runtime"}) ASSERT_EQ(0, ::chown((dir / folder).c_str(), 4242, 4242));
  const std::string why = recordOf([&] { asUser(true); }, dir / "work");
  EXPECT_NE(std::string::npos, why.find("not the user's own")) << why;
  EXPECT_TRUE(fs::is_empty(dir / "home"));
  EXPECT_TRUE(fs::is_empty(dir / "runtime"));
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

// A record that cannot take a line (its disk full) is no record: the step
// that needed the line is not taken, nothing hidden is left, and the run is
// unrecorded from there, told why.
TEST_F(RecordsFolder, ALineTheRecordCannotTakeLeavesTheRunUnrecorded) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
  const fs::path state = dir / "state";
  fs::create_directories(state);
  if (::mount("tmpfs", state.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) GTEST_SKIP() << "no tmpfs here";
  fs::create_directories(state / "quillmark" / "runs");
  for (const fs::path& level : {state / "quillmark", state / "quillmark" / "runs"}) {
    fs::permissions(level, fs::perms::owner_all, fs::perm_options::replace);
  }
  {
    std::ofstream fill(state / "fill", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) fill.flush();
  }
  const std::string said = inOwnProcess([&] {
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    const fileio::FileDescriptor work(::open((dir / "work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const bool heldBefore = recordHoldsIn(work.get());
    std::string name;
    const bool file = createRecordedFile(work.get(), ".qm-claim-", 0600, name).valid();
    return std::string(heldBefore ? "held " : "") + (file ? "file " : "") +
           (recordHoldsIn(work.get()) ? "holds " : "") + whyUnrecorded().value_or("<recorded>");
  });
  ::umount2(state.c_str(), MNT_DETACH);
  EXPECT_EQ(0u, said.find("held ")) << said;
  EXPECT_EQ(std::string::npos, said.find("file ")) << said;
  EXPECT_EQ(std::string::npos, said.find("holds ")) << said;
  EXPECT_NE(std::string::npos, said.find("cannot take the run's record")) << said;
  EXPECT_TRUE(fs::is_empty(dir / "work"));
}

// Everything read from the records in `folder` now.
std::vector<RecordedEntry> listedIn(const fs::path& folder) {
  std::vector<RecordedEntry> listed;
  for (const auto& record : fs::directory_iterator(folder)) {
    const fileio::FileDescriptor open(::open(record.path().c_str(), O_RDONLY | O_CLOEXEC));
    bool complete = true;
    for (auto& entry : readRecord(open.get(), complete)) listed.push_back(std::move(entry));
  }
  return listed;
}

// A process that runs on keeps its record small without rewriting it at
// every line: only once it has doubled since the last rewrite. Every line
// it took stands in the record after each rewrite, the line that called the
// rewrite and a replaced line's last text too.
TEST_F(RecordsFolder, ARecordOfManyStandingEntriesIsRewrittenSeldomAndWhole) {
  const std::string said = inOwnProcess([&] {
    asUser(false);
    const fileio::FileDescriptor work(::open((dir / "work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EntryIdentity made = identityOf(work.get());
    std::set<std::string> records;
    for (int entry = 0; entry < 1000; ++entry) {
      made.inode = 1000000 + static_cast<ino_t>(entry);
      if (!recordMade(RecordedEntry::Kind::File, work.get(), ".qm-claim-" + std::to_string(entry), made)) {
        return std::string("a line was refused");
      }
      const std::size_t before = records.size();
      for (const auto& record : fs::directory_iterator(runs())) records.insert(record.path().filename());
      // Made anew: with every line, the one that called the rewrite too.
      if (records.size() != before && listedIn(runs()).size() != static_cast<std::size_t>(entry) + 1) {
        return "a line is not in the record rewritten at entry " + std::to_string(entry);
      }
    }
    // One source's step written again and again, past a rewrite.
    std::ofstream(dir / "work" / "x.qnd") << "recording";
    const fileio::FileDescriptor source(::open((dir / "work" / "x.qnd").c_str(), O_RDONLY | O_CLOEXEC));
    for (int step = 0; step < 400; ++step) {
      if (!recordSourceStep(work.get(), "x.qnd", source.get(), std::string(1000, 'a') + std::to_string(step))) {
        return std::string("a step was refused");
      }
    }
    const auto listed = listedIn(runs());
    const auto steps = std::count_if(listed.begin(), listed.end(), [](const RecordedEntry& entry) {
      return entry.kind == RecordedEntry::Kind::SourceStep && entry.to == std::string(1000, 'a') + "399";
    });
    if (listed.size() != 1001 || steps != 1) return std::string("the last step is not in the record");
    return std::to_string(records.size()) + " records";
  });
  ASSERT_TRUE(said.ends_with(" records")) << said;
  const auto records = std::stoul(said);
  EXPECT_GE(records, 2u) << said;
  EXPECT_LE(records, 6u) << said;
}

// A run stopped as it locks the record it is making, while another run of
// the user sweeps: the record is not taken for an ended run's, and the run
// keeps it.
TEST_F(RecordsFolder, ARecordBeingMadeIsNoEndedRunsForASweep) {
  testsupport::HeldRun making([&] {
    asUser(false);
    const fileio::FileDescriptor work(::open((dir / "work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string name;
    const bool made = createRecordedFile(work.get(), ".qm-claim-", 0600, name).valid();
    return whyUnrecorded().value_or(made ? "recorded" : "<no file made>");
  });
  ASSERT_TRUE(making.holdAt(SYS_flock)) << "the run never locked a record";
  const std::string swept = inOwnProcess([&] {
    asUser(false);
    takeAwayEndedRuns([](int, const std::string&, const auto&) { return std::nullopt; });
    return std::string("swept");
  });
  EXPECT_EQ("swept", swept);
  EXPECT_EQ("recorded", making.result());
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

// An entry is taken for a listed one only by what a new entry cannot share:
// the numbers alone, or with the mount they were seen on, never suffice.
TEST(EntryIdentity, IsTheListedOneOnlyByALastingPart) {
  const struct {
    const char* label;
    EntryIdentity found;
    EntryIdentity listed;
    bool same;
  } cases[] = {
      {"same birth", {1, 2, "b3.4"}, {1, 2, "b3.4"}, true},
      {"same NTFS creation", {1, 2, "c1344"}, {1, 2, "c1344"}, true},
      {"number given again", {1, 2, "b5.0"}, {1, 2, "b3.4"}, false},
      {"another device", {9, 2, "b3.4"}, {1, 2, "b3.4"}, false},
      {"nothing lasting", {1, 2, "-"}, {1, 2, "-"}, false},
      {"a mount's id", {1, 2, "m7"}, {1, 2, "m7"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.same, isListedEntry(c.found, c.listed));
  }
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
      // What cannot be read may list what is still to go: not complete.
      {"damaged line", "M F 1 2 b3.4 /work x%2 5 6 b7.8\nM Q 1 2 b3.4 /work a 5 6 b7.8\n" + other, 1, false},
      {"an earlier version's line", "I F /work x 5 6\n" + other, 1, false},
      {"line too long", "M F 1 2 b3.4 /work " + std::string(100000, 'a') + " 5 6 b7.8\n" + other, 1, false},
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
