// Names of a held file: renamed, moved or removed only as the file held.
#include "platform/held_names.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "fileio/file_descriptor.h"
#include "platform/file_replace.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;
using testsupport::TempDir;

std::string bytes(const fs::path& path) { return readWholeFile(path).value_or("<missing>"); }

constexpr uid_t kNobody = 65534;

// Another user of a folder, who acts on a name the moment it appears there,
// before the program that gave the name takes its next step: the test's
// thread and the intruder share one CPU, the intruder at a real-time
// priority, so the kernel hands it the CPU as soon as the name's event
// wakes it.
class Intruder {
 public:
  Intruder(const fs::path& folder, std::string name, std::function<void()> act)
      : name_(std::move(name)), act_(std::move(act)) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    pinned_ = ::sched_getaffinity(0, sizeof previous_, &previous_) == 0 &&
              ::sched_setaffinity(0, sizeof one, &one) == 0;
    const bool watched = events_.valid() && ::pipe2(stop_.data(), O_CLOEXEC) == 0 &&
                         ::inotify_add_watch(events_.get(), folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
    std::promise<bool> started;
    std::future<bool> realTime = started.get_future();
    thread_ = std::thread([this, &started] { watch(started); });
    ready_ = realTime.get() && pinned_ && watched;
  }
  ~Intruder() {
    ::close(stop_[1]);
    thread_.join();
    ::close(stop_[0]);
    if (pinned_) ::sched_setaffinity(0, sizeof previous_, &previous_);
  }
  // Whether it acts before the next step of the thread that made it.
  bool ready() const { return ready_; }
  bool acted() const { return acted_; }

