// A folder of one run's own: made private under a fresh name, used through
// its descriptor only, and gone with what it holds, never following a link.
#include "platform/private_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>

#include "platform/claimed_file.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;
using testsupport::TempDir;
using Names = std::set<std::string>;


std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder "outside" with a file, and links to both put in the private
// folder; or the folder renamed away and a link to "outside" put in its place.
TEST(PrivateFolder, GoesWithWhatItHoldsAndNothingBehindALink) {
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "renamed away, a link in its place" : "links inside");
    TempDir dir;
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "kept") << "outside";
    std::error_code error;
    std::optional<PrivateFolder> folder = PrivateFolder::create(dir.path(), "run-", error);
    ASSERT_TRUE(folder) << error.message();
    const fs::path path = folder->path();
    EXPECT_EQ(dir.path(), path.parent_path());
    EXPECT_TRUE(path.filename().string().starts_with("run-")) << path;
    struct stat status {};
    ASSERT_EQ(0, ::lstat(path.c_str(), &status));
    EXPECT_EQ(0700u, status.st_mode & 07777);
    fs::create_directories(path / "sub");
    std::ofstream(path / "sub" / "summary.csv") << "saved";
    fs::create_symlink(dir / "outside" / "kept", path / "link");
    fs::create_directory_symlink(dir / "outside", path / "sub" / "folder link");
    if (swapped) {
      fs::rename(path, dir / "moved");
      fs::create_directory_symlink(dir / "outside", path);
    }

    folder.reset();
    EXPECT_EQ(Names{"kept"}, namesIn(dir / "outside"));
    EXPECT_EQ("outside", readFile(dir / "outside" / "kept"));
    if (swapped) {
      EXPECT_TRUE(fs::is_symlink(path)) << "a link is left where it was put";
      EXPECT_EQ(Names{}, namesIn(dir / "moved")) << "the folder made is emptied where it went";
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
  }
}

TEST(PrivateFolder, MovesOutOnlyTheFileSeenThatNoProgramHolds) {
  TempDir dir;
  std::error_code error;
  const auto folder = PrivateFolder::create(dir.path(), "run-", error);
  ASSERT_TRUE(folder) << error.message();
  const auto held = ClaimedFile::claimIn(folder->fd(), folder->path() / "held.xlsx", error);
  ASSERT_TRUE(held) << error.message();
  std::ofstream(folder->path() / "report.pdf") << "saved by a macro";
  std::ofstream(folder->path() / "chart.pdf") << "saved by a macro";
  std::ofstream(dir / "taken.pdf") << "taken";
  const auto seen = folder->files();
  const auto find = [&](const std::string& name) {
    return *std::find_if(seen.begin(), seen.end(), [&](const FolderFile& file) { return file.name == name; });
  };
  // Another file put under a name seen is not the file seen.
  fs::rename(folder->path() / "chart.pdf", folder->path() / "old-chart.pdf");
  std::ofstream(folder->path() / "chart.pdf") << "put there since";

  EXPECT_EQ(std::errc::device_or_resource_busy, folder->moveOut(find("held.xlsx"), dir / "held.xlsx"));
  EXPECT_EQ(std::errc::no_such_file_or_directory, folder->moveOut(find("chart.pdf"), dir / "chart.pdf"));
  EXPECT_EQ(std::errc::file_exists, folder->moveOut(find("report.pdf"), dir / "taken.pdf"));
  EXPECT_FALSE(folder->moveOut(find("report.pdf"), dir / "report.pdf"));
  EXPECT_EQ((Names{"held.xlsx", "chart.pdf", "old-chart.pdf"}), namesIn(folder->path()));
  EXPECT_EQ("saved by a macro", readFile(dir / "report.pdf"));
  EXPECT_EQ("taken", readFile(dir / "taken.pdf"));
  EXPECT_FALSE(fs::exists(dir / "chart.pdf"));
}

}  // namespace
}  // namespace qm::platform
