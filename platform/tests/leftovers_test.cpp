// What a killed run of this user left, taken away by a later run through
// the killed run's record: only the very entries it lists, never anything
// put under a listed name since, nothing of a run that still runs.
#include "platform/held_files/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fileio/file_descriptor.h"
#include "platform/held_files/claimed_file.h"
#include "platform/files/file_replace.h"
#include "platform/held_files/held_names.h"
#include "platform/held_files/passing_folder.h"
#include "platform/held_files/private_folder.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/run_record.h"
#include "platform/held_files/work_folder.h"
#include "platform/settings/xdg_paths.h"
#include "testsupport/other_runs.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::inKilledRun;
using testsupport::LiveRun;
using testsupport::namesIn;
using testsupport::TempDir;

// What a folder holds: each name's bytes; a folder in it as "<folder>", and
// what it holds under its name and a slash.
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& name : namesIn(folder)) {
    if (!fs::is_directory(fs::symlink_status(folder / name))) {
      found[name] = readWholeFile(folder / name).value_or("<unreadable>");
      continue;
    }
    found[name] = "<folder>";
    for (const auto& [inner, bytes] : contents(folder / name)) found[name + "/" + inner] = bytes;
  }
  return found;
}

// A taken name gets the numbered name the program would give ("run1.qnd").
std::optional<std::string> numbered(int, const std::string& name,
                                    const std::function<std::error_code(const std::string&)>& place) {
  const fs::path path = name;
  for (int number = 1; number < 10; ++number) {
    const auto to = (path.parent_path() / (path.stem().string() + std::to_string(number) + path.extension().string()));
    const auto error = place(to.string());
    if (!error) return to.string();
    if (error != std::errc::file_exists) return std::nullopt;
  }
  return std::nullopt;
}

class Leftovers : public ::testing::Test {
 public:
  void write(const fs::path& name, const std::string& bytes) const { std::ofstream(dir / name) << bytes; }
  fileio::FileDescriptor open(const fs::path& name) const {
    return fileio::FileDescriptor(::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC));
  }
  std::vector<GivenBack> sweep() const { return takeAwayEndedRuns(numbered).given; }
  void afresh() const {
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
  }
  // The one name the killed run left in the folder.
  std::string leftName() const {
    auto names = namesIn(dir.path());
    std::erase_if(names, [&](const std::string& name) { return before.contains(name); });
    return names.size() == 1 ? *names.begin() : "<" + std::to_string(names.size()) + " names left>";
  }

  TempDir dir;
  const fileio::FileDescriptor folder{::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  std::set<std::string> before;
};

// A recording a run was passing through its folder when it was killed.
void killedWhilePassing(int folder, int held) {
  std::error_code error;
  auto passing = PassingFolder::makeIn(folder, error);
  ASSERT_TRUE(passing) << error.message();
  ASSERT_FALSE(passing->take({folder, "run.qnd", held}));
}

// A run killed right after it made a file under the name it listed first,
// noted as `noted` tells.
void killedAfterTheCreate(int folder, const std::string& name, const EntryIdentity& noted) {
  ASSERT_TRUE(recordMade(RecordedEntry::Kind::UnmadeFile, folder, name, noted));
  ASSERT_TRUE(
      fileio::FileDescriptor(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600))
          .valid());
}

