// Printing of text reports on a recorded print system.
#include "app/services/print/mod_print.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/services/program/tests/test_context.h"
#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/files/file_replace.h"
#include "platform/printing/print_system.h"

namespace qm::services {
namespace {

using platform::PageOrientation;

// Keeps every added entry in order; selected stays empty until selectItem is called, which is how
// the tests see that no entry was selected.
class RecordingList : public PrinterListControl {
 public:
  void addItem(const std::string& text) override { items.push_back(text); }
  void selectItem(std::size_t index) override { selected = index; }
  std::vector<std::string> items;
  std::optional<std::size_t> selected;
};

// Printer 1 and printer 2 are both installed, while the system default, and so the starting
// current printer, is "Plotter", a third name; this lets every test see that printing leaves the
// current printer alone.
class PrintFileTest : public ::testing::Test {
 protected:
  PrintFileTest() {
    context->options.printer = "Report PDF";
    context->options.printer2 = "Office";
  }

  // A report as a conversion hands it over: written, then open for reading.
  fileio::FileDescriptor report(const std::string& bytes) {
    // Every call writes the same file, so a descriptor from one call and the name passed to the
    // print call never refer to each other.
    const auto path = std::filesystem::path(context.folder()) / "written.csv";
    EXPECT_TRUE(platform::writeFileAtomically(path, bytes));
    return fileio::FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  }
  // The name handed over as the job's name; jobs are expected to carry only its last part, so
  // "<folder>/report.csv" gives the title "report.csv".
  std::string nameIn(const std::string& name) const { return (std::filesystem::path(context.folder()) / name).string(); }

  static platform::RecordingPrintSystem threePrinters() {
    platform::RecordingPrintSystem printers;
    printers.installed = {"Office", "Report PDF", "Plotter"};
    printers.systemDefault = "Plotter";
    return printers;
  }

