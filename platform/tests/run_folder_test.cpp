// A folder of one run's own in the user's temporary or runtime folder: the
// next one made there takes away, with what it holds, the one a killed run
// left; never a living run's, nor what bears such a name without being a
// run's, nor anything where another user may give the user's entries such a
// name; one that a sweep took before its maker locked it is a name taken.
#include "platform/held_files/run_folder.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "testsupport/other_runs.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;
using testsupport::TempDir;
using Names = std::set<std::string>;

constexpr uid_t kNobody = 65534;
constexpr char kPrefix[] = "quillmark-reading-";

// A run folder made in `parent`, with what a run puts there (a link to a
// descriptor, a folder with a file), in a process that is then killed; its name.
std::string leftByAKilledRun(const fs::path& parent) {
  const Names before = namesIn(parent);
  testsupport::inKilledRun([&] {
    std::error_code error;
    static const std::optional<PrivateFolder> folder = makeRunFolder(parent, kPrefix, error);
    if (!folder) return;
    fs::create_symlink("/proc/self/fd/0", folder->path() / "RUN0815.sdf");
    fs::create_directory(folder->path() / "sub");
    std::ofstream(folder->path() / "sub" / "file") << "the run's";
  });
  for (const std::string& name : namesIn(parent)) {
    if (!before.contains(name)) return name;
  }
  return {};
}

struct Parent {
  const char* label;
  mode_t mode;
  uid_t owner;  // 0: the running user
  bool killedRunsGo;
};

TEST(RunFolder, TheNextTakesAwayAKilledRunsOnlyWhereOnlyTheUserNamesItsEntries) {
  const Parent parents[] = {
      {"the user's alone", 0700, 0, true},
      {"sticky, as /tmp", 01777, 0, true},
      {"others may rename in it", 0777, 0, false},
      {"sticky, of another user", 01777, kNobody, false},
  };
  for (const Parent& parent : parents) {
    SCOPED_TRACE(parent.label);
    if (parent.owner != 0 && ::geteuid() != 0) continue;
    TempDir dir;
    const fs::path tmp = dir / "tmp";
    fs::create_directory(tmp);
    ASSERT_EQ(0, ::chmod(tmp.c_str(), parent.mode));
    if (parent.owner != 0) {
      ASSERT_EQ(0, ::chown(tmp.c_str(), parent.owner, parent.owner));
    }
    const testsupport::LiveRun living([&] {
      std::error_code error;
      static const std::optional<PrivateFolder> folder = makeRunFolder(tmp, kPrefix, error);
    });
    const std::string killed = leftByAKilledRun(tmp);
    ASSERT_NE("", killed) << "a killed run leaves its folder";
    Names expected = namesIn(tmp);
    ASSERT_EQ(2u, expected.size());

    std::error_code error;
    const std::optional<PrivateFolder> next = makeRunFolder(tmp, kPrefix, error);
    ASSERT_TRUE(next) << error.message();

    if (parent.killedRunsGo) expected.erase(killed);
    expected.insert(next->path().filename());
    EXPECT_EQ(expected, namesIn(tmp));
    struct stat status {};
    ASSERT_EQ(0, ::lstat(next->path().c_str(), &status));
    EXPECT_EQ(0700u, status.st_mode & 07777);
  }
}

// Under names a run folder could bear: each with a file of the user's in it.
TEST(RunFolder, WhatOnlyBearsSuchANameStaysWithWhatItHolds) {
  TempDir dir;
  const fs::path tmp = dir / "tmp";
  fs::create_directories(dir / "outside");
  fs::permissions(dir / "outside", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory(tmp);
  fs::permissions(tmp, fs::perms::owner_all, fs::perm_options::replace);
  const auto folder = [&](const std::string& name, mode_t mode) {
    fs::create_directory(tmp / name);
    std::ofstream(tmp / name / "kept") << "kept";
    EXPECT_EQ(0, ::chmod((tmp / name).c_str(), mode));
    return tmp / name;
  };
  folder(std::string(kPrefix) + "Open07", 0755);
  folder(std::string(kPrefix) + "Longer7", 0700);
  folder(std::string("quillmark-qt-runtime-") + "Others", 0700);
  std::ofstream(dir / "outside" / "kept") << "kept";
  fs::create_directory_symlink(dir / "outside", tmp / (std::string(kPrefix) + "Linked"));
  std::ofstream(tmp / (std::string(kPrefix) + "AFile0")) << "kept";
  if (::geteuid() == 0) {
    ASSERT_EQ(0, ::chown(folder(std::string(kPrefix) + "Nobody", 0700).c_str(), kNobody, kNobody));
  }
  Names expected = namesIn(tmp);

  std::error_code error;
  const std::optional<PrivateFolder> next = makeRunFolder(tmp, kPrefix, error);
  ASSERT_TRUE(next) << error.message();

  expected.insert(next->path().filename());
  EXPECT_EQ(expected, namesIn(tmp));
  for (const char* name : {"Open07", "Longer7", "Linked"}) {
    EXPECT_TRUE(fs::exists(tmp / (std::string(kPrefix) + name) / "kept")) << name;
  }
}

// A run held just after it made its folder, before it locked it, while
// another run of the user sweeps and takes that folder for an ended run's:
// the held run counts the name as taken and makes another.
TEST(RunFolder, OneASweepTookBeforeItWasLockedIsANameTaken) {
  TempDir dir;
  const fs::path tmp = dir / "tmp";
  fs::create_directory(tmp);
  fs::permissions(tmp, fs::perms::owner_all, fs::perm_options::replace);
  testsupport::HeldRun making([&] {
    // No home, state or runtime folder: the run keeps no record, and the
    // first folder it makes is its run folder.
    ::setenv("HOME", (dir / "no home").c_str(), 1);
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code error;
    const std::optional<PrivateFolder> folder = makeRunFolder(tmp, kPrefix, error);
    return folder ? std::string("made") : error.message();
  });
  ASSERT_TRUE(making.holdAt(SYS_mkdirat, true)) << "the run made no folder";
  ASSERT_EQ(1u, namesIn(tmp).size());

  std::error_code error;
  const std::optional<PrivateFolder> sweeping = makeRunFolder(tmp, kPrefix, error);
  ASSERT_TRUE(sweeping) << error.message();
  ASSERT_EQ(Names{sweeping->path().filename()}, namesIn(tmp)) << "the sweep took the held run's folder";

  EXPECT_EQ("made", making.result());
}

}  // namespace
}  // namespace qm::platform