// Each step a run can be killed at leaves only what the next run takes
// away: a recording on its way gets back its name (or, taken, the next free
// one, told), what the run made goes.
TEST_F(Leftovers, WhatAKilledRunListsIsTakenAwayOrGivenBack) {
  const struct {
    const char* step;
    std::function<void(Leftovers&)> killedAt;
    std::map<std::string, std::string> after;
  } steps[] = {
      {"passing the recording",
       [](Leftovers& t) { killedWhilePassing(t.folder.get(), t.open("run.qnd").get()); },
       {{"run.qnd", "recording"}}},
      {"making a file of its own (a claim, a copy)",
       [](Leftovers& t) {
         std::string name;
         const auto file = createRecordedFile(t.folder.get(), ".qm-copy-", 0600, name);
         ASSERT_TRUE(file.valid());
         ASSERT_EQ(4, ::write(file.get(), "copy", 4));
       },
       {{"run.qnd", "recording"}}},
      {"a folder of its own with what the office put there",
       [](Leftovers& t) {
         std::error_code error;
         // Kept beyond the step: the kill comes while the run holds it.
         static auto own = PrivateFolder::createIn(t.folder.get(), t.dir.path(), ".qm-arriving-", error);
         ASSERT_TRUE(own);
         std::ofstream(own->path() / "x.csv") << "output";
         fs::create_directory(own->path() / "profile");
         std::ofstream(own->path() / "profile" / "lock") << "lock";
         own->recordEntries();
       },
       {{"run.qnd", "recording"}}},
      {"working in its work folder",
       [](Leftovers& t) {
         static std::optional<WorkFolder> work;
         work.emplace(t.dir / userFolderName(".quillmark"));
         static std::optional<PrivateFolder> run;
         run.emplace(work->runFolder());
         std::ofstream(run->path() / "book.xlsx") << "workbook";
         run->recordEntries();
       },
       {{"run.qnd", "recording"}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    afresh();
    write("run.qnd", "recording");
    inKilledRun([&] { step.killedAt(*this); });
    EXPECT_NE(contents(dir.path()), step.after) << "the killed run left something";
    EXPECT_TRUE(sweep().empty());
    EXPECT_EQ(step.after, contents(dir.path()));
  }
}

TEST_F(Leftovers, ARecordingWhoseNameWasTakenGetsTheNextFreeOneAndIsTold) {
  write("run.qnd", "recording");
  const fileio::FileDescriptor held = open("run.qnd");
  inKilledRun([&] { killedWhilePassing(folder.get(), held.get()); });
  write("run.qnd", "newer recording");
  const auto given = sweep();
  ASSERT_EQ(1u, given.size());
  EXPECT_EQ(dir / "run.qnd", given[0].name);
  EXPECT_EQ(dir / "run1.qnd", given[0].given);
  EXPECT_EQ((std::map<std::string, std::string>{{"run.qnd", "newer recording"}, {"run1.qnd", "recording"}}),
            contents(dir.path()));
}

// A process that runs on records on: its record keeps only what still
// stands, however much came and went, and a kill leaves nothing unlisted.
TEST_F(Leftovers, ARecordOfAProcessThatRunsOnKeepsWhatStillStands) {
  const fs::path runs = xdgStateHome() / "quillmark" / "runs";
  fs::create_directories(runs);
  fs::permissions(runs, fs::perms::owner_all, fs::perm_options::replace);
  const auto before = namesIn(runs);
  write("run.qnd", "recording");
  const fileio::FileDescriptor held = open("run.qnd");
  inKilledRun([&] {
    killedWhilePassing(folder.get(), held.get());
    for (int run = 0; run < 2000; ++run) {
      std::string name;
      const auto file = createRecordedFile(folder.get(), ".qm-claim-", 0600, name);
      removeHeld({folder.get(), name, file.get()});
    }
    takeAwayEndedRuns(numbered);
  });
  auto records = namesIn(runs);
  for (const auto& name : before) records.erase(name);
  ASSERT_EQ(1u, records.size());
  EXPECT_GE(64u * 1024, fs::file_size(runs / *records.begin())) << "made anew with what still stands once large";

  EXPECT_TRUE(sweep().empty());
  EXPECT_EQ((std::map<std::string, std::string>{{"run.qnd", "recording"}}), contents(dir.path()));
  EXPECT_EQ(before, namesIn(runs));
}

// A name may hold blanks, line ends and the escape itself: the record gives
// it back whole.
TEST_F(Leftovers, ANameOfAnyBytesIsGivenBackWhole) {
  const std::string name = "run 1\n%41 .qnd";
  write(name, "recording");
  const fileio::FileDescriptor held = open(name);
  inKilledRun([&] {
    std::error_code error;
    static auto passing = PassingFolder::makeIn(folder.get(), error);
    ASSERT_TRUE(passing);
    passing->take({folder.get(), name, held.get()});
  });
  ASSERT_EQ(1u, namesIn(dir.path()).size());
  ASSERT_NE(std::set<std::string>{name}, namesIn(dir.path()));
  EXPECT_TRUE(sweep().empty());
  EXPECT_EQ((std::map<std::string, std::string>{{name, "recording"}}), contents(dir.path()));
}

// Anyone who may write the folder can rename anything to the name a killed
// run left: what stands there now is not what the run made, and stays as
// it is, whatever it holds; so does the leftover, renamed away.
TEST_F(Leftovers, WhatStandsUnderAListedNameNowIsNeverTouched) {
  const std::function<void(Leftovers&)> leftovers[] = {
      [](Leftovers& t) { killedWhilePassing(t.folder.get(), t.open("run.qnd").get()); },
      [](Leftovers& t) {
        std::string name;
        ASSERT_TRUE(createRecordedFile(t.folder.get(), ".qm-claim-", 0600, name).valid());
      },
      [](Leftovers& t) {
        std::error_code error;
        static auto own = PrivateFolder::createIn(t.folder.get(), t.dir.path(), ".qm-arriving-", error);
        ASSERT_TRUE(own);
      },
      [](Leftovers& t) { killedAfterTheCreate(t.folder.get(), ".qm-claim-Ab12Cd", notedNow()); },
  };
  const std::function<void(const fs::path&)> planted[] = {
      [](const fs::path& at) {  // the user's folder of recordings
        fs::create_directory(at);
        std::ofstream(at / "a.qnd") << "only copy";
      },
      [](const fs::path& at) {  // the user's private folder
        fs::create_directory(at);
        fs::permissions(at, fs::perms::owner_all);
        std::ofstream(at / "private") << "private";
      },
      [](const fs::path& at) { std::ofstream(at) << "the user's file"; },
  };
  int row = 0;
  for (const auto& leftover : leftovers) {
    for (const auto& plant : planted) {
      SCOPED_TRACE(row++);
      afresh();
      write("run.qnd", "recording");
      before = namesIn(dir.path());
      inKilledRun([&] { leftover(*this); });
      const std::string name = leftName();
      fs::rename(dir / name, dir / "moved-away");
      plant(dir / name);
      const auto planted = contents(dir.path());
      sweep();
      EXPECT_EQ(planted, contents(dir.path()));
    }
  }
}

// A file listed before it was made, its run killed right after the create,
// goes while it is still as the create made it; an entry under its name
// that differs in any way the run's could not (another user's, a further
// name of a file, born before the name was noted, held by a program) stays.
TEST_F(Leftovers, AFileListedBeforeItWasMadeGoesOnlyAsItWasMade) {
  const std::string name = ".qm-claim-Ab12Cd";
  const EntryIdentity later{0, 0, "t" + std::to_string(std::time(nullptr) + 3600)};
  const struct {
    const char* label;
    bool asRoot;
    EntryIdentity noted;
    std::function<fileio::FileDescriptor(Leftovers&, const fs::path&)> since;
    bool goes;
  } cases[] = {
      {"as made", false, notedNow(), {}, true},
      {"another user's", true, notedNow(),
       [](Leftovers&, const fs::path& at) {
         EXPECT_EQ(0, ::chown(at.c_str(), 65534, 65534));
         return fileio::FileDescriptor(-1);
       },
       false},
      {"a further name of the user's own empty file", false, notedNow(),
       [](Leftovers& t, const fs::path& at) {
         fs::remove(at);
         t.write("empty.txt", "");
         fs::create_hard_link(t.dir / "empty.txt", at);
         return fileio::FileDescriptor(-1);
       },
       false},
      {"born before the name was noted", false, later, {}, false},
      {"held by a program", false, notedNow(),
       [](Leftovers&, const fs::path& at) {
         fileio::FileDescriptor held(::open(at.c_str(), O_RDONLY | O_CLOEXEC));
         EXPECT_EQ(0, ::flock(held.get(), LOCK_EX));
         return held;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.asRoot && ::geteuid() != 0) continue;
    afresh();
    inKilledRun([&] { killedAfterTheCreate(folder.get(), name, c.noted); });
    const fileio::FileDescriptor held = c.since ? c.since(*this, dir / name) : fileio::FileDescriptor(-1);
    sweep();
    EXPECT_EQ(!c.goes, fs::exists(fs::symlink_status(dir / name)));
  }
}

// Inside a listed folder only what the record lists goes: the folder and
// anything else in it stay, and so does the record, for a later look.
TEST_F(Leftovers, InAListedFolderOnlyListedEntriesGo) {
  write("run.qnd", "recording");
  before = namesIn(dir.path());
  inKilledRun([&] {
    std::error_code error;
    static auto own = PrivateFolder::createIn(folder.get(), dir.path(), ".qm-arriving-", error);
    ASSERT_TRUE(own);
    std::ofstream(own->path() / "listed") << "the run's";
    own->recordEntries();
    std::ofstream(own->path() / "unlisted") << "not in the record";
  });
  const std::string name = leftName();
  sweep();
  EXPECT_EQ((std::map<std::string, std::string>{
                {"run.qnd", "recording"}, {name, "<folder>"}, {name + "/unlisted", "not in the record"}}),
            contents(dir.path()));
  fs::remove(dir / name / "unlisted");
  sweep();
  EXPECT_EQ((std::map<std::string, std::string>{{"run.qnd", "recording"}}), contents(dir.path()));
}

// What a program the killed run handed its own folder wrote there under a
// name the run noted goes, whatever it is by then: a file only (a link or
// folder of such a name stays), a plain name as itself alone, and only
// while the folder is the run's private one.
TEST_F(Leftovers, WhatAProgramWroteUnderANotedNameInTheRunsOwnFolderGoes) {
  TempDir elsewhere;
  std::ofstream(elsewhere / "lu2.tmp") << "elsewhere";
  const struct {
    const char* label;
    fs::perms mode;  // of the run's folder at the sweep
    std::set<std::string> stays;
  } cases[] = {
      {"its private folder", fs::perms::owner_all, {"book1.xlsx", "lu2.tmp", "lu3.tmp", "other.txt"}},
      {"a folder others may read now", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
       {"book[1].xlsx", "book1.xlsx", "lu1.tmp", "lu2.tmp", "lu3.tmp", "other.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    afresh();
    inKilledRun([&] {
      std::error_code error;
      // Kept beyond the step (made afresh in each killed run's process).
      static auto own = PrivateFolder::createIn(folder.get(), dir.path(), ".qm-arriving-", error);
      ASSERT_TRUE(own);
      own->recordWritten({"lu*.tmp", namePattern("book[1].xlsx")});
      for (const char* name : {"lu1.tmp", "book[1].xlsx", "book1.xlsx", "other.txt"}) {
        std::ofstream(own->path() / name) << name;
      }
      fs::create_symlink(elsewhere / "lu2.tmp", own->path() / "lu2.tmp");
      fs::create_directory(own->path() / "lu3.tmp");
    });
    const std::string name = leftName();
    fs::permissions(dir / name, c.mode);
    sweep();
    EXPECT_EQ(c.stays, namesIn(dir / name));
    EXPECT_EQ("elsewhere", readWholeFile(elsewhere / "lu2.tmp").value_or("<missing>"));
  }
}

// An entry is known by more than its inode number, which the file system
// gives again as soon as the entry is gone (NTFS at once): a file of the
// user's with the number of a listed leftover that went, put under its name,
// is not that leftover and stays.
TEST_F(Leftovers, ANewEntryOnAReusedInodeIsNotTheListedOne) {
  write("notes.txt", "the user's own");
  inKilledRun([&] {
    // As the run recorded its own file that bore the number before.
    EntryIdentity earlier = identityAt(folder.get(), "notes.txt").value();
    earlier.lasting = "b1.0";
    recordMade(RecordedEntry::Kind::File, folder.get(), "x.tmp", earlier);
  });
  fs::rename(dir / "notes.txt", dir / "x.tmp");
  sweep();
  EXPECT_EQ((std::map<std::string, std::string>{{"x.tmp", "the user's own"}}), contents(dir.path()));
}

// A record with lines no run can read (an earlier version's) is never
// deleted unread: what it could read goes, the record is set aside for the
// user, and no later run reads it again.
TEST_F(Leftovers, ARecordThatCannotBeReadWholeIsSetAside) {
  // This process's own record, which an earlier test of it may have made, stays.
  const fs::path runs = xdgStateHome() / "quillmark" / "runs";
  const std::set<std::string> before = fs::exists(runs) ? namesIn(runs) : std::set<std::string>{};
  inKilledRun([&] {
    std::string name;
    ASSERT_TRUE(createRecordedFile(folder.get(), ".qm-copy-", 0600, name).valid());
  });
  std::vector<fs::path> records;
  for (const auto& entry : fs::directory_iterator(runs)) {
    if (!before.contains(entry.path().filename().string())) records.push_back(entry.path());
  }
  ASSERT_EQ(1u, records.size());
  std::ofstream(records[0], std::ios::app) << "I F 1 2 /work x\n";

  const EndedRuns ended = takeAwayEndedRuns(numbered);

  EXPECT_TRUE(contents(dir.path()).empty());
  ASSERT_EQ(1u, ended.setAside.size());
  EXPECT_EQ(".kept", ended.setAside[0].extension());
  std::set<std::string> left = before;
  left.insert(ended.setAside[0].filename().string());
  EXPECT_EQ(left, namesIn(runs));
  EXPECT_TRUE(takeAwayEndedRuns(numbered).setAside.empty());
}

// A run that still runs, and this process, keep all they made.
TEST_F(Leftovers, NothingOfARunThatStillRunsGoes) {
  write("run.qnd", "recording");
  const fileio::FileDescriptor held = open("run.qnd");
  const LiveRun running([&] {
    std::error_code error;
    static auto passing = PassingFolder::makeIn(folder.get(), error);
    if (passing) passing->take({folder.get(), "run.qnd", held.get()});
  });
  std::error_code error;
  const auto own = PrivateFolder::createIn(folder.get(), dir.path(), ".qm-arriving-", error);
  ASSERT_TRUE(own);
  std::ofstream(own->path() / "x.csv") << "output";
  const auto left = contents(dir.path());
  ASSERT_EQ(4u, left.size()) << "the living run's passing folder and this process's own, each with a file";
  sweep();
  EXPECT_EQ(left, contents(dir.path()));
}

// A listed folder is entered only as the folder it was: a link in its
// place is never followed.
TEST_F(Leftovers, ALinkUnderAListedNameIsNeverFollowed) {
  TempDir elsewhere;
  std::ofstream(elsewhere / "run.qnd") << "elsewhere";
  write("run.qnd", "recording");
  inKilledRun([&] {
    std::error_code error;
    static auto own = PrivateFolder::createIn(folder.get(), dir.path(), ".qm-arriving-", error);
    ASSERT_TRUE(own);
  });
  std::string name;
  for (const auto& entry : namesIn(dir.path())) {
    if (entry != "run.qnd") name = entry;
  }
  ASSERT_FALSE(name.empty());
  fs::remove(dir / name);
  fs::create_directory_symlink(elsewhere.path(), dir / name);
  sweep();
  EXPECT_EQ("elsewhere", readWholeFile(elsewhere / "run.qnd").value_or("<missing>"));
  EXPECT_TRUE(fs::is_symlink(dir / name));
}

}  // namespace
}  // namespace qm::platform
