// The search below the source folder and the sub-folder of a file found.
#include "app/startup/automatic/folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::automatic {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// A source folder whose files were all written an hour ago, unless fresh.
class FolderScanTest : public ::testing::Test {
 protected:
  // The file is backdated an hour so it passes kSettleTime. A fresh file keeps the current time
  // and is left out. The full path is returned for comparison with what the scan finds.
  std::string file(const std::string& relative, bool fresh = false) {
    const auto path = dir_ / relative;
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(platform::writeFileAtomically(path, "data"));
    if (!fresh) fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return path.string();
  }
  std::string source() const { return dir_.path().string(); }

  std::vector<std::string> scan(double filetyp, const std::string& userPattern = "*.qnd") {
    // The expected lists never include this placeholder, so the scan must clear the list before
    // filling it.
    std::vector<std::string> found = {"left from before"};
    fkt_scansourcefolder(engine_, filetyp, userPattern, source(), found);
    return found;
  }

  TempDir dir_;
  std::vector<std::string> warnings_;
  // Warnings are collected into warnings_ rather than written to a system log.
  SearchEngine engine_{[this](const std::string& text) { warnings_.push_back(text); }};
};

TEST_F(FolderScanTest, SubFoldersFirstThenOwnFilesEachInUpperCaseOrder) {
  const auto a = file("a.VDS");
  const auto b = file("sub/b.vds");
  const auto a1 = file("a1.vds");
  const auto a2 = file("A2.vds");
  const auto dotted = file(".dot/c.vds");
  const auto deep = file("sub/deeper/d.vds");
  file(".hidden.vds");
  file("other.vev");
  // ".dot" sorts before "SUB" because '.' is below 'S'. Inside sub, deeper/ comes before sub's own
  // b.vds. The top files follow as a, a1, A2. The dotted file and the .vev file are left out.
  EXPECT_EQ((std::vector<std::string>{dotted, deep, b, a, a1, a2}), scan(0));
}

TEST_F(FolderScanTest, EachPatternSearchesTheWholeTreeInTheKindsOrder) {
  const auto vds = file("x.vds");
  const auto vsd = file("s/y.vsd");
  const auto vse = file("z.vse");
  const auto qnd = file("s/q.QND");
  const auto qns = file("r.qns");
  const auto vev = file("s/e.vev");
  file("l.lds");
  // The order follows the kind's patterns rather than the tree: s/y.vsd comes before the top-level
  // z.vse because each pattern makes its own full pass.
  EXPECT_EQ((std::vector<std::string>{vsd, vse, vds, qnd, vev, qns}), scan(2));
  EXPECT_EQ((std::vector<std::string>{vds, vsd}), scan(0));
  EXPECT_EQ((std::vector<std::string>{vev, vse, qnd, qns}), scan(1));
  EXPECT_TRUE(scan(5).empty());
  // A kind with nothing to search reports false.
  EXPECT_FALSE(fkt_scansourcefolder(engine_, 5, "", source(), *std::make_unique<std::vector<std::string>>()));
}

TEST_F(FolderScanTest, AUserPatternWithoutExtensionMatchesTheNamesStartingWithIt) {
  const auto report = file("report");
  const auto upper = file("REPORT1.qnd");
  const auto text = file("sub/report.txt");
  file("my-report.txt");
  // The surrounding blanks are expected to be trimmed, and "report" gains a "*". It matches
  // "report", "REPORT1.qnd" and "sub/report.txt" (sub-folder first), but not "my-report.txt",
  // since the pattern has no leading star.
  EXPECT_EQ((std::vector<std::string>{text, report, upper}), scan(3, "  report  "));
  EXPECT_EQ((std::vector<std::string>{upper}), scan(3, "*.QnD"));
}

TEST_F(FolderScanTest, LeavesOutFreshFailedAndControlCharacterNames) {
  const auto settled = file("a.vds");
  file("fresh.vds", true);
  file("a.Error.vds");
  file("b.vds.Error.vds");
  file("line\nfeed.vds");
  file("bad\x01" "folder/c.vds");
  // Both ".Error." names are skipped without a warning. The fresh file is too new.
  EXPECT_EQ((std::vector<std::string>{settled}), scan(0));
  ASSERT_EQ(2u, warnings_.size());
  // The folder is warned about first because sub-folders are handled before the folder's own
  // files.
  EXPECT_NE(std::string::npos, warnings_[0].find("/bad\x01" "folder"));
  EXPECT_NE(std::string::npos, warnings_[1].find("line\nfeed.vds"));
  // Once per path in a run of the program.
  scan(0);
  // warned_ lives as long as the engine, so a second scan adds no warning.
  EXPECT_EQ(2u, warnings_.size());
}

