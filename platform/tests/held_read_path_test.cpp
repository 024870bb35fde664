// The read path of a held file: it reads the file held under the file's own
// name, whatever comes under that name, and is refused where it would not.
#include "platform/held_files/held_read_path.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "fileio/file_descriptor.h"
#include "platform/held_files/leftovers.h"
#include "testsupport/other_runs.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;
constexpr char kReadFolderStart[] = "quillmark-reading-";
using testsupport::namesIn;
using testsupport::TempDir;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file written at `path`, then opened for reading as a run holds it.
fileio::FileDescriptor heldAfterWriting(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  writeFile(path, text);
  return fileio::FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

struct HeldRecording {
  HeldRecording() { fs::create_directories(dir / "tmp"); }

  TempDir dir;
  const fs::path source = dir / "in" / "RUN0815.sdf";
  const fileio::FileDescriptor held = heldAfterWriting(source, "older recording");
};

TEST(HeldReadPath, ReadsTheHeldFileUnderItsOwnNameWhateverComesUnderItsPath) {
  const std::pair<const char*, std::function<void(const fs::path&)>> changes[] = {
      {"as it was", [](const fs::path&) {}},
      {"another renamed over it",
       [](const fs::path& source) {
         writeFile(source.parent_path() / "incoming", "newer recording");
         fs::rename(source.parent_path() / "incoming", source);
       }},
      {"its name removed", [](const fs::path& source) { fs::remove(source); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    HeldRecording recording;
    {
      const HeldReadPath read(recording.dir / "tmp", "RUN0815.sdf", recording.held.get());
      change(recording.source);

      EXPECT_EQ("RUN0815.sdf", fs::path(read.path()).filename());
      EXPECT_EQ("older recording", readFile(read.path()));
    }
    EXPECT_EQ(std::set<std::string>{}, namesIn(recording.dir / "tmp")) << "the folder goes with it";
  }
}

// Without /proc, or with the descriptor's link leading elsewhere, a reader
// would read another file or none: the path is refused before any read.
TEST(HeldReadPath, RefusedInWordsWhereTheLinkDoesNotReachTheHeldFile) {
  HeldRecording recording;
  const fs::path elsewhere = recording.dir / "descriptors";
  fs::create_directories(elsewhere);
  writeFile(elsewhere / std::to_string(recording.held.get()), "another file");
  const struct {
    const char* label;
    fs::path descriptors;
  } cases[] = {
      {"no such folder", recording.dir / "no proc"},
      {"another file at the link's end", elsewhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      const HeldReadPath read(recording.dir / "tmp", "RUN0815.sdf", recording.held.get(), c.descriptors);
      ADD_FAILURE() << "read through " << read.path();
    } catch (const std::system_error& refused) {
      const std::string expected = "the held file RUN0815.sdf cannot be read through " +
                                   (c.descriptors / std::to_string(recording.held.get())).string() +
                                   ", which does not lead to it (is /proc mounted?)";
      EXPECT_EQ(0u, std::string(refused.what()).find(expected)) << refused.what();
    }
    EXPECT_EQ(std::set<std::string>{}, namesIn(recording.dir / "tmp"));
  }
}

// A run killed while it read left its read folder, a link to a descriptor
// of its own in it: the next run takes it away by the run's record.
// Folders named like it stay: another user's, the user's own, a link.
TEST(HeldReadPath, AKilledRunsReadFolderGoesByItsRecordAlone) {
  HeldRecording recording;
  const fs::path tmp = recording.dir / "tmp";
  // Made first: a read path made later would take the killed run's away.
  const HeldReadPath own(tmp, "RUN0815.sdf", recording.held.get());
  const testsupport::LiveRun running([&] {
    static const HeldReadPath read(tmp, "RUN0815.sdf", recording.held.get());
  });
  testsupport::inKilledRun([&] {
    static const HeldReadPath read(tmp, "RUN0815.sdf", recording.held.get());
  });
  ASSERT_EQ(3u, namesIn(tmp).size()) << "a killed run leaves its read folder";
  const auto lookAlike = [&](const std::string& name, mode_t mode) {
    fs::create_directories(tmp / name);
    fs::permissions(tmp / name, static_cast<fs::perms>(mode));
    writeFile(tmp / name / "RUN0815.sdf", "kept");
    return tmp / name;
  };
  ASSERT_EQ(0, ::chown(lookAlike(std::string(kReadFolderStart) + "Others", 0700).c_str(), kNobody, kNobody));
  lookAlike(std::string(kReadFolderStart) + "Own", 0700);
  fs::create_directories(recording.dir / "outside");
  writeFile(recording.dir / "outside" / "RUN0815.sdf", "outside");
  fs::create_directory_symlink(recording.dir / "outside", tmp / (std::string(kReadFolderStart) + "Linked"));
  auto kept = namesIn(tmp);
  ASSERT_EQ(6u, kept.size());

  takeAwayEndedRuns([](int, const std::string&, const auto&) { return std::nullopt; });
  const auto left = namesIn(tmp);
  EXPECT_EQ(5u, left.size()) << "the killed run's read folder goes";
  for (const auto& name : left) EXPECT_TRUE(kept.contains(name)) << name;
  EXPECT_EQ("older recording", readFile(own.path()));
  EXPECT_EQ("outside", readFile(recording.dir / "outside" / "RUN0815.sdf"));
  for (const char* name : {"Others", "Own"}) {
    EXPECT_EQ("kept", readFile(tmp / (std::string(kReadFolderStart) + name) / "RUN0815.sdf"));
  }
}

}  // namespace
}  // namespace qm::platform
