// The program Quillmark printing a CSV report on the private queue of
// with_test_printer.sh, the page read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/startup/exit_status.h"
#include "app/startup/tests/program_folder.h"
#include "testsupport/damage.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/test_print_queue.h"

namespace qm::startup {
namespace {

namespace fs = std::filesystem;

// The queue name and the file its printout lands in come from the environment that
// with_test_printer.sh sets up.
TEST(PrintProgram, PrintedReportIsTheConvertedOutput) {
  const char* queue = std::getenv("QM_TEST_PRINTER");
  const char* output = std::getenv("QM_TEST_PRINTER_OUTPUT");
  ASSERT_TRUE(queue && output) << "run the test through with_test_printer.sh";
  ProgramFolder dir;

  constexpr std::int32_t kStart = 1'716'537'600;  // 2024-05-24 08:00:00 UTC
  testsupport::QnFileDescription file;
  file.startEndTime = {kStart, 0, kStart + 1, 0};
  file.channels = {{.tag = "TI501", .name = "Temperature", .unit = "degC", .width = 2}};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  // One channel with two scans one second apart; their values 205 and 215 are what the printed
  // page must show.
  fifo.scans = {{0, kStart, 0, {{0, 205}}}, {0, kStart + 1, 0, {{0, 215}}}};
  file.units = {{.fifos = {fifo}}};
  const auto source = dir / "in" / "run.qnd";
  testsupport::writeImage(source, testsupport::buildQnFile(file).bytes);
  // Printing goes to the test's queue, and delreportfile asks for the report file to be removed
  // once printed.
  dir.writeOptions("targetformat=0\r\nprintfile=1\r\nprinter=" + std::string(queue) + "\r\ndelreportfile=1\r\n");

  // Counting the jobs first lets the check look only at the job this run adds.
  const auto jobsBefore = testsupport::printJobIds(queue).size();
  // An empty /SUBFOLDER: keeps the output directly in the "out" folder, where run.csv is looked
  // for below.
  ASSERT_EQ(kExitConverted, dir.run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"}))
      << dir.lastOutput;
  // The cells are separated by ";" because writeOptions sets that list separator.
  EXPECT_TRUE(testsupport::printedOneJobHolding(queue, jobsBefore, output,
                                                {"\"Name\";;\"TI501\"", "\"Unit\";;\"degC\"", ";205;", ";215;"}));
  // Printed, so the report was deleted as asked.
  EXPECT_FALSE(fs::exists(dir / "out" / "run.csv"));
}

}  // namespace
}  // namespace qm::startup
