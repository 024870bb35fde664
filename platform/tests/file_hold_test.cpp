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

}  // namespace
}  // namespace qm::platform
