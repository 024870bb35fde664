// A file held by one program at a time; a second one waits, then finds it
// still there or gone.
#include "platform/held_files/file_hold.h"

#include <sys/inotify.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <utility>

#include "platform/files/file_replace.h"
#include "testsupport/intruder.h"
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

// While the second hold waits, the first run handles the file: whatever the
// name then names, the file the second one opened is done with.
TEST(FileHold, FileMovedDeletedOrReplacedMeanwhileIsGone) {
  TempDir dir;
  const fs::path path = dir / "run.qnd";
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"moved", [&] { fs::rename(path, dir / "backup.qnd"); }},
      {"replaced",
       [&] {
         fs::rename(path, dir / "backup.qnd");
         std::ofstream(path) << "a new recording of that name";
       }},
      // The file opened keeps no name, as where a recorder renames a newer
      // recording over it: here the first run held it, so it handled it.
      {"renamed over", [&] { fs::rename(dir / "incoming", path); }},
      {"deleted", [&] { fs::remove(path); }},
  };
  for (const auto& [label, step] : steps) {
    SCOPED_TRACE(label);
    std::ofstream(path) << "recording";
    std::ofstream(dir / "incoming") << "newer recording";
    std::optional<FileHold> first(std::in_place, path, nullptr);
    const FileHold second(path, [&] {
      if (first) {
        step();
        first.reset();
      }
      return false;
    });
    EXPECT_EQ(State::Gone, second.state());
    fs::remove(path);
  }
  EXPECT_EQ(State::Gone, FileHold(dir / "missing.qnd", nullptr).state());
}

// A recorder renames a newer recording over the file as the hold opens it,
// before the lock: nobody held the file opened, so no run handled it. It is
// held, and its held name is the file itself, since the name is no longer its own.
TEST(FileHold, FileRenamedOverAsItIsOpenedIsHeldWithoutItsName) {
  TempDir dir;
  const fs::path path = dir / "run.qnd";
  std::ofstream(path) << "recording";
  std::ofstream(dir / "incoming") << "newer recording";
  const testsupport::Intruder recorder(dir.path(), IN_OPEN, "run.qnd", [&] { fs::rename(dir / "incoming", path); });
  if (!recorder.ready()) GTEST_SKIP() << "no real-time priority for the intruder";

  const FileHold hold(path, nullptr);

  ASSERT_TRUE(recorder.acted());
  ASSERT_EQ(State::Held, hold.state());
  EXPECT_EQ("recording", readWholeFile(hold.fd()).value_or("<unreadable>"));
  const HeldName held = hold.heldName("run.qnd");
  EXPECT_FALSE(namesFile(held.folder, "run.qnd", held.fd));
  EXPECT_EQ("newer recording", readWholeFile(path).value_or("<missing>"));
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
