// UPDATE's work without its window: marks, appends and failures.
#include "indexer/index_update.h"

#include <gtest/gtest.h>

#include "indexer/tests/catalyn_tree.h"
#include "testsupport/temp_dir.h"

namespace qm::indexer {
namespace {

using Marks = std::vector<std::string>;

// Collects what one runIndexUpdate call reported: the paths the walk found, each row's mark as
// text in row order, and the final outcome.
struct UpdateRun {
  std::vector<std::string> found;
  Marks marks;
  IndexUpdateOutcome outcome;
};

// Runs an UPDATE over `source` against `doneList`. Both events are wired, and the default stop
// source is never asked to stop.
UpdateRun runUpdate(const std::filesystem::path& source, const std::filesystem::path& doneList,
                    const std::stop_source& stop = {}) {
  UpdateRun run;
  IndexUpdateEvents events;
  events.found = [&](const std::vector<std::string>& paths) { run.found = paths; };
  events.marked = [&](int row, RowMark mark) {
    // Each mark's row must equal the number of marks already recorded, so rows must arrive as 0,
    // 1, 2… with no gap or repeat.
    EXPECT_EQ(static_cast<int>(run.marks.size()), row);
    run.marks.emplace_back(markText(mark));
  };
  run.outcome = runIndexUpdate(source.string(), doneList.string(), events, stop.get_token());
  return run;
}

// Only a.vds is listed, so it is "available". The two others are "indicated" and appended after
// the existing text. The second run then finds all three and leaves the file as it is.
TEST(IndexUpdate, AppendsWhatIsMissingAndFindsItNextTime) {
  testsupport::TempDir dir;
  writeTree(dir / "src", {"a.vds", "s/b.VDS", ".h.qnd"});
  const auto doneList = dir / "sourcefiledb.dat";
  writeFile(doneList, "a.vds\r\n");

  const UpdateRun first = runUpdate(dir / "src", doneList);
  EXPECT_EQ(Marks({"available", "indicated", "indicated"}), first.marks);
  // Appended entries are bare file names, not paths, each ending in "\r\n", in the walk's order.
  // s/b.VDS is stored as "b.VDS".
  EXPECT_EQ("a.vds\r\nb.VDS\r\n.h.qnd\r\n", readFile(doneList));
  EXPECT_EQ(0, first.outcome.refused);
  EXPECT_FALSE(first.outcome.failure);

  // This run proves that the names appended by the first run are read back as done.
  const UpdateRun second = runUpdate(dir / "src", doneList);
  EXPECT_EQ(Marks({"available", "available", "available"}), second.marks);
  EXPECT_EQ("a.vds\r\nb.VDS\r\n.h.qnd\r\n", readFile(doneList));
}

// The twin case shows that a name appended earlier in the same run is seen by a later look-up.
// "R1.vds" does not count for "1.vds", so matches are whole lines, and letter case must agree. A
// listed "x.vds.Error.vds" counts as done for x.vds.
TEST(IndexUpdate, LookUpsAreWholeNamesAndSeeEarlierAppends) {
  const struct {
    const char* label;
    const char* listed;
    std::initializer_list<std::string> files;
    Marks expected;
  } cases[] = {
      {"one name in two folders", "", {"p/twin.vds", "q/twin.vds"}, {"indicated", "available"}},
      {"part of a listed name", "R1.vds\r\n", {"1.vds"}, {"indicated"}},
      {"letter case counts", "a.vds\r\n", {"A.vds"}, {"indicated"}},
      {"the main program's failed name", "x.vds.Error.vds\r\n", {"x.vds"}, {"available"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    // Each case gets its own folder, so no case sees another's files or list.
    testsupport::TempDir dir;
    writeTree(dir / "src", test.files);
    writeFile(dir / "done.dat", test.listed);
    EXPECT_EQ(test.expected, runUpdate(dir / "src", dir / "done.dat").marks);
  }
}

// A name holding any control character is refused and never appended, whatever the list holds.
// Only d.vad is indicated and written, and the refused count is 4.
TEST(IndexUpdate, NamesWithControlCharactersAreRefused) {
  testsupport::TempDir dir;
  writeTree(dir / "src", {"a\nb.vds", "c\r.vad", "d.vad", "e\x01.vad", "f\x7F.vad"});
  writeFile(dir / "done.dat", "b.vds\r\n");
  const UpdateRun run = runUpdate(dir / "src", dir / "done.dat");
  // The order follows the walk: the one .vds name comes first, then the .vad names sorted by name.
  EXPECT_EQ(Marks({"refused", "refused", "indicated", "refused", "refused"}), run.marks);
  EXPECT_EQ(4, run.outcome.refused);
  EXPECT_EQ("b.vds\r\nd.vad\r\n", readFile(dir / "done.dat"));
}

// done.dat is a folder, so it cannot be read. The walk still reports both paths, but no row is
// marked, and the failure text is the system message for "is a directory".
TEST(IndexUpdate, DoneListFailureStopsBeforeTheFirstMark) {
  testsupport::TempDir dir;
  writeTree(dir / "src", {"a.vds", "b.vds"});
  std::filesystem::create_directory(dir / "done.dat");
  const UpdateRun run = runUpdate(dir / "src", dir / "done.dat");
  EXPECT_EQ(2u, run.found.size());
  EXPECT_EQ(Marks(), run.marks);
  ASSERT_TRUE(run.outcome.failure);
  EXPECT_EQ(std::make_error_code(std::errc::is_a_directory).message(), *run.outcome.failure);
}

// A stop is requested inside the first mark, so the second file is never marked. done.dat does not
// exist beforehand and is created by the first append.
TEST(IndexUpdate, StopsBetweenTwoFiles) {
  testsupport::TempDir dir;
  writeTree(dir / "src", {"a.vds", "b.vds", "c.vds"});
  std::stop_source stop;
  IndexUpdateEvents events;
  int marks = 0;
  events.found = [](const std::vector<std::string>&) {};
  events.marked = [&](int, RowMark) {
    ++marks;
    stop.request_stop();
  };
  runIndexUpdate((dir / "src").string(), (dir / "done.dat").string(), events, stop.get_token());
  EXPECT_EQ(1, marks);
  EXPECT_EQ("a.vds\r\n", readFile(dir / "done.dat"));
}

}  // namespace
}  // namespace qm::indexer
