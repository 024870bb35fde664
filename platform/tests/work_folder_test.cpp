// The work folder that runs of one user share in a target folder: made
// private, cleared of a killed run's files by a run that is alone there,
// and removed by the last run out when empty.
#include "platform/work_folder.h"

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
using testsupport::TempDir;
using Names = std::set<std::string>;

Names namesIn(const fs::path& folder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(WorkFolder, IsMadePrivateAndGoesWithTheLastRunWhenEmpty) {
  TempDir dir;
  const fs::path path = dir / userFolderName(".work");
  std::optional<WorkFolder> first(std::in_place, path);
  struct stat status {};
  ASSERT_EQ(0, ::lstat(path.c_str(), &status));
  EXPECT_EQ(0700u, status.st_mode & 07777);
  {
    const WorkFolder second(path);
  }
  EXPECT_TRUE(fs::is_directory(path)) << "the first run still uses it";
  std::ofstream(path / "kept") << "a file";
  first.reset();
  EXPECT_TRUE(fs::exists(path / "kept")) << "a folder that is not empty stays";

  fs::remove(path / "kept");
  { const WorkFolder last(path); }
  EXPECT_FALSE(fs::exists(path));
}

TEST(WorkFolder, RunAloneRemovesWhatKilledRunsLeft) {
  TempDir dir;
  const fs::path path = dir / userFolderName(".work");
  const auto leaveFiles = [&] {
    fs::create_directories(path / "sub");
    for (const char* name : {"run.xlsx", ".~lock.run.xlsx#", "lu12345.tmp"}) std::ofstream(path / name) << "left";
    fs::create_symlink(dir / "outside", path / "link");
  };
  std::ofstream(dir / "outside") << "outside";
  {
    leaveFiles();
    const WorkFolder alone(path);
    EXPECT_EQ(Names{"sub"}, namesIn(path)) << "files and links go, folders stay";
  }
  fs::remove_all(path);
  {
    const WorkFolder first(path);
    leaveFiles();
    const WorkFolder second(path);
    EXPECT_EQ((Names{"sub", "run.xlsx", ".~lock.run.xlsx#", "lu12345.tmp", "link"}), namesIn(path))
        << "another run may be using them";
  }
  EXPECT_EQ("outside", [&] {
    std::ifstream in(dir / "outside");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
}

TEST(WorkFolder, MovesOutOnlyTheFileSeenThatNoProgramHolds) {
  TempDir dir;
  const WorkFolder folder(dir / userFolderName(".work"));
  std::error_code error;
  const auto held = ClaimedFile::claimIn(folder.fd(), folder.path() / "held.xlsx", error);
  ASSERT_TRUE(held) << error.message();
  std::ofstream(folder.path() / "report.pdf") << "saved by a macro";
  std::ofstream(folder.path() / "chart.pdf") << "saved by a macro";
  std::ofstream(dir / "taken.pdf") << "taken";
  const auto seen = folder.files();
  const auto find = [&](const std::string& name) {
    return *std::find_if(seen.begin(), seen.end(), [&](const FolderFile& file) { return file.name == name; });
  };
  // Another file put under a name seen is not the file seen.
  fs::rename(folder.path() / "chart.pdf", folder.path() / "old-chart.pdf");
  std::ofstream(folder.path() / "chart.pdf") << "another run's";

  EXPECT_EQ(std::errc::device_or_resource_busy, folder.moveOut(find("held.xlsx"), dir / "held.xlsx"));
  EXPECT_EQ(std::errc::no_such_file_or_directory, folder.moveOut(find("chart.pdf"), dir / "chart.pdf"));
  EXPECT_EQ(std::errc::file_exists, folder.moveOut(find("report.pdf"), dir / "taken.pdf"));
  EXPECT_FALSE(folder.moveOut(find("report.pdf"), dir / "report.pdf"));
  folder.remove(find("chart.pdf"));
  EXPECT_EQ((Names{"held.xlsx", "chart.pdf", "old-chart.pdf"}), namesIn(folder.path()));
  EXPECT_FALSE(folder.holds("report.pdf"));
  EXPECT_TRUE(folder.holds("held.xlsx"));
  EXPECT_FALSE(fs::exists(dir / "chart.pdf"));
}

}  // namespace
}  // namespace qm::platform
