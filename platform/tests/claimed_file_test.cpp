// Names held by the run that created their file, and the files of a holder
// that was killed.
#include "platform/held_files/claimed_file.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "fileio/file_descriptor.h"
#include "testsupport/folder_watch.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::FolderWatch;
using testsupport::namesIn;
using testsupport::TempDir;


TEST(ClaimedFile, NameIsHeldUntilItsHolderGoes) {
  TempDir dir;
  const fs::path path = dir / "run.tmp";
  std::error_code error;
  {
    const auto holder = ClaimedFile::claim(path, error);
    ASSERT_TRUE(holder) << error.message();
    EXPECT_EQ(0u, fs::file_size(path));
    EXPECT_EQ(std::set<std::string>{"run.tmp"}, namesIn(dir.path())) << "no hidden name stays";

    EXPECT_FALSE(ClaimedFile::claim(path, error));
    EXPECT_EQ(std::errc::file_exists, error);
    EXPECT_FALSE(removeAbandoned(path)) << "a live holder keeps its file";
  }
  // Gone without removing it, as a killed run goes.
  EXPECT_TRUE(removeAbandoned(path));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(removeAbandoned(path));
}

// Only a claimed file counts: never a link, a folder, or a plain file that
// no claim made (a user's own notes under a temporary output's name).
TEST(ClaimedFile, OnlyAClaimedFileCountsAsAbandoned) {
  TempDir dir;
  std::ofstream(dir / "target") << "kept";
  fs::create_symlink(dir / "target", dir / "link.tmp");
  fs::create_directory(dir / "folder.tmp");
  std::ofstream(dir / "notes.tmp") << "a user's own";
  for (const char* name : {"link.tmp", "folder.tmp", "notes.tmp"}) {
    EXPECT_FALSE(removeAbandoned(dir / name)) << name;
    EXPECT_FALSE(isClaimed(dir / name)) << name;
  }
  EXPECT_EQ((std::set<std::string>{"target", "link.tmp", "folder.tmp", "notes.tmp"}), namesIn(dir.path()));
}

TEST(ClaimedFile, RemoveTakesTheFileOnlyWhileItBearsTheName) {
  TempDir dir;
  std::error_code error;
  auto named = ClaimedFile::claim(dir / "a.tmp", error);
  auto discarded = ClaimedFile::claim(dir / "b.tmp", error);
  ASSERT_TRUE(named && discarded);
  fs::rename(dir / "a.tmp", dir / "a.csv");
  std::ofstream(dir / "a.tmp") << "another file";
  named->remove();
  discarded->remove();
  EXPECT_EQ((std::set<std::string>{"a.csv", "a.tmp"}), namesIn(dir.path()));
}

TEST(ClaimedFile, FollowsAFileStoredOverItsName) {
  TempDir dir;
  std::error_code error;
  auto held = ClaimedFile::claim(dir / "run.xlsx", error);
  ASSERT_TRUE(held) << error.message();
  // Stored as the office stores: a new file renamed over the name.
  std::ofstream(dir / "stored") << "workbook";
  fs::rename(dir / "stored", dir / "run.xlsx");
  ASSERT_TRUE(held->follow());
  EXPECT_TRUE(held->follow()) << "the file held already";
  EXPECT_FALSE(removeAbandoned(dir / "run.xlsx")) << "the new file is held";

  fs::remove(dir / "run.xlsx");
  EXPECT_FALSE(held->follow()) << "nothing under the name";
  fs::create_directory(dir / "run.xlsx");
  EXPECT_FALSE(held->follow()) << "no plain file under the name";
  fs::remove(dir / "run.xlsx");

  std::ofstream(dir / "stored") << "workbook";
  fs::rename(dir / "stored", dir / "run.xlsx");
  ASSERT_TRUE(held->follow());
  held->remove();
  EXPECT_EQ(std::set<std::string>{}, namesIn(dir.path()));
}