 private:
  void watch(std::promise<bool>& started) {
    sched_param priority{};
    priority.sched_priority = 1;
    started.set_value(::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &priority) == 0);
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
      pollfd waits[2] = {{events_.get(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0 || waits[1].revents != 0) return;
      const ssize_t got = ::read(events_.get(), buffer.data(), buffer.size());
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if (event->len > 0 && name_ == event->name && !acted_) {
          act_();
          acted_ = true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  std::string name_;
  std::function<void()> act_;
  fileio::FileDescriptor events_{::inotify_init1(IN_CLOEXEC)};
  std::array<int, 2> stop_{-1, -1};
  cpu_set_t previous_{};
  bool pinned_ = false;
  bool ready_ = false;
  std::atomic<bool> acted_{false};
  std::thread thread_;
};

// A fresh folder on another file system than the test's folders, when the
// machine has one: a RAM disk.
class OtherFileSystemFolder {
 public:
  explicit OtherFileSystemFolder(const fs::path& here) {
    struct stat local {}, other {};
    if (::stat(here.c_str(), &local) == 0 && ::stat(kRamDisk, &other) == 0 && local.st_dev != other.st_dev) {
      path_ = fs::path(kRamDisk) / ("quillmark-held-" + here.filename().string());
      fs::create_directory(path_);
    }
  }
  ~OtherFileSystemFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // Empty when there is none.
  const fs::path& path() const { return path_; }

 private:
  static constexpr char kRamDisk[] = "/dev/shm";
  fs::path path_;
};

// Runs `step` in a child process as the user nobody, whose exit status
// tells how it ended: 0 done, 1 noSecondName(), 2 another error.
int asNobody(const std::function<std::error_code()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Still able to reach its own descriptors through /proc after the change of user.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
        ::prctl(PR_SET_DUMPABLE, 1) != 0) {
      ::_exit(3);
    }
    const auto error = step();
    ::_exit(!error ? 0 : error == noSecondName() ? 1 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
      {"move", [&] { return moveHeld(held(), file.get(), dir / "backup.qnd"); }},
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

TEST_F(HeldNames, RenameNeverReplacesAFile) {
  std::ofstream(dir / "taken") << "kept";
  EXPECT_EQ(std::errc::file_exists, renameHeld(held(), folder.get(), "taken"));
  EXPECT_EQ(std::errc::file_exists, moveHeld(held(), file.get(), dir / "taken"));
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
  EXPECT_EQ(namesAnotherFile(), moveHeld(held(), file.get(), backup.path() / "run.qnd"));
  reset();
  ASSERT_EQ(0, ::chmod((dir / "run.qnd").c_str(), 0640));
  const auto written = fs::last_write_time(dir / "run.qnd") - std::chrono::hours(5);
  fs::last_write_time(dir / "run.qnd", written);
  ASSERT_FALSE(moveHeld(held(), file.get(), backup.path() / "run.qnd"));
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
    error = moveHeld(held(), file.get(), backup.path() / "run.qnd");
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
    const Intruder intruder(dir.path(), "run.qnd.Error.qnd", intrude);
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
    const Intruder intruder(backup, "run.qnd", [&] {
      fs::rename(backup / "run.qnd", backup / "taken-away.qnd");
      fs::rename(backup / "incoming", backup / "run.qnd");
    });
    if (!intruder.ready()) GTEST_SKIP() << "no real-time priority for the intruder";
    EXPECT_EQ(namesAnotherFile(), moveHeld(held(), file.get(), backup / "run.qnd"));
    EXPECT_TRUE(intruder.acted());
    EXPECT_EQ("converted", bytes(dir / "run.qnd"));
    EXPECT_EQ((std::set<std::string>{"run.qnd", "taken-away.qnd"}), namesIn(backup));
    EXPECT_EQ("the other's file", bytes(backup / "run.qnd"));
    EXPECT_EQ(taken, bytes(backup / "taken-away.qnd"));
  }
}

// Where no second name can be made (here: a file of another user that this
// user may not write, which fs.protected_hardlinks keeps from a link), a
// rename stands in only from a folder nobody else may put a file in; a
// move copies instead.
TEST_F(HeldNames, WithoutASecondNameOnlyAFolderOfOneUserTakesARename) {
  if (!linksProtected()) GTEST_SKIP() << "needs root and fs.protected_hardlinks";
  const struct {
    const char* label;
    uid_t owner;
    mode_t mode;
    std::function<std::error_code()> step;
    int outcome;
    std::set<std::string> names;
  } cases[] = {
      {"rename in the user's own folder", kNobody, 0755,
       [&] { return renameHeld(held(), folder.get(), "run.qnd.Error.qnd"); }, 0, {"backup", "run.qnd.Error.qnd"}},
      {"rename where all may write", 0, 0777, [&] { return renameHeld(held(), folder.get(), "run.qnd.Error.qnd"); },
       1, {"backup", "run.qnd"}},
      {"rename where all may write, sticky", 0, 01777,
       [&] { return renameHeld(held(), folder.get(), "run.qnd.Error.qnd"); }, 1, {"backup", "run.qnd"}},
      {"move where all may write", 0, 0777, [&] { return moveHeld(held(), file.get(), dir / "backup" / "run.qnd"); },
       0, {"backup"}},
  };
  for (const auto& [label, owner, mode, step, outcome, names] : cases) {
    SCOPED_TRACE(label);
    reset();
    fs::create_directory(dir / "backup");
    ASSERT_EQ(0, ::chown((dir / "backup").c_str(), kNobody, kNobody));
    ASSERT_EQ(0, ::chown(dir.path().c_str(), owner, owner));
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), mode));
    EXPECT_EQ(outcome, asNobody(step));
    EXPECT_EQ(names, namesIn(dir.path()));
    for (const auto& name : names) {
      if (name != "backup") {
        EXPECT_EQ("converted", bytes(dir / name));
      }
    }
  }
  EXPECT_EQ("converted", bytes(dir / "backup" / "run.qnd")) << "the move's copy";
  EXPECT_EQ(std::set<std::string>{"run.qnd"}, namesIn(dir / "backup"));
  ASSERT_EQ(0, ::chown(dir.path().c_str(), 0, 0));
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
