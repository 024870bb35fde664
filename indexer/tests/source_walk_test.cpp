// The folder walk of UPDATE: which files, in which order.
#include "indexer/source_walk.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "indexer/tests/catalyn_tree.h"
#include "testsupport/temp_dir.h"

namespace qm::indexer {
namespace {

using Paths = std::vector<std::string>;

// Endings match only as a whole extension, in any letter case: "x.oldvds" and "c.vsd" are left
// out, while the hidden ".h.qnd" is kept. The link back up to ".." is not followed, so the walk
// cannot loop.
TEST(SourceWalk, EndingsAreExtensionsAndLinksToFoldersAreLeftOut) {
  testsupport::TempDir dir;
  const std::filesystem::path source = dir / "src";
  writeTree(source, {"a.vds", "s/b.VDS", "s/c.vsd", "x.oldvds", ".h.qnd"});
  std::filesystem::create_directory_symlink("..", source / "s" / "loop");
  const std::string root = source.string();
  const Paths expected = {root + "/a.vds", root + "/s/b.VDS", root + "/.h.qnd"};
  EXPECT_EQ(expected, fkt_scansourcefolder(root));
  // A root with and without a trailing "/" gives identical paths, with no doubled slash.
  EXPECT_EQ(expected, fkt_scansourcefolder(root + "/")) << "one \"/\" added only when missing";
}

TEST(SourceWalk, PatternAfterPatternThenNamesIgnoringCase) {
  testsupport::TempDir dir;
  // All .vds paths come first, then .vad, .qnd and .qns. "vds" with no dot and "a.vds.bak" match
  // nothing.
  writeTree(dir.path(), {"z.qnd", "B.vds", "a.vds", "D/e.vad", "c.vad", "b/a.vds", "vds", "a.vds.bak", "f.QNS"});
  const std::string root = dir.path().string();
  // Within one ending, paths sort ignoring case, and "b/a.vds" comes before "B.vds".
  const Paths expected = {root + "/a.vds",   root + "/b/a.vds", root + "/B.vds", root + "/c.vad",
                          root + "/D/e.vad", root + "/z.qnd",   root + "/f.QNS"};
  EXPECT_EQ(expected, fkt_scansourcefolder(root));
}

// An empty folder text must not become the root "/".
TEST(SourceWalk, MissingEmptyOrBlankFoldersGiveNothing) {
  testsupport::TempDir dir;
  writeTree(dir.path(), {"a.vds"});
  // An empty text, a text of two blanks, and a folder that does not exist.
  for (const std::string& folder : {std::string(), std::string("  "), (dir / "missing").string()}) {
    EXPECT_EQ(Paths(), fkt_scansourcefolder(folder)) << '"' << folder << '"';
  }
}

// The walk as a user whom folder permissions stop: root lists any folder,
// so under root it runs in a child that has become nobody.
Paths walkUnprivileged(const std::filesystem::path& root) {
  // When not running as root, the walk runs directly in this process.
  constexpr uid_t kNobody = 65534;
  if (::geteuid() != 0) return fkt_scansourcefolder(root.string());
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
  // The child walks and writes each path plus '\n' into the pipe. The parent reads until end of
  // file, then checks the exit status.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    // The group is changed before the user, because after setuid the process may no longer change
    // its group. Exit code 2 means the identity could not be dropped.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    std::string lines;
    for (const std::string& path : fkt_scansourcefolder(root.string())) lines += path + '\n';
    // One write of the whole text; a short write ends with exit code 3. _exit keeps the child from
    // running the parent's exit handlers.
    const bool written = ::write(pipeEnds[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(pipeEnds[1]);
  std::string lines;
  char buffer[4096];
  // The parent has already closed its write end, so read returns 0 once the child exits and the
  // loop ends.
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    lines.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Paths paths;
  // Every path ends in '\n', so the text after the last '\n' is empty and is never added.
  for (std::size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
    paths.push_back(lines.substr(start, end - start));
  }
  return paths;
}

TEST(SourceWalk, UnlistableFolderAddsNothingAndTheWalkGoesOn) {
  namespace fs = std::filesystem;
  testsupport::TempDir dir;
  writeTree(dir.path(), {"a/x.vds", "b/y.vds", "c/z.vds"});
  const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                         fs::perms::others_exec;
  // The root ("" gives the folder itself), a and c are opened to group and others, so the
  // unprivileged child can enter them.
  for (const char* folder : {"", "a", "c"}) fs::permissions(dir / folder, open);
  fs::permissions(dir / "b", fs::perms::none);
  const std::string root = dir.path().string();
  EXPECT_EQ(Paths({root + "/a/x.vds", root + "/c/z.vds"}), walkUnprivileged(dir.path()));
  // Owner permissions come back so that the temp folder can be removed.
  fs::permissions(dir / "b", fs::perms::owner_all);
}

// A stop requested before the walk starts yields nothing, even though matching files exist.
TEST(SourceWalk, StopsWhenAsked) {
  testsupport::TempDir dir;
  writeTree(dir.path(), {"a.vds", "b.vds"});
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(Paths(), fkt_scansourcefolder(dir.path().string(), stop.get_token()));
}

}  // namespace
}  // namespace qm::indexer