fileio::FileDescriptor openFolder(const fs::path& path) {
  return fileio::FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A folder of the test's own that nobody else may write, open.
fileio::FileDescriptor ownFolder(const fs::path& path, fs::perms permissions = fs::perms::owner_all) {
  fs::create_directory(path);
  fs::permissions(path, permissions);
  return openFolder(path);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The final name goes to the file the holder wrote, whatever another
// program did with its written name meanwhile in a folder others may write;
// a name it gave the file stays a further name of the delivered file. The
// final name arrives by a rename, as a watcher of the folder waits for:
// through a folder of the run's own, or from the written name while that
// names the file; only a file another program renamed away gets it as a
// further name.
TEST(ClaimedFile, FinalNameGoesToTheHeldFileWhateverStandsAtItsWrittenName) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> swap;
    bool renamedAway;
  } swaps[] = {
      {"nothing", [](const fs::path&) {}, false},
      {"renamed away", [](const fs::path& dir) { fs::rename(dir / "x.tmp", dir / "stolen.tmp"); }, true},
      {"renamed away, another file put in its place",
       [](const fs::path& dir) {
         fs::rename(dir / "x.tmp", dir / "stolen.tmp");
         std::ofstream(dir / "x.tmp") << "foreign";
       },
       true},
  };
  for (const bool othersWrite : {false, true}) {
    for (const bool throughOwnFolder : {false, true}) {
      for (const auto& [what, swap, renamedAway] : swaps) {
        SCOPED_TRACE(std::string(what) + (throughOwnFolder ? ", through a folder of its own" : ", from its name") +
                     (othersWrite ? ", in a folder others may write" : ""));
        TempDir dir;
        if (othersWrite) fs::permissions(dir.path(), fs::perms::all);
        const fileio::FileDescriptor via = ownFolder(dir / "via");
        const fileio::FileDescriptor target = openFolder(dir.path());
        std::error_code error;
        auto held = ClaimedFile::claim(dir / "x.tmp", error);
        ASSERT_TRUE(held) << error.message();
        ASSERT_EQ(6, ::write(held->fd(), "output", 6));
        swap(dir.path());
        FolderWatch watch(dir.path());
        ASSERT_FALSE(held->renameTo(target.get(), "x.csv", throughOwnFolder ? via.get() : -1));
        EXPECT_EQ("output", readFile(dir / "x.csv"));
        EXPECT_FALSE(isClaimed(dir / "x.csv")) << "a delivered file bears no mark";
        if (fs::exists(dir / "x.tmp")) {
          EXPECT_EQ("foreign", readFile(dir / "x.tmp")) << "left where it was put";
        }
        if (fs::exists(dir / "stolen.tmp")) {
          EXPECT_TRUE(fs::equivalent(dir / "stolen.tmp", dir / "x.csv")) << "a further name of the delivered file";
        }
        EXPECT_TRUE(fs::is_empty(dir / "via"));
        const bool byRename = throughOwnFolder || !renamedAway;
        EXPECT_EQ(byRename, watch.arrivals().movedTo.contains("x.csv"));
        EXPECT_EQ(!byRename, watch.arrivals().created.contains("x.csv"));
      }
    }
  }
}

// A file claimed in a folder of the run's own (a workbook in the run's
// folder) leaves it by a rename of the name it was claimed under.
TEST(ClaimedFile, FileClaimedInTheFolderItPassesThroughLeavesItByARename) {
  TempDir dir;
  const fileio::FileDescriptor run = ownFolder(dir / "run");
  const fileio::FileDescriptor target = openFolder(dir.path());
  std::error_code error;
  auto held = ClaimedFile::claimIn(run.get(), dir / "run" / "x.xlsx", error);
  ASSERT_TRUE(held) << error.message();
  ASSERT_EQ(8, ::write(held->fd(), "workbook", 8));
  std::ofstream(dir / "x.xlsx") << "taken";

  EXPECT_EQ(std::errc::file_exists, held->renameTo(target.get(), "x.xlsx", run.get()));
  EXPECT_TRUE(isClaimed(dir / "run" / "x.xlsx")) << "held as it was, to be named further on";

  FolderWatch watch(dir.path());
  ASSERT_FALSE(held->renameTo(target.get(), "x1.xlsx", run.get()));
  EXPECT_EQ("workbook", readFile(dir / "x1.xlsx"));
  EXPECT_EQ("taken", readFile(dir / "x.xlsx"));
  EXPECT_TRUE(fs::is_empty(dir / "run"));
  EXPECT_EQ(std::set<std::string>{"x1.xlsx"}, watch.arrivals().movedTo);
  EXPECT_EQ(std::set<std::string>{}, watch.arrivals().created);
}

// A taken final name leaves the file held and marked: under its written
// name, or, passing through a folder of the run's own, there alone (its
// written name gone while the mark was on), to be named further on from
// there. A run killed at any of these moments leaves only marked names in
// the target folder, and the rest in a folder of its own.
TEST(ClaimedFile, TakenFinalNameLeavesTheFileMarkedWhereItWaits) {
  for (const bool throughOwnFolder : {false, true}) {
    SCOPED_TRACE(throughOwnFolder ? "through a folder of its own" : "a further name");
    TempDir dir;
    const fileio::FileDescriptor via = ownFolder(dir / "via");
    const fileio::FileDescriptor target = openFolder(dir.path());
    std::error_code error;
    auto held = ClaimedFile::claim(dir / "x.tmp", error);
    ASSERT_TRUE(held) << error.message();
    std::ofstream(dir / "x.csv") << "taken";

    EXPECT_EQ(std::errc::file_exists, held->renameTo(target.get(), "x.csv", throughOwnFolder ? via.get() : -1));
    EXPECT_EQ("taken", readFile(dir / "x.csv"));
    EXPECT_EQ(!throughOwnFolder, isClaimed(dir / "x.tmp"));
    const std::set<std::string> waiting = namesIn(dir / "via");
    ASSERT_EQ(throughOwnFolder ? 1u : 0u, waiting.size());
    if (throughOwnFolder) {
      EXPECT_TRUE(isClaimed(dir / "via" / *waiting.begin()));
    }

    ASSERT_FALSE(held->renameTo(target.get(), "x1.csv", throughOwnFolder ? via.get() : -1));
    EXPECT_EQ((std::set<std::string>{"via", "x.csv", "x1.csv"}), namesIn(dir.path()));
    EXPECT_TRUE(fs::is_empty(dir / "via"));
    EXPECT_FALSE(isClaimed(dir / "x1.csv"));
  }
}