// What a killed run left on its way stays for that user's next run to take
// back; the user's own hidden folders are searched as any.
TEST_F(FolderScanTest, TheProgramsOwnHiddenNamesAreNeverEntered) {
  // Only names that isOwnHiddenName accepts are skipped, folders and files alike and at any depth.
  // Near-misses such as ".quillmark-old" are searched.
  const struct {
    const char* path;
    bool found;
  } cases[] = {
      {"sub/a.qnd", true},
      {".qm-passing-0-1-abcdef/b.qnd", false},
      {".qm-arriving-0-1-abcdef/c.qnd", false},
      {".quillmark-0/d.qnd", false},
      {".quillmark-1000/run/e.qnd", false},
      {"sub/.qm-passing-1000-7-xyz/f.qnd", false},
      {".qm-leaving-0-1-2-3-g.qnd", false},
      {"sub/.qm-copy-0-1-2.qnd", false},
      {".dot/h.qnd", true},
      {".qm/i.qnd", true},
      {".quillmark-old/j.qnd", true},
      {".quillmark-/k.qnd", true},
      {".quillmark/l.qnd", true},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    const auto path = file(c.path);
    if (c.found) expected.push_back(path);
  }
  auto found = scan(1);
  // Both lists are sorted because only membership is tested here.
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(expected, found);
}

TEST_F(FolderScanTest, LinksToFoldersAreNotFollowed) {
  const auto own = file("sub/b.vds");
  // A followed "loop" would recurse without end, and a followed "alias" would list b.vds twice.
  fs::create_directory_symlink(dir_.path(), dir_ / "sub" / "loop");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "alias");
  fs::create_symlink(own, dir_ / "linked.vds");
  // linked.vds, a link to a file, is found after sub's files because sub-folders come first.
  EXPECT_EQ((std::vector<std::string>{own, (dir_ / "linked.vds").string()}), scan(0));
}

TEST_F(FolderScanTest, TheSourceFolderAsGiven) {
  const auto top = file("a.vds");
  const auto below = file("s/b.vds");
  std::vector<std::string> found;
  ASSERT_TRUE(fkt_scansourcefolder(engine_, 0, "", source() + "//", found));
  // The returned paths have a single slash, so the doubled trailing slash must be normalised
  // before the search.
  EXPECT_EQ((std::vector<std::string>{below, top}), found);

  // Empty counts as missing: neither the working folder nor the root.
  EXPECT_FALSE(fkt_scansourcefolder(engine_, 0, "", "", found));
  EXPECT_TRUE(found.empty());
  EXPECT_FALSE(fkt_scansourcefolder(engine_, 0, "", source() + "/missing", found));
}

TEST_F(FolderScanTest, SearchFilesCountsTheWholeList) {
  file("a.vds");
  std::vector<std::string> list = {"one", "two"};
  // Three entries: the two already in the list plus a.vds, which the upper-case pattern matches.
  EXPECT_EQ("3 item(s) found.", engine_.fkt_searchfiles("*.VDS", source(), list));
}

// A call during a search stops it at its next folder; what it found stays.
TEST_F(FolderScanTest, ASecondCallStopsTheRunningSearch) {
  const auto first = file("a/1.vds");
  file("b/2.vds");
  file("3.vds");
  std::vector<std::string> list;
  std::vector<std::string> shown;
  std::string secondCall = "not called";
  const auto result = engine_.fkt_searchfiles("*.vds", source(), list, [&](const std::string& text) {
    shown.push_back(text);
    // The stop lands at "b": that folder is never entered and the top-level 3.vds is never
    // reached.
    if (text == source() + "/b") secondCall = engine_.fkt_searchfiles("*.vds", source(), list);
  });
  EXPECT_EQ("", secondCall);
  EXPECT_EQ((std::vector<std::string>{first}), list);
  EXPECT_EQ("1 item(s) found.", result);
  // "/a/" is the progress mark for a's own files, shown after a's sub-folders (it has none).
  EXPECT_EQ((std::vector<std::string>{source() + "/a", source() + "/a/", source() + "/b"}), shown);
  // The next search runs again.
  list.clear();
  EXPECT_EQ("3 item(s) found.", engine_.fkt_searchfiles("*.vds", source(), list));
}

TEST(FileSearch, PatternMatching) {
  const struct {
    const char* name;
    const char* pattern;
    bool expected;
  } cases[] = {
      {"a.VDS", "*.vds", true},   {"a.vdsx", "*.vds", false},       {"a.b.vds", "*.vds", true},
      {"abc", "a?c", true},       {"ac", "a?c", false},             {"abbbc", "a*b*c", true},
      {"abcd", "a*c", false},     {"", "*", true},                  {"[a].vds", "[a].vds", true},
      {"b.vds", "[ab].vds", false}, {"\xc3\x84.vds", "\xc3\xa4.vds", false}, {"x.qnd", "*.QND*", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(c.expected, matchesPattern(c.name, c.pattern));
  }
}

TEST(FileSearch, SubFolderOfAFileFound) {
  const struct {
    const char* source;
    const char* file;
    const char* expected;
  } cases[] = {
      {"/data", "/data/plant1/line2/f.vds", "plant1/line2/"},
      {"/data/", "/data/plant1/line2/f.vds", "plant1/line2/"},
      {"/data", "/data/f.vds", ""},
      {"/", "/a/f.vds", "a/"},
      {"/data", "/database/f.vds", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.file);
    EXPECT_EQ(c.expected, fkt_readSubfolder(c.file, c.source));
  }
}

}  // namespace
}  // namespace qm::automatic
