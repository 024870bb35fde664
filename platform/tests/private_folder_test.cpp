// A folder of one run's own: made private under a fresh name, used through
// its descriptor only, and gone with what it holds, never following a link.
#include "platform/held_files/private_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>

#include "fileio/file_descriptor.h"
#include "platform/held_files/claimed_file.h"
#include "testsupport/mounted_image.h"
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

FolderEntry entryNamed(const std::vector<FolderEntry>& seen, const std::string& name) {
  const auto found = std::find_if(seen.begin(), seen.end(), [&](const FolderEntry& entry) { return entry.name == name; });
  return found == seen.end() ? FolderEntry{} : *found;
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
  const fileio::FileDescriptor to(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::ofstream(folder->path() / "report.pdf") << "saved by a macro";
  std::ofstream(folder->path() / "chart.pdf") << "saved by a macro";
  std::ofstream(dir / "taken.pdf") << "taken";
  const auto seen = folder->entries();
  const auto find = [&](const std::string& name) { return entryNamed(seen, name); };
  // Another file put under a name seen is not the file seen.
  fs::rename(folder->path() / "chart.pdf", folder->path() / "old-chart.pdf");
  std::ofstream(folder->path() / "chart.pdf") << "put there since";

  EXPECT_EQ(std::errc::device_or_resource_busy, folder->moveOut(find("held.xlsx"), to.get(), "held.xlsx"));
  EXPECT_EQ(std::errc::no_such_file_or_directory, folder->moveOut(find("chart.pdf"), to.get(), "chart.pdf"));
  EXPECT_EQ(std::errc::file_exists, folder->moveOut(find("report.pdf"), to.get(), "taken.pdf"));
  EXPECT_FALSE(folder->moveOut(find("report.pdf"), to.get(), "report.pdf"));
  EXPECT_EQ((Names{"held.xlsx", "chart.pdf", "old-chart.pdf"}), namesIn(folder->path()));
  EXPECT_EQ("saved by a macro", readFile(dir / "report.pdf"));
  EXPECT_EQ("taken", readFile(dir / "taken.pdf"));
  EXPECT_FALSE(fs::exists(dir / "chart.pdf"));
}

// A folder goes whole with what it holds, as the folder seen and never
// onto a name taken, even by an empty folder; a link goes as the link,
// nothing behind it touched. A FIFO is no file, folder or link: it stays.
TEST(PrivateFolder, MovesOutAFolderOrLinkSeenWholeAndNothingElse) {
  TempDir dir;
  std::error_code error;
  const auto folder = PrivateFolder::create(dir.path(), "run-", error);
  ASSERT_TRUE(folder) << error.message();
  const fs::path run = folder->path();
  const fileio::FileDescriptor to(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "outside" / "kept") << "outside";
  fs::create_directories(dir / "taken");
  for (const char* name : {"charts", "replaced", "linked"}) {
    fs::create_directories(run / name / "sub");
    std::ofstream(run / name / "sub" / "chart.txt") << "saved by a macro in " << name;
  }
  fs::create_directory_symlink(dir / "outside", run / "link");
  ASSERT_EQ(0, ::mkfifo((run / "fifo").c_str(), 0600));
  const auto seen = folder->entries();
  using Kind = FolderEntry::Kind;
  for (const auto& [name, kind] : {std::pair{"charts", Kind::Folder}, {"link", Kind::Link}, {"fifo", Kind::Other}}) {
    EXPECT_EQ(kind, entryNamed(seen, name).kind) << name;
  }
  // Another folder, or a link, put under a name seen is not the folder seen.
  fs::rename(run / "replaced", run / "old-replaced");
  fs::create_directories(run / "replaced");
  fs::rename(run / "linked", run / "old-linked");
  fs::create_directory_symlink(dir / "outside", run / "linked");

  const struct {
    const char* name;
    const char* to;
    std::errc error;
  } cases[] = {
      {"charts", "taken", std::errc::file_exists},
      {"replaced", "replaced", std::errc::no_such_file_or_directory},
      {"linked", "linked", std::errc::no_such_file_or_directory},
      {"link", "taken", std::errc::file_exists},
      {"fifo", "fifo", std::errc::not_supported},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error, folder->moveOut(entryNamed(seen, c.name), to.get(), c.to)) << c.name;
  }
  EXPECT_FALSE(folder->moveOut(entryNamed(seen, "charts"), to.get(), "charts"));
  EXPECT_FALSE(folder->moveOut(entryNamed(seen, "link"), to.get(), "link"));

  EXPECT_EQ((Names{"replaced", "old-replaced", "linked", "old-linked", "fifo"}), namesIn(run));
  EXPECT_EQ((Names{"charts", "link", "outside", "taken", run.filename().string()}), namesIn(dir.path()));
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(dir / "outside", fs::read_symlink(dir / "link"));
  EXPECT_EQ("saved by a macro in charts", readFile(dir / "charts" / "sub" / "chart.txt"));
  EXPECT_EQ(Names{}, namesIn(dir / "taken"));
  EXPECT_EQ(Names{"kept"}, namesIn(dir / "outside"));
}