  TestContext context;
  // Declared after context and before print, so print is built from both of them.
  platform::RecordingPrintSystem system = threePrinters();
  mod_print print{*context, system};
};

TEST_F(PrintFileTest, PrintsEveryLineWholeWithoutItsLineEnd) {
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"decimal commas stay in their line", "Time;Ch1;Ch2\r\n13:05:09;1,5;-2,25\r\n",
       {"Time;Ch1;Ch2", "13:05:09;1,5;-2,25"}},
      {"quotes and commas as written", "\"a, b\",c\n  indented, text\n", {"\"a, b\",c", "  indented, text"}},
      {"empty lines kept, last line without line end", "one\r\n\r\nthree", {"one", "", "three"}},
      {"line feeds alone", "x\ny\n", {"x", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Cleared before each case, so jobs[0] is always this case's job.
    system.jobs.clear();
    // The temporary descriptor from report() stays open until the end of this statement, so it is
    // open for the whole print call.
    ASSERT_TRUE(print.PrintFile(nameIn("report.csv"), report(c.bytes).get(), kOrientationPortrait));
    ASSERT_EQ(1u, system.jobs.size());
    EXPECT_EQ(c.expected, system.jobs[0].lines);
    EXPECT_EQ("Report PDF", system.jobs[0].printer);
    EXPECT_EQ("report.csv", system.jobs[0].title);
  }
  EXPECT_EQ("", context.errorLog());
}

TEST_F(PrintFileTest, PrintFile2UsesPrinter2AndTheOrientationArgument) {
  // One descriptor serves all three jobs, since each print reads the file from its start.
  const fileio::FileDescriptor customerText = report("line\r\n");
  const std::pair<int, PageOrientation> cases[] = {{kOrientationLandscape, PageOrientation::Landscape},
                                                   {kOrientationPortrait, PageOrientation::Portrait},
                                                   {0, PageOrientation::Portrait}};
  for (const auto& [argument, expected] : cases) {
    SCOPED_TRACE(argument);
    system.jobs.clear();
    ASSERT_TRUE(print.PrintFile2(nameIn("customer.txt"), customerText.get(), argument));
    ASSERT_EQ(1u, system.jobs.size());
    EXPECT_EQ("Office", system.jobs[0].printer);
    EXPECT_EQ(expected, system.jobs[0].orientation);
  }
}

// The name only titles the job: a FIFO there is never opened (that would
// wait for a writer), and the text is the descriptor's whole file whatever
// its offset, for each printer in turn.
TEST_F(PrintFileTest, PrintsTheDescriptorsFileFromItsStartNeverTheFileAtItsName) {
  const std::string name = nameIn("report.csv");
  // A FIFO at the job's name: opening it for reading would block with no writer, so the test would
  // hang if printing opened the name.
  ASSERT_EQ(0, ::mkfifo(name.c_str(), 0600));
  const fileio::FileDescriptor written(::open(nameIn("written.csv").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  // writeAll leaves the offset at the file's end; both jobs still get the whole text, so reading
  // starts at the file's start.
  ASSERT_TRUE(fileio::writeAll(written.get(), "Time;Ch1\r\n13:05:09;1,5\r\n"));

  ASSERT_TRUE(print.PrintFile(name, written.get(), kOrientationPortrait));
  ASSERT_TRUE(print.PrintFile2(name, written.get(), kOrientationPortrait));
  ASSERT_EQ(2u, system.jobs.size());
  for (const auto& job : system.jobs) {
    EXPECT_EQ((std::vector<std::string>{"Time;Ch1", "13:05:09;1,5"}), job.lines);
    EXPECT_EQ("report.csv", job.title);
  }
  EXPECT_EQ("", context.errorLog());
}

TEST_F(PrintFileTest, PrinterNotInstalledFailsQuietlyAndPrintsNothing) {
  const fileio::FileDescriptor file = report("a;b\r\n");
  // The empty name, an unknown name, a case difference and a trailing space all fail the exact
  // match.
  for (const char* name : {"", "Missing", "report pdf", "Report PDF "}) {
    SCOPED_TRACE(name);
    context->options.printer = name;
    EXPECT_FALSE(print.PrintFile(nameIn("report.csv"), file.get(), kOrientationPortrait));
  }
  EXPECT_TRUE(system.jobs.empty());
  EXPECT_EQ("Plotter", print.currentPrinter());
  EXPECT_EQ("", context.errorLog());
  EXPECT_TRUE(context.alerts().shown.empty());
}

TEST_F(PrintFileTest, UnreadableFileOrRefusedJobIsReportedAsFailure) {
  // The output that could not be opened comes as no descriptor.
  EXPECT_FALSE(print.PrintFile(nameIn("gone.csv"), -1, kOrientationPortrait));
  EXPECT_NE(std::string::npos, context.errorLog().find("PrintFile() ")) << context.errorLog();
  EXPECT_NE(std::string::npos, context.errorLog().find("cannot read the file " + nameIn("gone.csv")))
      << context.errorLog();

  // The recording system refuses every job from now on with this text.
  system.failure = "printer stopped";
  EXPECT_FALSE(print.PrintFile2(nameIn("report.csv"), report("a\r\n").get(), kOrientationPortrait));
  const std::string log = context.errorLog();
  EXPECT_NE(std::string::npos, log.find("PrintFile2() ")) << log;
  EXPECT_NE(std::string::npos, log.find("printer stopped")) << log;
  // One alert for each reported failure: the unreadable file and the refused job.
  EXPECT_EQ(2u, context.alerts().shown.size());
  EXPECT_TRUE(system.jobs.empty());
  EXPECT_EQ("Plotter", print.currentPrinter());
}

TEST_F(PrintFileTest, EmptyFileSucceedsWithoutAJob) {
  // An empty file yields no lines, so no job is sent, yet the call counts as a success.
  EXPECT_TRUE(print.PrintFile(nameIn("empty.csv"), report("").get(), kOrientationPortrait));
  EXPECT_TRUE(system.jobs.empty());
}

TEST_F(PrintFileTest, SetPrinterTakesOnlyAnInstalledNameOfExactCase) {
  EXPECT_EQ("Plotter", print.currentPrinter());
  EXPECT_TRUE(print.fkt_setprinter("Office"));
  EXPECT_EQ("Office", print.currentPrinter());
  // Lower case "office" is refused like names that do not exist.
  for (const char* name : {"office", "Nowhere", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(print.fkt_setprinter(name));
    EXPECT_EQ("Office", print.currentPrinter());
  }
  ASSERT_TRUE(print.PrintFile(nameIn("report.csv"), report("a\n").get(), kOrientationPortrait));
  EXPECT_EQ("Office", print.currentPrinter());
}

TEST_F(PrintFileTest, PrinterListInSystemOrderWithTheCurrentPrinterSelected) {
  RecordingList list;
  print.sub_fillprinterlist(list);
  EXPECT_EQ(system.installed, list.items);
  // Index 2 is "Plotter" in the installed order.
  EXPECT_EQ(std::optional<std::size_t>(2), list.selected);

  // A default that is not installed leaves the new object's current printer uninstalled, so the
  // list is filled but nothing is selected.
  system.systemDefault = "Gone";
  mod_print withoutDefault(*context, system);
  RecordingList unselected;
  withoutDefault.sub_fillprinterlist(unselected);
  EXPECT_EQ(system.installed, unselected.items);
  EXPECT_FALSE(unselected.selected);

  // With no printers at all the list stays empty and nothing is selected.
  platform::RecordingPrintSystem none;
  mod_print noPrinters(*context, none);
  RecordingList empty;
  noPrinters.sub_fillprinterlist(empty);
  EXPECT_TRUE(empty.items.empty());
  EXPECT_FALSE(empty.selected);
}

TEST(PrintPdf, SendsTheFileToTheNamedOrDefaultPrinterOnly) {
  TestContext context;
  platform::RecordingPrintSystem printers;
  printers.installed = {"Office", "Report PDF"};
  printers.systemDefault = "Office";
  mod_print print(*context, printers);

  EXPECT_EQ(PdfJobResult::Submitted, print.PrintPdf("Report PDF", "/tmp/page1.pdf", "RUN1.xlsx"));
  // The empty name goes to the default, "Office", without making it current in a way that changes
  // currentPrinter.
  EXPECT_EQ(PdfJobResult::Submitted, print.PrintPdf("", "/tmp/page2.pdf", "RUN1.xlsx"));
  ASSERT_EQ(2u, printers.pdfJobs.size());
  EXPECT_EQ("Report PDF", printers.pdfJobs[0].printer);
  EXPECT_EQ("RUN1.xlsx", printers.pdfJobs[0].title);
  EXPECT_EQ("/tmp/page1.pdf", printers.pdfJobs[0].file);
  EXPECT_EQ("Office", printers.pdfJobs[1].printer);
  EXPECT_EQ("Office", print.currentPrinter());  // never switched

  EXPECT_EQ(PdfJobResult::UnknownPrinter, print.PrintPdf("Gone", "/tmp/page3.pdf", "RUN1.xlsx"));
  // With no default, an empty name has nowhere to go.
  printers.systemDefault.clear();
  EXPECT_EQ(PdfJobResult::UnknownPrinter, print.PrintPdf("", "/tmp/page3.pdf", "RUN1.xlsx"));
  EXPECT_EQ("", context.errorLog());

  printers.failure = "queue stopped";
  EXPECT_EQ(PdfJobResult::Refused, print.PrintPdf("Office", "/tmp/page4.pdf", "RUN1.xlsx"));
  EXPECT_NE(std::string::npos, context.errorLog().find("PrintPdf()"));
  // Still two: neither unknown printers nor the refused job added a recorded job.
  EXPECT_EQ(2u, printers.pdfJobs.size());
}

}  // namespace
}  // namespace qm::services
