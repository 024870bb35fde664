// The message tool refuses a table that would give wrong message files: it
// names the table and the line, writes no file and ends with 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/command_output.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The rows of a case start on line 2: the line numbers count comments too.
constexpr char kComment[] = "# the texts of the operation log\n";

// Each case holds rows that must fail, together with the exact text the tool must print after the
// table path.
TEST(QmTealMessages, RefusesABadTableNamingItsLine) {
  const struct {
    const char* label;
    std::string rows;
    std::string fault;
  } cases[] = {
      {"wrong action name", "TealMessages\t0\tLogout\tLogged out\tAbgemeldet\n",
       "line 2: action 0 is named Login, not Logout"},
      {"action outside the table", "TealMessages\t59\tunknown-59\tUnknown\tUnbekannt\n",
       "line 2: action 59 is outside the actions 0-58"},
      {"code of the wrong kind", "TealErrorWarning\t499-500\tError\tError {code}\tFehler {code}\n",
       "line 2: code 500 is no Error"},
      {"unknown section", "TealWarnings\t1\tError\tError\tFehler\n", "line 2: unknown section \"TealWarnings\""},
      {"bad key", "TealMessages\t3-2\tMemStart\tStarted\tGestartet\n", "line 2: bad key \"3-2\""},
      {"missing text", "TealMessages\t0\tLogin\tLogged in\n", "line 2: 4 fields, not 5"},
      {"duplicate key", "TealMessages\t0\tLogin\tLogged in\tAngemeldet\n\nTealMessages\t0\tLogin\tIn\tAn\n",
       "line 4: key 0 given twice"},
      {"empty text", "TealMessages\t0\tLogin\t\tAngemeldet\n", "line 2: empty text"},
      {"character Windows-1252 lacks", "TealMessages\t0\tLogin\tLogged in\tAngemeldet \xCE\xA9\n",
       "line 2: \"Angemeldet \xCE\xA9\" does not fit Windows-1252"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh folder per case stops a file left by one case from passing the next case's checks.
    const qm::testsupport::TempDir folder;
    const fs::path table = folder / "messages.tsv";
    std::ofstream(table, std::ios::binary) << kComment << c.rows;
    // Two file names mean two languages, so every row needs 3 + 2 = 5 fields. The missing-text row
    // has only 4.
    const auto result = qm::testsupport::runCommand(
        {QM_TEAL_MESSAGES, table.string(), folder.path().string(), "english.bin", "deutsch.bin"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("qm_teal_messages: " + table.string() + ": " + c.fault + "\n", result.text);
    // The whole table is read before any file is written, so a bad row leaves neither file behind.
    EXPECT_FALSE(fs::exists(folder / "english.bin"));
    EXPECT_FALSE(fs::exists(folder / "deutsch.bin"));
  }
}

}  // namespace
