// The hidden names a killed run of this user left, taken away by a later
// run; nothing of a run that still runs, of another user, or of a user's own.
#include "platform/leftovers.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/claimed_file.h"
#include "platform/file_replace.h"
#include "platform/passing_names.h"
#include "testsupport/other_runs.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;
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

// The bytes under the hidden names, and the plain names with theirs.
std::multiset<std::string> hiddenBytes(const fs::path& folder) {
  std::multiset<std::string> found;
  for (const auto& [name, bytes] : contents(folder)) {
    if (name.starts_with('.')) found.insert(bytes);
  }
  return found;
}
std::map<std::string, std::string> plainContents(const fs::path& folder) {
  auto found = contents(folder);
  std::erase_if(found, [](const auto& entry) { return entry.first.starts_with('.'); });
  return found;
}

ino_t inodeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class Leftovers : public ::testing::Test {
 protected:
  void write(const fs::path& name, const std::string& bytes) const { std::ofstream(dir / name) << bytes; }
  // The folder a run of this process passes the recording `name` through,
  // holding it, private to this user.
  fs::path passing(const std::string& name, const std::string& bytes) const {
    const fs::path folder = dir / (passingFolderPrefix() + "Ab12cd");
    ::mkdir(folder.c_str(), 0700);
    write(folder.filename() / name, bytes);
    return folder;
  }
  // A removal of `name` that caught `caught` on its way: the name a
  // removal's file passes, for `name`'s file, given to `caught`.
  void catchOnTheWay(const std::string& name, const std::string& caught) const {
    const ino_t removed = inodeOf(dir / name);
    fs::remove(dir / name);
    fs::rename(dir / caught, dir / leavingName(removed, name, NAME_MAX));
  }

  TempDir dir;
  fileio::FileDescriptor folder{::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
};

TEST_F(Leftovers, AKilledRunsHiddenNamesGoAndACaughtFileGetsItsNameBack) {
  const std::string longName(NAME_MAX - 5, 'r');
  const struct {
    const char* label;
    std::function<void()> step;
    std::map<std::string, std::string> plain;
    std::multiset<std::string> hidden;
  } cases[] = {
      {"a file on its way out",
       [&] {
         write("run.qnd", "converted");
         fs::rename(dir / "run.qnd", dir / leavingName(inodeOf(dir / "run.qnd"), "run.qnd", NAME_MAX));
       },
       {},
       {}},
      {"a file caught on the way",
       [&] {
         write("run.qnd", "converted");
         write("incoming", "newer recording");
         catchOnTheWay("run.qnd", "incoming");
       },
       {{"run.qnd", "newer recording"}},
       {}},
      {"a file caught on the way whose name is taken again",
       [&] {
         write("run.qnd", "converted");
         write("incoming", "newer recording");
         catchOnTheWay("run.qnd", "incoming");
         write("run.qnd", "newest recording");
       },
       {{"run.qnd", "newest recording"}},
       {"newer recording"}},
      {"a file caught on the way from a name too long to tell",
       [&] {
         write(longName, "converted");
         write("incoming", "newer recording");
         catchOnTheWay(longName, "incoming");
       },
       {},
       {"newer recording"}},
      {"a copy before it had its name",
       [&] {
         std::string name;
         const fileio::FileDescriptor copy(fileio::createUniqueFile(folder.get(), copyPrefix(), name));
         fileio::writeAll(copy.get(), "part of a recording");
       },
       {},
       {}},
      {"a claim before it had its name",
       [&] {
         std::error_code error;
         const auto claim = ClaimedFile::claim(dir / "run.csv", error);
         fs::rename(dir / "run.csv", dir / ".qm-claim-killed");
         // The claim stays locked as long as the run.
         [[maybe_unused]] const int held = ::dup(claim->fd());
       },
       {},
       {}},
      {"another user's file on its way out",
       [&] {
         write("run.qnd", "converted");
         const std::string own = leavingName(inodeOf(dir / "run.qnd"), "run.qnd", NAME_MAX);
         const std::string other = ".qm-leaving-" + std::to_string(::geteuid() + 1) +
                                   own.substr(own.find('-', std::string(".qm-leaving-").size()));
         fs::rename(dir / "run.qnd", dir / other);
       },
       {},
       {"converted"}},
      {"a user's own file under a claim's name", [&] { write(".qm-claim-notes", "a user's own"); }, {}, {"a user's own"}},
      {"a recording in a passing folder", [&] { passing("RUN0815.QND", "recording"); },
       {{"RUN0815.QND", "recording"}},
       {}},
      {"recordings in a passing folder, the name of one taken",
       [&] {
         const fs::path folder = passing("RUN0815.QND", "recording");
         write(folder.filename() / "RUN0816.QND", "next recording");
         write("RUN0816.QND", "newer recording");
       },
       {{"RUN0815.QND", "recording"}, {"RUN0816.QND", "newer recording"}},
       {"<folder>", "next recording"}},
      {"outputs in the folder they arrive through",
       [&] {
         const fs::path arriving = dir / (arrivingFolderPrefix() + "Ef34gh");
         ::mkdir(arriving.c_str(), 0700);
         write(arriving.filename() / ".qm-arriving-1-0", "an output never delivered");
       },
       {},
       {}},
      {"another user's passing folder",
       [&] { EXPECT_EQ(0, ::chown(passing("RUN0815.QND", "recording").c_str(), kNobody, kNobody)); },
       {},
       {"<folder>", "recording"}},
      {"a passing folder others may write",
       [&] { fs::permissions(passing("RUN0815.QND", "recording"), fs::perms::all); },
       {},
       {"<folder>", "recording"}},
  };
  for (const auto& [label, step, plain, hidden] : cases) {
    SCOPED_TRACE(label);
    fs::remove_all(dir.path());
    fs::create_directory(dir.path());
    folder = fileio::FileDescriptor(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    {
      const LiveRun running(step);
      const auto left = contents(dir.path());
      removeLeftovers(folder.get());
      EXPECT_EQ(left, contents(dir.path())) << "a run that still runs keeps its names";
    }
    removeLeftovers(dir.path());
    EXPECT_EQ(plain, plainContents(dir.path()));
    EXPECT_EQ(hidden, hiddenBytes(dir.path()));
  }
}

TEST_F(Leftovers, NamesOfThisProcessStay) {
  write("run.qnd", "converted");
  fs::rename(dir / "run.qnd", dir / leavingName(inodeOf(dir / "run.qnd"), "run.qnd", NAME_MAX));
  std::string copyName;
  const fileio::FileDescriptor copy(fileio::createUniqueFile(folder.get(), copyPrefix(), copyName));
  passing("RUN0816.QND", "recording");
  const auto left = contents(dir.path());
  removeLeftovers(folder.get());
  EXPECT_EQ(left, contents(dir.path()));
}

TEST_F(Leftovers, AHiddenNameIsNeverFollowed) {
  TempDir elsewhere;
  std::ofstream(elsewhere / "run.qnd") << "elsewhere";
  std::ofstream(elsewhere / "RUN0815.QND") << "recording elsewhere";
  inKilledRun([&] {
    fs::create_symlink(elsewhere / "run.qnd", dir / leavingName(inodeOf(elsewhere / "run.qnd"), "run.qnd", NAME_MAX));
    std::string name;
    ::close(fileio::createUniqueFile(folder.get(), copyPrefix(), name));
    fs::remove(dir / name);
    fs::create_symlink(elsewhere / "run.qnd", dir / name);
    fs::create_directory_symlink(elsewhere.path(), dir / (passingFolderPrefix() + "Ab12cd"));
  });
  removeLeftovers(folder.get());
  EXPECT_EQ("elsewhere", readWholeFile(elsewhere / "run.qnd").value_or("<missing>"));
  EXPECT_EQ((std::set<std::string>{"run.qnd", "RUN0815.QND"}), namesIn(elsewhere.path()))
      << "nothing given back from behind a link";
}

}  // namespace
}  // namespace qm::platform
