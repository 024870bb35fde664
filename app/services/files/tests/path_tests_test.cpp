// Existence tests of files and folders.
#include "app/services/files/path_tests.h"

#include <gtest/gtest.h>

#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::services {
namespace {

// Both functions agree: the folder and the file exist, while a missing file, the empty path and a
// path through a file do not.
TEST(PathTests, FilesAndFoldersExist) {
  testsupport::TempDir dir;
  ASSERT_TRUE(platform::writeFileAtomically(dir / "a.vds", "x"));
  for (const auto& path : {dir.path().string(), (dir / "a.vds").string()}) {
    EXPECT_TRUE(fkt_pathfileexists(path)) << path;
    EXPECT_TRUE(fkt_direxists(path)) << path;
  }
  // A path below a file gives false rather than an error.
  for (const auto& path : {(dir / "b.vds").string(), std::string(), (dir / "a.vds" / "x").string()}) {
    EXPECT_FALSE(fkt_pathfileexists(path)) << path;
    EXPECT_FALSE(fkt_direxists(path)) << path;
  }
}

}  // namespace
}  // namespace qm::services
