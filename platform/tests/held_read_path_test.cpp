// The read path of a held file: it reads the file held under the file's own
// name, whatever comes under that name, and is refused where it would not.
#include "platform/held_read_path.h"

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
#include "platform/passing_names.h"
#include "testsupport/other_runs.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;
constexpr char kReadFolderStart[] = "quillmark-read-";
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
// of its own in it: the next read path made takes it away. Nothing else
// goes: not a folder of a run that still runs (this process's, another's),
// nor of another user (by its name or by whose it is), nor one others may
// write, nor what lies behind a link named like one.
TEST(HeldReadPath, TakesAwayTheReadFoldersOfThisUsersKilledRunsOnly) {
  HeldRecording recording;
  const fs::path tmp = recording.dir / "tmp";
  const HeldReadPath own(tmp, "RUN0815.sdf", recording.held.get());
  ASSERT_EQ(1u, namesIn(tmp).size());
  const std::string ownFolder = *namesIn(tmp).begin();
  EXPECT_TRUE(ownFolder.starts_with(runFolderPrefix(kReadFolderStart))) << ownFolder;
  const pid_t killed = testsupport::inKilledRun([&] {
    const HeldReadPath read(tmp, "RUN0815.sdf", recording.held.get());
    ::raise(SIGKILL);
  });
  const std::string ofKilled = kReadFolderStart + std::to_string(::geteuid()) + "-" + std::to_string(killed) + "-";
  auto left = namesIn(tmp);
  left.erase(ownFolder);
  ASSERT_EQ(1u, left.size()) << "a killed run leaves its read folder";
  const std::string killedFolder = *left.begin();
  EXPECT_TRUE(killedFolder.starts_with(ofKilled)) << killedFolder;

  const auto folderOfKilled = [&](const std::string& name, mode_t mode) {
    fs::create_directories(tmp / name);
    fs::permissions(tmp / name, static_cast<fs::perms>(mode));
    writeFile(tmp / name / "RUN0815.sdf", "kept");
    return tmp / name;
  };
  ASSERT_EQ(0, ::chown(folderOfKilled(ofKilled + "Others", 0700).c_str(), kNobody, kNobody));
  folderOfKilled(ofKilled + "Shared", 0777);
  folderOfKilled(kReadFolderStart + std::to_string(kNobody) + "-" + std::to_string(killed) + "-Theirs", 0700);
  fs::create_directories(recording.dir / "outside");
  writeFile(recording.dir / "outside" / "RUN0815.sdf", "outside");
  fs::create_directory_symlink(recording.dir / "outside", tmp / (ofKilled + "Linked"));
  const testsupport::LiveRun running([&] { ::mkdir((tmp / (runFolderPrefix(kReadFolderStart) + "Living")).c_str(), 0700); });
  auto kept = namesIn(tmp);
  kept.erase(killedFolder);

  {
    const HeldReadPath next(tmp, "RUN0815.sdf", recording.held.get());
    EXPECT_EQ("older recording", readFile(next.path()));
  }
  EXPECT_EQ(kept, namesIn(tmp));
  EXPECT_EQ("older recording", readFile(own.path()));
  EXPECT_EQ("outside", readFile(recording.dir / "outside" / "RUN0815.sdf"));
  for (const char* name : {"Others", "Shared"}) EXPECT_EQ("kept", readFile(tmp / (ofKilled + name) / "RUN0815.sdf"));
}

}  // namespace
}  // namespace qm::platform
