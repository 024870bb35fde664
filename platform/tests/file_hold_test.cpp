// A file held by one program at a time; a second one waits, then finds it
// still there or gone.
#include "platform/file_hold.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using State = FileHold::State;

TEST(FileHold, SecondHoldWaitsUntilTheFirstGoes) {
  TempDir dir;
  const fs::path path = dir / "run.qnd";
  std::ofstream(path) << "recording";
  std::optional<FileHold> first(std::in_place, path, nullptr);
  ASSERT_EQ(State::Held, first->state());

  int asked = 0;
  // Asked only while it waits: the first holder lets go then.
  const FileHold second(path, [&] {
    ++asked;
    first.reset();
    return false;
  });
  EXPECT_EQ(State::Held, second.state());
  EXPECT_EQ(1, asked);

  EXPECT_EQ(State::Abandoned, FileHold(path, [] { return true; }).state());
}

TEST(FileHold, FileMovedDeletedOrReplacedMeanwhileIsGone) {
  TempDir dir;
  const fs::path path = dir / "run.qnd";
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "moved");
    std::ofstream(path) << "recording";
    std::optional<FileHold> first(std::in_place, path, nullptr);
    const FileHold second(path, [&] {
      if (first) {
        fs::rename(path, dir / "backup.qnd");
        if (replaced) std::ofstream(path) << "a new recording of that name";
        first.reset();
      }
      return false;
    });
    EXPECT_EQ(State::Gone, second.state());
    fs::remove(path);
  }
  EXPECT_EQ(State::Gone, FileHold(dir / "missing.qnd", nullptr).state());
}

// What is done with a held file afterwards is done to it and its name as
// they were held: a file named through a link is the link's to rename, and
// a file that arrived under the name since is not the held one.
TEST(FileHold, HeldNameIsTheNameAsItWasHeld) {
  TempDir dir;
  std::ofstream(dir / "run.qnd") << "recording";
  fs::create_symlink(dir / "run.qnd", dir / "link.qnd");
  {
    const FileHold throughLink(dir / "link.qnd", nullptr);
    ASSERT_EQ(State::Held, throughLink.state());
    const HeldName link = throughLink.heldName("link.qnd");
    EXPECT_TRUE(namesFile(link.folder, "link.qnd", link.fd));
    EXPECT_FALSE(namesFile(link.folder, "run.qnd", link.fd)) << "the link, not the file behind it";
  }

  const FileHold held(dir / "run.qnd", nullptr);
  ASSERT_EQ(State::Held, held.state());
  std::ofstream(dir / "incoming") << "newer recording";
  fs::rename(dir / "incoming", dir / "run.qnd");
  const HeldName file = held.heldName("run.qnd");
  EXPECT_FALSE(namesFile(file.folder, "run.qnd", file.fd));
}

}  // namespace
}  // namespace qm::platform
