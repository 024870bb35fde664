// Names of a held file: renamed, moved or removed only as the file held.
#include "platform/held_files/held_names.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "fileio/file_descriptor.h"
#include "platform/files/file_replace.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/folder_watch.h"
#include "testsupport/intruder.h"
#include "testsupport/other_file_system.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::Intruder;
using testsupport::namesIn;
using testsupport::OtherFileSystemFolder;
using testsupport::TempDir;

std::string bytes(const fs::path& path) { return readWholeFile(path).value_or("<missing>"); }

constexpr uid_t kNobody = 65534;
// The events of a name that appears in a folder, for an intruder.
constexpr std::uint32_t kArrives = IN_CREATE | IN_MOVED_TO;

// Runs `step` in a child process as the user nobody, whose exit status
// tells how it ended: 0 done, 1 refused by the system (EPERM), 2 another error.
int asNobody(const std::function<std::error_code()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Still able to reach its own descriptors through /proc after the change of user.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
        ::prctl(PR_SET_DUMPABLE, 1) != 0) {
      ::_exit(3);
    }
    const auto error = step();
    ::_exit(!error ? 0 : error == std::errc::operation_not_permitted ? 1 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether `name` is a probe's of what a folder's file system keeps.
bool isProbe(const std::string& name) { return name.starts_with(".qm-probe-") || name.starts_with("quillmark-probe"); }

// Whether this user may not link a file of another that it may not write.
bool linksProtected() {
  std::ifstream setting("/proc/sys/fs/protected_hardlinks");
  int value = 0;
  return ::geteuid() == 0 && (setting >> value) && value == 1;
}


// A converted file "run.qnd", held open.
class HeldNames : public ::testing::Test {
 protected:
  HeldNames() { reset(); }
  void reset() {
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
    std::ofstream(dir / "run.qnd") << "converted";
    file = fileio::FileDescriptor(::open((dir / "run.qnd").c_str(), O_RDONLY | O_CLOEXEC));
  }
  HeldName held() const { return {folder.get(), "run.qnd", file.get()}; }
  // moveHeld to the path `to`.
  std::error_code moveTo(const fs::path& to) const {
    const fileio::FileDescriptor toFolder(::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return moveHeld(held(), file.get(), toFolder.get(), to.filename());
  }
  // A recording that arrives under the held file's name, as a copy tool
  // puts it there: written elsewhere and renamed into place.
  void newRecordingArrives() {
    std::ofstream(dir / "incoming") << "newer recording";
    fs::rename(dir / "incoming", dir / "run.qnd");
  }

  TempDir dir;
  fileio::FileDescriptor folder{::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  fileio::FileDescriptor file{-1};
};

TEST_F(HeldNames, StepsTakeTheHeldFileAndNeverOneThatArrivedUnderItsName) {
  const std::pair<const char*, std::function<std::error_code()>> steps[] = {
      {"rename", [&] { return renameHeld(held(), folder.get(), "run.qnd.Error.qnd"); }},
      {"remove", [&] { return removeHeld(held()); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    reset();
    ASSERT_FALSE(step());
    EXPECT_FALSE(fs::exists(dir / "run.qnd"));
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "a passing name stays";
    }

    reset();
    newRecordingArrives();
    EXPECT_EQ(namesAnotherFile(), step());
    EXPECT_EQ(std::set<std::string>{"run.qnd"}, namesIn(dir.path()));
    EXPECT_EQ("newer recording", bytes(dir / "run.qnd"));

    fs::remove(dir / "run.qnd");
    EXPECT_EQ(std::errc::no_such_file_or_directory, step()) << "nothing under the name";
  }
}

// A move takes the held file where it goes whatever its name names by then:
// the converted recording reaches the backup, a newer one stays.
TEST_F(HeldNames, MovePlacesTheHeldFileAndLeavesOneThatArrivedUnderItsName) {
  const struct {
    const char* label;
    std::function<void()> before;
    std::set<std::string> left;
  } cases[] = {
      {"held file under its name", [] {}, {"backup"}},
      {"a newer recording under its name", [&] { newRecordingArrives(); }, {"backup", "run.qnd"}},
      {"nothing under its name", [&] { fs::remove(dir / "run.qnd"); }, {"backup"}},
  };
  for (const auto& [label, before, left] : cases) {
    SCOPED_TRACE(label);
    reset();
    fs::create_directory(dir / "backup");
    before();
    ASSERT_FALSE(moveTo(dir / "backup" / "run.qnd"));
    EXPECT_EQ("converted", bytes(dir / "backup" / "run.qnd"));
    EXPECT_EQ(left, namesIn(dir.path())) << "no passing name stays";
    if (left.contains("run.qnd")) {
      EXPECT_EQ("newer recording", bytes(dir / "run.qnd"));
    }
  }
}

// A local disk offers every held step: what its folders offer is never
// probed with a file of the program's there.
TEST_F(HeldNames, AMoveOnALocalDiskMakesNoProbe) {
  fs::create_directory(dir / "backup");
  testsupport::FolderWatch watch(dir.path());
  ASSERT_FALSE(moveTo(dir / "backup" / "run.qnd"));
  for (const std::string& name : watch.arrivals().created) EXPECT_FALSE(isProbe(name)) << name;
  EXPECT_EQ("converted", bytes(dir / "backup" / "run.qnd"));
}

TEST_F(HeldNames, RenameNeverReplacesAFile) {
  std::ofstream(dir / "taken") << "kept";
  EXPECT_EQ(std::errc::file_exists, renameHeld(held(), folder.get(), "taken"));
  EXPECT_EQ(std::errc::file_exists, moveTo(dir / "taken"));
  EXPECT_EQ("kept", bytes(dir / "taken"));
  EXPECT_EQ("converted", bytes(dir / "run.qnd"));
}

TEST_F(HeldNames, LinkGivesTheHeldFileANameWhateverItsOwnNameNamesNow) {
  fs::rename(dir / "run.qnd", dir / "elsewhere");
  newRecordingArrives();
  ASSERT_FALSE(linkHeld(file.get(), folder.get(), "run.csv"));
  EXPECT_EQ("converted", bytes(dir / "run.csv"));
  EXPECT_EQ("newer recording", bytes(dir / "run.qnd"));
  EXPECT_EQ(std::errc::file_exists, linkHeld(file.get(), folder.get(), "run.qnd"));
}

TEST_F(HeldNames, MoveAcrossFileSystemsCopiesTheHeldFile) {
  const OtherFileSystemFolder backup(dir.path());
  if (backup.path().empty()) GTEST_SKIP() << "no second file system";
  newRecordingArrives();
  ASSERT_FALSE(moveTo(backup.path() / "run.qnd"));
  EXPECT_EQ("converted", bytes(backup.path() / "run.qnd")) << "copied from the hold";
  EXPECT_EQ("newer recording", bytes(dir / "run.qnd"));
  fs::remove(backup.path() / "run.qnd");
  reset();
  ASSERT_EQ(0, ::chmod((dir / "run.qnd").c_str(), 0640));
  const auto written = fs::last_write_time(dir / "run.qnd") - std::chrono::hours(5);
  fs::last_write_time(dir / "run.qnd", written);
  ASSERT_FALSE(moveTo(backup.path() / "run.qnd"));
  EXPECT_EQ("converted", bytes(backup.path() / "run.qnd"));
  EXPECT_EQ(fs::perms(0640), fs::status(backup.path() / "run.qnd").permissions());
  EXPECT_EQ(written, fs::last_write_time(backup.path() / "run.qnd"));
  EXPECT_EQ(std::set<std::string>{"run.qnd"}, namesIn(backup.path()));
  EXPECT_FALSE(fs::exists(dir / "run.qnd"));
}

TEST_F(HeldNames, ABackupCopyThatCannotBeWrittenWholeGoesAndTheSourceStays) {
  const OtherFileSystemFolder backup(dir.path());
  if (backup.path().empty()) GTEST_SKIP() << "no second file system";
  std::error_code error;
  {
    const testsupport::FileSizeLimit full(4);
    error = moveTo(backup.path() / "run.qnd");
  }
  EXPECT_EQ(std::errc::file_too_large, error);
  EXPECT_EQ("converted", bytes(dir / "run.qnd"));
  EXPECT_TRUE(namesIn(backup.path()).empty());
}

// Another user of the folder renames the name away as soon as the held
// file has it, and puts a file of their own in its place.
TEST_F(HeldNames, ANameTakenFromTheHeldFileIsNeverGivenBackNorIsAFileMoved) {
  const struct {
    const char* label;
    std::function<void()> intrude;
    std::set<std::string> names;
    std::string renamed;
  } cases[] = {
      {"a file put under the new name",
       [&] {
         fs::rename(dir / "run.qnd.Error.qnd", dir / "taken-away.qnd");
         fs::rename(dir / "incoming", dir / "run.qnd.Error.qnd");
       },
       {"run.qnd.Error.qnd", "taken-away.qnd"},
       "taken-away.qnd"},
      {"a recording arriving under the old name", [&] { fs::rename(dir / "incoming", dir / "run.qnd"); },
       {"run.qnd", "run.qnd.Error.qnd"},
       "run.qnd.Error.qnd"},
  };
  for (const auto& [label, intrude, names, renamed] : cases) {
    SCOPED_TRACE(label);
    reset();
    std::ofstream(dir / "incoming") << "the other's file";
    const Intruder intruder(dir.path(), kArrives, "run.qnd.Error.qnd", intrude);
    if (!intruder.ready()) GTEST_SKIP() << "no real-time priority for the intruder";
    EXPECT_FALSE(renameHeld(held(), folder.get(), "run.qnd.Error.qnd"));
    EXPECT_TRUE(intruder.acted());
    EXPECT_EQ(names, namesIn(dir.path()));
    EXPECT_EQ("converted", bytes(dir / renamed)) << "the held file has the name it was given";
    for (const auto& name : names) {
      if (name != renamed) {
        EXPECT_EQ("the other's file", bytes(dir / name)) << "where the other put it";
      }
    }
  }
}

// The backup folder is one others may write: another user renames the
// backup away the moment it has its name and puts a file of their own there.
TEST_F(HeldNames, ABackupNameTakenAsItAppearsLeavesTheSourceAsItWas) {
  const OtherFileSystemFolder other(dir.path());
  const struct {
    const char* label;
    fs::path backup;
    // What the name the other chose holds: within one file system it is a
    // name of the source itself; a copy has lost its bytes.
    std::string taken;
  } cases[] = {
      {"one file system", dir / "backup", "converted"},
      {"another file system", other.path(), ""},
  };
  for (const auto& [label, backup, taken] : cases) {
    SCOPED_TRACE(label);
    if (backup.empty()) continue;
    reset();
    fs::create_directory(backup);
    std::ofstream(backup / "incoming") << "the other's file";
    const Intruder intruder(backup, kArrives, "run.qnd", [&] {
      fs::rename(backup / "run.qnd", backup / "taken-away.qnd");
      fs::rename(backup / "incoming", backup / "run.qnd");
    });
    if (!intruder.ready()) GTEST_SKIP() << "no real-time priority for the intruder";
    EXPECT_EQ(nameTaken(), moveTo(backup / "run.qnd"));
    EXPECT_TRUE(intruder.acted());
    EXPECT_EQ("converted", bytes(dir / "run.qnd"));
    EXPECT_EQ((std::set<std::string>{"run.qnd", "taken-away.qnd"}), namesIn(backup));
    EXPECT_EQ("the other's file", bytes(backup / "run.qnd"));
    EXPECT_EQ(taken, bytes(backup / "taken-away.qnd"));
  }
}

// Where no second name can be made (here: a file of another user that this
// user may not write, which fs.protected_hardlinks keeps from a link), every
// step the folder's permissions allow is still taken: refused only where the
// system refuses the user the step itself, the file then as it was. The
// local disk is not probed for what it keeps on the way.
TEST_F(HeldNames, WithoutASecondNameEveryStepTheFolderAllowsIsTaken) {
  if (!linksProtected()) GTEST_SKIP() << "needs root and fs.protected_hardlinks";
  constexpr uid_t kRecorder = 4242;  // owns the folder that is not the user's nor root's
  const struct {
    const char* label;
    uid_t owner;
    gid_t group;
    mode_t mode;
  } folders[] = {
      {"the user's own folder", kNobody, kNobody, 0755},
      {"a folder all may write", 0, 0, 0777},
      {"a group folder of the user's group", kRecorder, kNobody, 02775},
      {"a sticky folder all may write", 0, 0, 01777},
  };
  const struct {
    const char* label;
    std::function<std::error_code()> step;
    std::set<std::string> done;
  } steps[] = {
      {"rename", [&] { return renameHeld(held(), folder.get(), "run.qnd.Error.qnd"); }, {"backup", "run.qnd.Error.qnd"}},
      {"remove", [&] { return removeHeld(held()); }, {"backup"}},
      {"move", [&] { return moveTo(dir / "backup" / "run.qnd"); }, {"backup"}},
  };
  for (const auto& f : folders) {
    for (const auto& [label, step, done] : steps) {
      SCOPED_TRACE(std::string(label) + " in " + f.label);
      reset();
      fs::create_directory(dir / "backup");
      ASSERT_EQ(0, ::chown((dir / "backup").c_str(), kNobody, kNobody));
      ASSERT_EQ(0, ::chown(dir.path().c_str(), f.owner, f.group));
      ASSERT_EQ(0, ::chmod(dir.path().c_str(), f.mode));
      const bool refused = (f.mode & S_ISVTX) != 0;
      testsupport::FolderWatch watch(dir.path());
      EXPECT_EQ(refused ? 1 : 0, asNobody(step));
      for (const std::string& name : watch.arrivals().created) EXPECT_FALSE(isProbe(name)) << name;
      const std::set<std::string> expected = refused ? std::set<std::string>{"backup", "run.qnd"} : done;
      EXPECT_EQ(expected, namesIn(dir.path())) << "the step as the system let it be taken, no passing name left";
      for (const auto& name : expected) {
        if (name != "backup") {
          EXPECT_EQ("converted", bytes(dir / name));
        }
      }
      const bool moved = std::string(label) == "move" && !refused;
      EXPECT_EQ(moved ? std::set<std::string>{"run.qnd"} : std::set<std::string>{}, namesIn(dir / "backup"));
      if (moved) {
        EXPECT_EQ("converted", bytes(dir / "backup" / "run.qnd")) << "the move's copy";
      }
      ASSERT_EQ(0, ::chown(dir.path().c_str(), 0, 0));
      ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0700));
    }
  }
}

// In a sticky folder the system lets only the file's owner, the folder's
// and root take a name of the file. A file of another user that this user
// may write can still be given a second name there, which this user could
// then never take away again: the step is refused before it, the file keeps
// its one name.
TEST_F(HeldNames, InAStickyFolderAnotherUsersFileKeepsItsOneName) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to others";
  const struct {
    const char* label;
    std::function<std::error_code()> step;
  } steps[] = {
      {"rename", [&] { return renameHeld(held(), folder.get(), "run.qnd.Error.qnd"); }},
      {"remove", [&] { return removeHeld(held()); }},
      {"move", [&] { return moveTo(dir / "backup" / "run.qnd"); }},
  };
  for (const auto& [label, step] : steps) {
    SCOPED_TRACE(label);
    reset();
    fs::create_directory(dir / "backup");
    ASSERT_EQ(0, ::chown((dir / "backup").c_str(), kNobody, kNobody));
    // Root's file, written by the user's group; root's sticky folder.
    ASSERT_EQ(0, ::chown((dir / "run.qnd").c_str(), 0, kNobody));
    ASSERT_EQ(0, ::chmod((dir / "run.qnd").c_str(), 0664));
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 01777));
    EXPECT_EQ(1, asNobody(step));
    EXPECT_EQ((std::set<std::string>{"backup", "run.qnd"}), namesIn(dir.path()));
    EXPECT_EQ(std::set<std::string>{}, namesIn(dir / "backup"));
    EXPECT_EQ("converted", bytes(dir / "run.qnd"));
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0700));
  }
}