// Where no further name of a file can be made, its written name goes over
// only from a folder nobody else may write: elsewhere another file could
// take the name between the look and the rename, and no name is moved back.
TEST(ClaimedFile, WrittenNameStandsInForAFurtherNameOnlyWhereNobodyElseWrites) {
  constexpr uid_t kOtherUser = 65534;  // nobody
  const struct {
    const char* label;
    fs::perms permissions;
    bool otherUsers;
    bool anotherFile;
    std::error_code expected;
  } cases[] = {
      {"this user's alone", fs::perms::owner_all, false, false, {}},
      {"others may write", fs::perms::all, false, false, noSecondName()},
      {"another user's", fs::perms::owner_all, true, false, noSecondName()},
      {"another file took the name", fs::perms::owner_all, false, true, namesAnotherFile()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const fileio::FileDescriptor folder = ownFolder(dir / "written", c.permissions);
    if (c.otherUsers) {
      ASSERT_EQ(0, ::chown((dir / "written").c_str(), kOtherUser, kOtherUser)) << "the tests run as root";
    }
    std::ofstream(dir / "written" / "x.tmp") << "output";
    const fileio::FileDescriptor file(::open((dir / "written" / "x.tmp").c_str(), O_RDONLY | O_CLOEXEC));
    if (c.anotherFile) {
      fs::rename(dir / "written" / "x.tmp", dir / "written" / "away.tmp");
      std::ofstream(dir / "written" / "x.tmp") << "foreign";
    }

    const std::error_code error = renameUnshared({folder.get(), "x.tmp", file.get()}, folder.get(), "x.csv");
    EXPECT_EQ(c.expected, error) << error.message();
    EXPECT_EQ(!c.expected, fs::exists(dir / "written" / "x.csv"));
    if (c.expected) {
      EXPECT_TRUE(fs::exists(dir / "written" / "x.tmp")) << "left where it was";
    }
  }
  EXPECT_EQ("another file took the written name", namesAnotherFile().message());
  EXPECT_EQ("no second name can be made for the file here, and others may put a file under its name",
            noSecondName().message());
}

TEST(ClaimedFile, HeldFileNoFolderNamesGetsNoFinalName) {
  TempDir dir;
  std::error_code error;
  auto held = ClaimedFile::claim(dir / "x.tmp", error);
  ASSERT_TRUE(held) << error.message();
  fs::remove(dir / "x.tmp");
  std::ofstream(dir / "x.tmp") << "foreign";
  EXPECT_EQ(std::errc::no_such_file_or_directory, held->renameTo(openFolder(dir.path()).get(), "x.csv"));
  EXPECT_EQ((std::set<std::string>{"x.tmp"}), namesIn(dir.path()));
}

// A delivered output parked under a written name again, or a file that an
// earlier version delivered with its mark on, is a user's file: it stays.
TEST(ClaimedFile, DeliveredFileIsNeverTakenForAKilledRunsLeftover) {
  TempDir dir;
  std::error_code error;
  auto held = ClaimedFile::claim(dir / "x.tmp", error);
  ASSERT_TRUE(held) << error.message();
  ASSERT_FALSE(held->renameTo(openFolder(dir.path()).get(), "x.csv"));
  held.reset();
  fs::rename(dir / "x.csv", dir / "x.tmp");
  EXPECT_FALSE(removeAbandoned(dir / "x.tmp"));

  std::ofstream(dir / "old.tmp") << "delivered by an earlier version";
  if (::setxattr((dir / "old.tmp").c_str(), "user.quillmark.claimed", "", 0, 0) != 0) {
    GTEST_SKIP() << "no extended attributes here";
  }
  EXPECT_FALSE(removeAbandoned(dir / "old.tmp"));
  EXPECT_EQ((std::set<std::string>{"x.tmp", "old.tmp"}), namesIn(dir.path()));
}

TEST(ClaimedFile, FolderThatTakesNoFileGivesItsReason) {
  TempDir dir;
  std::ofstream(dir / "file") << "not a folder";
  std::error_code error;
  EXPECT_FALSE(ClaimedFile::claim(dir / "file" / "run.tmp", error));
  EXPECT_EQ(std::errc::not_a_directory, error);
  EXPECT_FALSE(ClaimedFile::claim(dir / "missing" / "run.tmp", error));
  EXPECT_EQ(std::errc::no_such_file_or_directory, error);
}

}  // namespace
}  // namespace qm::platform
