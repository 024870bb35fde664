// The error report: the error.log line, the event entry or the alert, and the trap.
#include "app/services/reports/error_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/services/helpers/clock_text.h"
#include "app/services/program/program_version.h"
#include "app/services/program/tests/test_context.h"

namespace qm::services {
namespace {

// The stamp the test context's clock and regional profile give; every expected log line starts
// with it.
constexpr char kStamp[] = "24.05.2024 13:05:09 ";

// Numbers carry a blank where a minus sign would go ("Errornumber:  5" but "Errornumber: -2147"),
// and the extra text never reaches error.log.
TEST(ErrorReport, ErrorLogLineHasTheFixedLayout) {
  struct Case {
    const char* label;
    ReportedError error;
    const char* expected;
  } cases[] = {
      {"error number", {5, "Quillmark", "Invalid procedure call", 20},
       "fkt_convertmain of Modul mod_convert_main ; Errorsource: Quillmark; Errornumber:  5 ; Errorline:  20 ; "
       "Errordescription: Invalid procedure call\r\n"},
      {"no error", {},
       "fkt_convertmain of Modul mod_convert_main ; Errorsource: ; Errornumber:  0 ; Errorline:  0 ; "
       "Errordescription: \r\n"},
      {"negative number", {-2147, "system", "x", 0},
       "fkt_convertmain of Modul mod_convert_main ; Errorsource: system; Errornumber: -2147 ; Errorline:  0 ; "
       "Errordescription: x\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestContext context;
    // The extra text "the extra text" is passed to check that it stays out of the expected line.
    sub_errorlog(*context, "fkt_convertmain of Modul mod_convert_main", "the extra text", c.error);
    EXPECT_EQ(std::string(kStamp) + c.expected, context.errorLog());
  }
}

TEST(ErrorReport, LinesAreAppendedAndLineBreaksCannotForgeALine) {
  TestContext context;
  sub_errorlog(*context, "first", {});
  // The CRLF inside the function text becomes two blanks and the "\n" in the description becomes
  // one, so the second stamp stays inside the same line.
  sub_errorlog(*context, "Pfad fehlt /data/x\r\n24.05.2024 13:05:09 forged", {}, {1, "Quillmark", "a\nb", 0});
  EXPECT_EQ(std::string(kStamp) +
                "first ; Errorsource: ; Errornumber:  0 ; Errorline:  0 ; Errordescription: \r\n" + kStamp +
                "Pfad fehlt /data/x  24.05.2024 13:05:09 forged ; Errorsource: Quillmark; Errornumber:  1 ; "
                "Errorline:  0 ; Errordescription: a b\r\n",
            context.errorLog());
}

// Every control character in any piece of the line becomes a blank, an
// escape sequence as much as a line end; the bytes of UTF-8 stay.
TEST(ErrorReport, ErrorLogLineMakesEveryControlCharacterABlank) {
  struct Case {
    std::string piece;
    std::string shown;
  };
  std::vector<Case> cases;
  // One case for every control byte from 0x01 to 0x1F, each between "a" and "b".
  for (char c = 0x01; c < 0x20; ++c) cases.push_back({std::string("a") + c + "b", "a b"});
  cases.push_back({"a\x7F" "b", "a b"});
  // Bytes of 0x80 and above, as in a UTF-8 sequence, pass through unchanged.
  cases.push_back({"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"});
  TestContext context;
  // errorLogLine is called directly with the profile and the local time, so the line can be
  // checked without writing a file.
  const std::tm when = localCalendar(context->now());
  for (const auto& c : cases) {
    SCOPED_TRACE("character " + std::to_string(static_cast<unsigned char>(c.piece[1])));
    // The same piece is put into the leading text, the function, the source and the description,
    // and each must come out the same way.
    EXPECT_EQ(std::string(kStamp) + "QmarkSvc " + c.shown + " proc " + c.shown + " ; Errorsource: src " + c.shown +
                  "; Errornumber:  1 ; Errorline:  10 ; Errordescription: text " + c.shown + "\r\n",
              errorLogLine(*context->platformServices.regionalProfile, when, "QmarkSvc " + c.piece,
                           "proc " + c.piece, {1, "src " + c.piece, "text " + c.piece, 10}));
  }
}

TEST(ErrorReport, InteractiveRunShowsTheAlertWithTheExtraText) {
  TestContext context;
  sub_errorlog(*context, "fkt_loadoptionfile()", "more", {13, "Quillmark", "bad value", 20});
  ASSERT_EQ(1u, context.alerts().shown.size());
  const auto& alert = context.alerts().shown[0];
  // The alert lists the function, the version text, then the number, line and description each on
  // a line of its own, then the extra text, then hours and minutes after three line ends.
  EXPECT_EQ("Function: fkt_loadoptionfile()\r\n" + versionText() +
                "\r\nError Number: 13\r\nError Line: 20\r\nError Description: bad value\r\nmore\r\n\r\n\r\n13:05",
            alert.sMessage);
  // These pin every presentation field of the alert as the interactive error report sets it.
  EXPECT_EQ(0, alert.DisplaySeconds);
  EXPECT_FALSE(alert.bFade);
  EXPECT_TRUE(alert.bAutoFit);
  EXPECT_TRUE(alert.bSquare);
  EXPECT_EQ(0xC8C8FFu, alert.iBackColor);
  EXPECT_TRUE(alert.bErrorIcon);
  // An interactive run writes no event entry, and the extra text goes only into the alert, never
  // into error.log.
  EXPECT_TRUE(context.log().entries.empty());
  EXPECT_EQ(std::string::npos, context.errorLog().find("more"));
}

TEST(ErrorReport, ServiceRunWritesTheEventEntryAndNoAlert) {
  TestContext context;
  context->startup.STARTSFROMSERVICE = true;
  // A service run writes one event entry of type Error with id 4. Its strings are the program name
  // with the version, the description and extra text joined by two blanks, the function,
  // "Errorline 30", and an empty string.
  sub_errorlog(*context, "fkt_convertmain of Modul mod_convert_main", "more", {7, "Quillmark", "lost", 30});
  EXPECT_TRUE(context.alerts().shown.empty());
  ASSERT_EQ(1u, context.log().entries.size());
  const auto& entry = context.log().entries[0];
  EXPECT_EQ(platform::EventType::Error, entry.type);
  EXPECT_EQ(4u, entry.eventId);
  EXPECT_EQ((std::vector<std::string>{"Quillmark " + versionText(), "lost  more",
                                      "fkt_convertmain of Modul mod_convert_main", "Errorline 30", ""}),
            entry.strings);
  // error.log is still written in a service run; only the alert is left out.
  EXPECT_FALSE(context.errorLog().empty());
}

TEST(ErrorReport, ReportThatTheLogCannotTakeGoesToTheSystemLogAndStandardError) {
  for (const bool service : {false, true}) {
    SCOPED_TRACE(service ? "service" : "by hand");
    TestContext context;
    context->startup.STARTSFROMSERVICE = service;
    // A folder named error.log makes the append fail without removing write access to the test
    // folder.
    std::filesystem::create_directory(context.folder() + "/error.log");  // a folder cannot be appended to
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(sub_errorlog(*context, "fkt_AddToFile of Modul mod_comparestring", {}, {28, "generic", "full", 0}));
    // The line that cannot be appended is written unchanged to standard error. An event entry
    // follows in both modes, and only the run started by hand also shows the alert.
    EXPECT_EQ(std::string(kStamp) +
                  "fkt_AddToFile of Modul mod_comparestring ; Errorsource: generic; Errornumber:  28 ; "
                  "Errorline:  0 ; Errordescription: full\r\n",
              ::testing::internal::GetCapturedStderr());
    ASSERT_EQ(1u, context.log().entries.size());
    EXPECT_EQ(platform::EventType::Error, context.log().entries[0].type);
    EXPECT_EQ("fkt_AddToFile of Modul mod_comparestring", context.log().entries[0].strings.at(2));
    EXPECT_EQ(service ? 0u : 1u, context.alerts().shown.size());
  }
}

// Each call stands for a run of its own: nothing is kept between them but error.log.
TEST(ErrorReport, AConditionOfEveryRunIsSaidAgainOnlyOnceOtherLinesPushedItOut) {
  TestContext context;
  const ReportedError standing{1, "Quillmark", "runs go unrecorded: no folder", 0};
  // Counts overlapping occurrences too, since each search resumes one byte after the previous hit.
  const auto count = [&](const std::string& text) {
    const std::string log = context.errorLog();
    std::size_t found = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
    return found;
  };
  const std::string said = "Errordescription: runs go unrecorded: no folder\r\n";
  // A thousand runs reporting the same condition leave a single line in error.log.
  for (int run = 0; run < 1000; ++run) sub_errorlogUnlessRecent(*context, "Main", standing);
  EXPECT_EQ(1u, count(said));

  // Another description, one that ends in the same words too, is its own.
  sub_errorlogUnlessRecent(*context, "Main", {1, "Quillmark", "unrecorded: no folder", 0});
  sub_errorlogUnlessRecent(*context, "Main", {1, "Quillmark", "other", 0});
  EXPECT_EQ(1u, count(said));
  // Only the second description's line has ": " straight before "unrecorded", so this proves it
  // was written as a line of its own.
  EXPECT_EQ(1u, count(": unrecorded: no folder\r\n"));
  EXPECT_EQ(1u, count(": other\r\n"));

  // 64 KiB of other lines later it is said again, once.
  for (int line = 0; line < 64; ++line) sub_errorlog(*context, "Main", {}, {1, "Quillmark", std::string(1024, 'x'), 0});
  for (int run = 0; run < 10; ++run) sub_errorlogUnlessRecent(*context, "Main", standing);
  EXPECT_EQ(2u, count(said));
}

TEST(ErrorReport, VersionTextHasThreeNumbers) {
  const std::string text = versionText();
  ASSERT_TRUE(text.starts_with("Version: "));
  // Two dots after "Version: " mean three numbers.
  EXPECT_EQ(2, std::count(text.begin(), text.end(), '.'));
}

TEST(Trap, ReportsTheExceptionWithTheLastStepReached) {
  TestContext context;
  Trap trap(*context, "fkt_test of Modul mod_test");
  try {
    trap.step(10);
    trap.step(20);
    // A std::system_error is reported with its category name as the source, its error value as the
    // number and its what() text as the description.
    throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory), "open /x");
  } catch (...) {
    trap.report();
  }
  try {
    // The same Trap is reused after a report, and the later step overrides the earlier one.
    trap.step(30);
    throw std::out_of_range("index 4");
  } catch (...) {
    trap.report("extra");
  }
  const std::string log = context.errorLog();
  EXPECT_NE(std::string::npos,
            log.find("fkt_test of Modul mod_test ; Errorsource: generic; Errornumber:  2 ; Errorline:  20 ; "
                     "Errordescription: open /x: No such file or directory\r\n"))
      << log;
  // Any other exception is reported with source "Quillmark" and number 1.
  EXPECT_NE(std::string::npos, log.find("Errorsource: Quillmark; Errornumber:  1 ; Errorline:  30 ; "
                                        "Errordescription: index 4\r\n"))
      << log;
}

TEST(Trap, NoExceptionGivesAnEmptyError) {
  // Called outside any catch, it yields number 0 and an empty source but keeps the given line.
  const ReportedError error = currentError(40);
  EXPECT_EQ(0, error.number);
  EXPECT_EQ(40, error.line);
  EXPECT_TRUE(error.source.empty());
}

}  // namespace
}  // namespace qm::services