// The backup name is taken after the move's first look at it, while the
// source is on its way out: the source gets its name back.
TEST_F(HeldNames, ABackupNameTakenWhileTheSourceLeavesLeavesTheSourceAsItWas) {
  fs::create_directory(dir / "backup");
  std::ofstream(dir / "backup" / "incoming") << "the other's file";
  // The source leaves through a folder of passing of this process.
  const auto passing = [](const std::string& name) { return name.starts_with(".qm-passing-"); };
  const Intruder intruder(dir.path(), kArrives, passing, [&] {
    fs::rename(dir / "backup" / "run.qnd", dir / "backup" / "taken-away.qnd");
    fs::rename(dir / "backup" / "incoming", dir / "backup" / "run.qnd");
  });
  if (!intruder.ready()) GTEST_SKIP() << "no real-time priority for the intruder";
  EXPECT_EQ(nameTaken(), moveTo(dir / "backup" / "run.qnd"));
  EXPECT_TRUE(intruder.acted());
  EXPECT_EQ((std::set<std::string>{"backup", "run.qnd"}), namesIn(dir.path()));
  EXPECT_EQ("converted", bytes(dir / "run.qnd"));
  EXPECT_EQ("the other's file", bytes(dir / "backup" / "run.qnd"));
}

TEST(HeldNameRule, OnlyAFolderWhereNobodyElseCanNameTheFileTakesARename) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to others";
  const uid_t self = ::geteuid();
  const struct {
    const char* label;
    uid_t folderOwner;
    mode_t folderMode;
    uid_t fileOwner;
    bool expected;
  } cases[] = {
      {"own folder", self, 0755, self, true},
      {"own folder, another's file", self, 0700, kNobody, true},
      {"own folder the group may write", self, 0775, self, false},
      {"own folder all may write", self, 0777, self, false},
      {"sticky own folder, own file", self, 01777, self, true},
      {"sticky own folder, another's file", self, 01777, kNobody, false},
      {"another's folder", kNobody, 0755, self, false},
      {"another's sticky folder", kNobody, 01777, self, false},
  };
  for (const auto& [label, folderOwner, folderMode, fileOwner, expected] : cases) {
    SCOPED_TRACE(label);
    TempDir dir;
    std::ofstream(dir / "run.qnd") << "converted";
    ASSERT_EQ(0, ::chown((dir / "run.qnd").c_str(), fileOwner, fileOwner));
    ASSERT_EQ(0, ::chown(dir.path().c_str(), folderOwner, folderOwner));
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), folderMode));
    const fileio::FileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const fileio::FileDescriptor file(::open((dir / "run.qnd").c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(expected, onlyThisUserNames(folder.get(), file.get()));
  }
}

// The name of a link is the link's: it goes as the link, as it was named.
TEST_F(HeldNames, ALinkIsHeldAsTheLinkItIs) {
  fs::create_symlink(dir / "run.qnd", dir / "link.qnd");
  const fileio::FileDescriptor link(::openat(folder.get(), "link.qnd", O_PATH | O_NOFOLLOW | O_CLOEXEC));
  ASSERT_FALSE(renameHeld({folder.get(), "link.qnd", link.get()}, folder.get(), "moved.qnd"));
  EXPECT_TRUE(fs::is_symlink(dir / "moved.qnd"));
  EXPECT_EQ("converted", bytes(dir / "run.qnd"));
}

}  // namespace
}  // namespace qm::platform
