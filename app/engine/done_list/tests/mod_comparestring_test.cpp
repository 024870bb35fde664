/*
 * Checks the done-list lookup and append against files laid out byte for byte. Each test gets a
 * fresh temporary folder and the list's path inside it; contents are written and read back in
 * binary so the CR LF line ends stay exactly as given. The lookup cases cover whole-field
 * matching, letter case, ".Error." names, blanks and four-blank splits, and names that cross
 * 30000-byte boundaries. The append cases cover unchanged text, reported versus thrown failures, a
 * write cut short for lack of room, and refused line breaks.
 */
#include "app/engine/done_list/mod_comparestring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/file_size_limit.h"
#include "testsupport/temp_dir.h"

namespace qm::donelist {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecord = 30000;  // the record length the lookup once read in

// Binary mode keeps "\r\n" as two bytes on every platform.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// TempDir gives each test its own folder, so no test sees another's list.
class DoneList : public ::testing::Test {
 protected:
  std::string path() const { return (dir / kDoneListFileName).string(); }
  testsupport::TempDir dir;
};

TEST_F(DoneList, MissingFileIsCreatedEmptyAndListsNothing) {
  EXPECT_FALSE(fkt_CompareStringInFile(path(), "R0001.vds"));
  ASSERT_TRUE(fs::exists(path()));
  EXPECT_EQ(0u, fs::file_size(path()));
}

TEST_F(DoneList, EmptyNameIsNeverListed) {
  writeFile(path(), "R0001.VDS    R0001_A.vds\r\n");
  EXPECT_FALSE(fkt_CompareStringInFile(path(), ""));
}

TEST_F(DoneList, MatchesWholeNamesOnly) {
  writeFile(path(),
            "R0001.VDS    R0001_A.vds\r\n"
            "R0002.VDS.Error.vds    P2.vds.Error.vds\r\n"
            "R1.vds    11.vds\r\n"
            "Indexed.qnd\r\n"
            "With blank.vds\r\n"
            "a b.vds    P 1.vds\r\n"
            "  lead.vds    trail .vds\r\n"
            "four    blanks.vds    four_P.vds\r\n"
            "Last.vbd");
  // Every case is looked up in the same nine-line file; SCOPED_TRACE names the failing case.
  const struct {
    const char* name;
    bool expected;
  } cases[] = {
      {"R0001.VDS", true},             // first field
      {"R0001_A.vds", true},           // second field
      {"R0001.vds", false},            // letter case counts
      {"0001.VDS", false},             // the end of a longer name
      {"R0001", false},                // the start of a longer name
      {"R0002.VDS.Error.vds", true},   // the failed source's new name
      {"R0002.VDS", true},             // and its former one, followed by ".Error."
      {"P2.vds", true},
      {"1.vds", false},                // only R1.vds and 11.vds are listed
      {"R1.vds", true},
      {"11.vds", true},
      {"Indexed.qnd", true},           // an index maintenance line
      {"With blank.vds", true},        // a name holding a blank
      {"blank.vds", false},            // a blank starts no name
      {"With", false},
      {"a b.vds", true},
      {"b.vds", false},
      {"P 1.vds", true},
      {"  lead.vds", true},            // blanks at the ends belong to the name
      {"lead.vds", false},
      {"trail .vds", true},
      {"four    blanks.vds", true},    // four blanks inside a name
      {"four_P.vds", true},
      {"Last.vbd", true},              // at the end of the file without a line end
      {"Last.vb", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, fkt_CompareStringInFile(path(), c.name));
  }
}

TEST_F(DoneList, FindsNamesAcrossTheOldRecordBoundary) {
  const std::string name = "Straddle.vds";
  // 29995 bytes of x, then CR LF, put the 12-byte name at offsets 29997 to 30008, across the first
  // boundary.
  std::string text(kRecord - 5, 'x');
  text += "\r\n" + name + "\r\n";
  writeFile(path(), text);
  EXPECT_TRUE(fkt_CompareStringInFile(path(), name));

  // 59988 bytes with the last two turned into CR LF, plus the 12-byte name, make exactly 60000
  // bytes: the name ends the second record with no line end.
  std::string exact(kRecord * 2 - name.size(), 'y');
  exact.replace(exact.size() - 2, 2, "\r\n");
  writeFile(path(), exact + name);
  ASSERT_EQ(2 * kRecord, fs::file_size(path()));
  EXPECT_TRUE(fkt_CompareStringInFile(path(), name));
}

TEST_F(DoneList, AppendAddsTheTextUnchanged) {
  fkt_AddToFile(path(), "R0001.VDS    R0001.vds\r\n");
  fkt_AddToFile(path(), "Indexed.qnd");
  // Only the third call supplies the line end of "Indexed.qnd", showing that append adds none
  // itself.
  fkt_AddToFile(path(), "\r\n");
  EXPECT_EQ("R0001.VDS    R0001.vds\r\nIndexed.qnd\r\n", readFile(path()));
  EXPECT_TRUE(fkt_CompareStringInFile(path(), "Indexed.qnd"));
}

TEST_F(DoneList, FailuresGoToTheReportOrToTheCaller) {
  // The folder "missing" is never created, so both the open for reading and the open for appending
  // fail.
  const std::string unreachable = (dir / "missing" / kDoneListFileName).string();
  std::vector<std::string> reported;
  const DoneListErrorReport report = [&](const std::string& procedure) { reported.push_back(procedure); };

  EXPECT_FALSE(fkt_CompareStringInFile(unreachable, "R0001.vds", report));
  EXPECT_FALSE(fkt_AddToFile(unreachable, "R0001.vds\r\n", report));
  EXPECT_EQ((std::vector<std::string>{"fkt_CompareStringInFile of Modul mod_comparestring",
                                      "fkt_AddToFile of Modul mod_comparestring"}),
            reported);
  // A failed lookup must not have created the file either.
  EXPECT_FALSE(fs::exists(unreachable));

  // The index maintenance program handles no errors itself.
  EXPECT_THROW(fkt_CompareStringInFile(unreachable, "R0001.vds"), std::exception);
  EXPECT_THROW(fkt_AddToFile(unreachable, "R0001.vds\r\n"), std::exception);
}

TEST_F(DoneList, AppendThatFindsNoRoomLeavesNoTornLine) {
  const std::string listed = "R0001.VDS    R0001.vds\r\n";
  writeFile(path(), listed);
  std::vector<std::string> reported;
  {
    const testsupport::FileSizeLimit limit(listed.size() + 10);  // room for part of the next line only
    // The 24-byte line cannot fit in the 10 bytes left.
    EXPECT_FALSE(fkt_AddToFile(path(), "R0002.VDS    R0002.vds\r\n",
                               [&](const std::string& procedure) { reported.push_back(procedure); }));
  }
  // The list must still end at the old line, with no part of the refused one.
  EXPECT_EQ(listed, readFile(path()));
  EXPECT_EQ(1u, reported.size());
}

TEST_F(DoneList, AppendNeverWritesALineBreakInsideAnEntry) {
  const std::string listed = "R0001.VDS    R0001.vds\r\n";
  writeFile(path(), listed);
  // An LF inside, a CR inside, two whole lines, and a lone LF end that is not the final CR LF:
  // each must be refused.
  for (const char* text : {"a\nb.qnd    a\nb.qnd\r\n", "a.qnd    x\ry.qnd\r\n", "a.qnd\r\nb.qnd\r\n", "a.qnd\n"}) {
    SCOPED_TRACE(text);
    std::vector<std::string> reported;
    EXPECT_FALSE(fkt_AddToFile(path(), text, [&](const std::string& procedure) { reported.push_back(procedure); }));
    EXPECT_EQ(std::vector<std::string>{"fkt_AddToFile of Modul mod_comparestring"}, reported);
  }
  EXPECT_EQ(listed, readFile(path()));
  // Had the first text been written, its line break would have listed "b.qnd" as a name.
  EXPECT_FALSE(fkt_CompareStringInFile(path(), "b.qnd"));
}

TEST_F(DoneList, PathIsInTheProgramFolder) { EXPECT_EQ("/opt/qm/sourcefiledb.dat", doneListPath("/opt/qm")); }

}  // namespace
}  // namespace qm::donelist
