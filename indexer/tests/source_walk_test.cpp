// The folder walk of UPDATE: which files, in which order.
#include "indexer/source_walk.h"

#include <gtest/gtest.h>

#include "indexer/tests/catalyn_tree.h"
#include "testsupport/temp_dir.h"

namespace qm::indexer {
namespace {

using Paths = std::vector<std::string>;

TEST(SourceWalk, EndingsAreExtensionsAndLinksToFoldersAreLeftOut) {
  testsupport::TempDir dir;
  const std::filesystem::path source = dir / "src";
  writeTree(source, {"a.vds", "s/b.VDS", "s/c.vsd", "x.oldvds", ".h.qnd"});
  std::filesystem::create_directory_symlink("..", source / "s" / "loop");
  const std::string root = source.string();
  const Paths expected = {root + "/a.vds", root + "/s/b.VDS", root + "/.h.qnd"};
  EXPECT_EQ(expected, fkt_scansourcefolder(root));
  EXPECT_EQ(expected, fkt_scansourcefolder(root + "/")) << "one \"/\" added only when missing";
}

TEST(SourceWalk, PatternAfterPatternThenNamesIgnoringCase) {
  testsupport::TempDir dir;
  writeTree(dir.path(), {"z.qnd", "B.vds", "a.vds", "D/e.vad", "c.vad", "b/a.vds", "vds", "a.vds.bak", "f.QNS"});
  const std::string root = dir.path().string();
  const Paths expected = {root + "/a.vds", root + "/b/a.vds", root + "/B.vds", root + "/c.vad",
                          root + "/D/e.vad", root + "/z.qnd",  root + "/f.QNS"};
  EXPECT_EQ(expected, fkt_scansourcefolder(root));
}

// An empty folder text must not become the root "/".
TEST(SourceWalk, MissingEmptyOrBlankFoldersGiveNothing) {
  testsupport::TempDir dir;
  writeTree(dir.path(), {"a.vds"});
  for (const std::string& folder : {std::string(), std::string("  "), (dir / "missing").string()}) {
    EXPECT_EQ(Paths(), fkt_scansourcefolder(folder)) << '"' << folder << '"';
  }
}

TEST(SourceWalk, StopsWhenAsked) {
  testsupport::TempDir dir;
  writeTree(dir.path(), {"a.vds", "b.vds"});
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(Paths(), fkt_scansourcefolder(dir.path().string(), stop.get_token()));
}

}  // namespace
}  // namespace qm::indexer
