// Paths through an open folder descriptor: they keep reaching the folder that
// was opened when its name is renamed away or taken by a link.
#include "platform/descriptor_path.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>

#include "fileio/file_descriptor.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

TEST(DescriptorPath, ReachesTheOpenedFolderWhateverBecomesOfItsName) {
  testsupport::TempDir dir;
  fs::create_directories(dir / "work");
  fs::create_directories(dir / "elsewhere");
  const fileio::FileDescriptor folder(::open((dir / "work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.valid());
  fs::rename(dir / "work", dir / "away");
  fs::create_directory_symlink(dir / "elsewhere", dir / "work");

  std::ofstream(descriptorPath(folder.get(), "book.xlsx")) << "filled";
  EXPECT_TRUE(fs::exists(dir / "away" / "book.xlsx"));
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST(DescriptorPath, TellsItsOwnFolderFromAnyOther) {
  const std::string path = descriptorPath(7, "book.xlsx");
  EXPECT_EQ(7, descriptorOf(fs::path(path).parent_path()));
  const std::string others[] = {"/tmp", "/proc/1/fd/7", path, fs::path(path).parent_path().string() + "x", ""};
  for (const std::string& other : others) {
    EXPECT_EQ(-1, descriptorOf(other)) << other;
  }
}

}  // namespace
}  // namespace qm::platform
