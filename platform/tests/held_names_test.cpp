// Names of a held file: renamed, moved or removed only as the file held.
#include "platform/held_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "fileio/file_descriptor.h"
#include "platform/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;
using testsupport::TempDir;

std::string bytes(const fs::path& path) { return readWholeFile(path).value_or("<missing>"); }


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
  const fs::path other = "/dev/shm";
  struct stat here {}, there {};
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second file system at " << other;
  }
  const fs::path backup = other / ("quillmark-held-" + dir.path().filename().string());
  fs::create_directory(backup);
  newRecordingArrives();
  EXPECT_EQ(namesAnotherFile(), moveHeld(held(), file.get(), backup / "run.qnd"));
  reset();
  ASSERT_FALSE(moveHeld(held(), file.get(), backup / "run.qnd"));
  EXPECT_EQ("converted", bytes(backup / "run.qnd"));
  EXPECT_FALSE(fs::exists(dir / "run.qnd"));
  fs::remove_all(backup);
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
