// Printing of text reports through a real CUPS scheduler with a PDF queue,
// read back with pdftotext. Run through with_test_printer.sh, which starts
// the scheduler and names the queue and its output file.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/services/print/mod_print.h"
#include "app/services/program/tests/test_context.h"
#include "fileio/file_descriptor.h"
#include "platform/printing/cups_print_system.h"
#include "platform/files/file_replace.h"
#include "testsupport/test_print_queue.h"

namespace qm::services {
namespace {

// An unset variable gives an empty string, which SetUp then stops on with a hint.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The standard output of a command, with its exit status.
struct CommandOutput {
  int status = -1;
  std::string text;
};

// Standard error is joined to the output so failure text can be shown; status stays -1 when the
// pipe cannot be opened, and otherwise holds pclose's wait status, 0 for a clean exit.
CommandOutput run(const std::string& command) {
  CommandOutput output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  // Reads until fread returns 0, at end of output or on a read error.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.text.append(buffer, got);
  output.status = ::pclose(pipe);
  return output;
}

// Makes pdftotext lines comparable to report lines: "\f13:05:09;1,5  \r" becomes "13:05:09;1,5".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    std::erase(line, '\f');  // pdftotext ends each page with a form feed
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    result.push_back(line);
  }
  return result;
}

class PrintCupsTest : public ::testing::Test {
 protected:
  // Both printers point at the one test queue; the old output is removed so a later existence
  // check sees only this test's job.
  void SetUp() override {
    ASSERT_FALSE(queue.empty()) << "QM_TEST_PRINTER is not set: run the test through with_test_printer.sh";
    ASSERT_FALSE(output.empty()) << "QM_TEST_PRINTER_OUTPUT is not set: run the test through with_test_printer.sh";
    std::filesystem::remove(output);
    context->options.printer = queue;
    context->options.printer2 = queue;
  }

  // Prints `bytes` as a conversion hands its output over: open for reading.
  bool printReport(bool (mod_print::*printOn)(const std::string&, int, int), const std::string& bytes,
                   int orientation) {
    const auto path = std::filesystem::path(context.folder()) / "report.csv";
    EXPECT_TRUE(platform::writeFileAtomically(path, bytes));
    const fileio::FileDescriptor report(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return (print.*printOn)(path, report.get(), orientation);
  }

  // The text of the queue's last output, page by page as pdftotext reads it.
  std::string printedText() { return testsupport::pdfText(output); }

  // Width over height of the box pdftotext finds around the word: above 1
  // when the text runs across the sheet, below 1 when it runs along a
  // landscape page turned onto upright paper.
  double wordAspect(const std::string& word) {
    // The -bbox form prints one element per word with its box coordinates, read back below with
    // sscanf.
    const auto result = run("pdftotext -bbox '" + output + "' -");
    EXPECT_EQ(0, result.status) << "pdftotext failed (run scripts/setup, package poppler-utils): " << result.text;
    for (const auto& line : lines(result.text)) {
      double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
      // Requiring yMax > yMin keeps the division from using a zero height; a box 100 wide and 10
      // high gives 10.
      if (line.find(">" + word + "<") != std::string::npos &&
          std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin,
                      &xMax, &yMax) == 4 &&
          yMax > yMin) {
        return (xMax - xMin) / (yMax - yMin);
      }
    }
    // The test has already failed here; the returned 0 only ends the search.
    ADD_FAILURE() << "no word " << word << " in " << result.text;
    return 0;
  }

  const std::string queue = environment("QM_TEST_PRINTER");
  const std::string output = environment("QM_TEST_PRINTER_OUTPUT");
  TestContext context;
  // The real scheduler; print is declared after it, so the current printer starts as the
  // scheduler's default.
  platform::CupsPrintSystem system;
  mod_print print{*context, system};
};

TEST_F(PrintCupsTest, PrinterListAndDefaultComeFromTheScheduler) {
  const auto printers = system.printers();
  EXPECT_EQ(std::vector<std::string>{queue}, printers);
  EXPECT_EQ(queue, system.defaultPrinter());
  EXPECT_EQ(queue, print.currentPrinter());
}