// To another file system a file, a folder with what it holds and a link
// arrive by a copy, under their names only once whole, and leave the run's
// folder; a name taken there leaves nothing of the copy behind. A card
// keeps no links: a link stays, and all else arrives.
TEST(PrivateFolder, MovesOutToAnotherFileSystemByACopy) {
  using testsupport::MountedKind;
  for (const MountedKind kind : {MountedKind::FixedModeShare, MountedKind::ExFat}) {
    SCOPED_TRACE(testsupport::nameOf(kind));
    const bool keepsLinks = kind == MountedKind::FixedModeShare;
    TempDir dir;
    std::string whyNot;
    const auto mounted = testsupport::MountedImage::make(kind, dir / "target", whyNot);
    if (!mounted) GTEST_SKIP() << whyNot;
    std::error_code error;
    const auto folder = PrivateFolder::create(dir.path(), "run-", error);
    ASSERT_TRUE(folder) << error.message();
    const fs::path run = folder->path();
    const fs::path target = dir / "target";
    fs::create_directories(run / "charts" / "sub");
    std::ofstream(run / "charts" / "sub" / "chart.txt") << "saved by a macro";
    if (keepsLinks) fs::create_symlink("sub/chart.txt", run / "charts" / "latest");
    std::ofstream(run / "report.pdf") << "saved by a macro";
    fs::create_symlink("report.pdf", run / "link");
    std::ofstream(target / "taken.pdf") << "taken";
    const fileio::FileDescriptor to(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const auto seen = folder->entries();

    EXPECT_EQ(std::errc::file_exists, folder->moveOut(entryNamed(seen, "report.pdf"), to.get(), "taken.pdf"));
    EXPECT_FALSE(folder->moveOut(entryNamed(seen, "report.pdf"), to.get(), "report.pdf"));
    EXPECT_FALSE(folder->moveOut(entryNamed(seen, "charts"), to.get(), "charts"));
    const std::error_code linkMoved =
        keepsLinks ? std::error_code() : std::make_error_code(std::errc::not_supported);
    EXPECT_EQ(linkMoved, folder->moveOut(entryNamed(seen, "link"), to.get(), "link"));

    EXPECT_EQ(keepsLinks ? Names{} : Names{"link"}, namesIn(run));
    Names arrived{"charts", "report.pdf", "taken.pdf"};
    if (keepsLinks) arrived.insert("link");
    EXPECT_EQ(arrived, namesIn(target));
    EXPECT_EQ("saved by a macro", readFile(target / "report.pdf"));
    EXPECT_EQ("taken", readFile(target / "taken.pdf"));
    EXPECT_EQ("saved by a macro", readFile(target / "charts" / "sub" / "chart.txt"));
    if (keepsLinks) {
      EXPECT_EQ("report.pdf", fs::read_symlink(target / "link"));
      EXPECT_EQ("sub/chart.txt", fs::read_symlink(target / "charts" / "latest"));
    }
  }
}

}  // namespace
}  // namespace qm::platform