TEST_F(PrintCupsTest, ReportArrivesWithEveryLineWhole) {
  std::string bytes = "Date;Time;Temperature °C;Pressure\r\n";
  std::vector<std::string> expected = {"Date;Time;Temperature °C;Pressure"};
  // Enough lines for several pages; every one holds decimal commas.
  for (int row = 1; row <= 130; ++row) {
    const std::string line = "24.05.2024;13:05:" + std::to_string(row % 60) + ";" + std::to_string(row) + ",5;-" +
                             std::to_string(row) + ",25";
    bytes += line + "\r\n";
    expected.push_back(line);
  }
  bytes += "\"quoted, with commas\",end";
  expected.push_back("\"quoted, with commas\",end");

  ASSERT_TRUE(printReport(&mod_print::PrintFile, bytes, kOrientationPortrait)) << context.errorLog();
  // Waits for the job to complete before its output is read.
  ASSERT_TRUE(testsupport::newestPrintJobCompleted(queue));
  const auto printed = lines(printedText());
  for (const auto& line : expected) {
    // Each line is looked for anywhere in the printed text, so its page does not matter.
    EXPECT_NE(printed.end(), std::find(printed.begin(), printed.end(), line)) << "missing line: " << line;
  }
  EXPECT_GT(wordAspect("Date;Time;Temperature"), 1) << "portrait lines run across the sheet";
}

TEST_F(PrintCupsTest, LineWiderThanThePageWrapsInsteadOfBeingCut) {
  std::string longLine;
  // Sixty fields like "w7;7,5 " make one line far wider than a page.
  for (int word = 1; word <= 60; ++word) longLine += "w" + std::to_string(word) + ";" + std::to_string(word) + ",5 ";
  ASSERT_TRUE(printReport(&mod_print::PrintFile, "first\r\n" + longLine + "\r\nlast", kOrientationPortrait))
      << context.errorLog();
  ASSERT_TRUE(testsupport::newestPrintJobCompleted(queue));
  std::string printed;
  // Joining the lines with spaces undoes wrapping at spaces, so each field is found whole and
  // after the one before it.
  for (const auto& line : lines(printedText())) printed += line + " ";
  std::size_t from = printed.find("first");
  ASSERT_NE(std::string::npos, from) << printed;
  for (int word = 1; word <= 60; ++word) {
    const std::string expected = "w" + std::to_string(word) + ";" + std::to_string(word) + ",5 ";
    from = printed.find(expected, from);
    ASSERT_NE(std::string::npos, from) << "missing or out of order: " << expected << " in " << printed;
  }
  EXPECT_NE(std::string::npos, printed.find("last", from));
}

TEST_F(PrintCupsTest, LandscapeReportPrintsOnLandscapePages) {
  ASSERT_TRUE(printReport(&mod_print::PrintFile2, "wide;report\r\n", kOrientationLandscape)) << context.errorLog();
  ASSERT_TRUE(testsupport::newestPrintJobCompleted(queue));
  const auto printed = lines(printedText());
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ("wide;report", printed[0]);
  EXPECT_LT(wordAspect("wide;report"), 1) << "landscape lines run along the sheet";
}

TEST_F(PrintCupsTest, UnknownPrinterFailsAndPrintsNothing) {
  // The queue's job ids before the attempt, to show that no job was added.
  const auto before = testsupport::printJobIds(queue);
  context->options.printer = "NoSuchQueue";
  EXPECT_FALSE(printReport(&mod_print::PrintFile, "a;b\r\n", kOrientationPortrait));
  EXPECT_EQ(before, testsupport::printJobIds(queue));
  EXPECT_FALSE(std::filesystem::exists(output));

  // Calls the scheduler directly with an unknown queue: no job id, an error text, and no new job
  // in the test queue.
  const auto refused = system.print({"NoSuchQueue", "report.csv", {"a;b"}, platform::PageOrientation::Portrait});
  EXPECT_EQ(0, refused.jobId);
  EXPECT_FALSE(refused.error.empty());
  EXPECT_EQ(before, testsupport::printJobIds(queue));
}

}  // namespace
}  // namespace qm::services
