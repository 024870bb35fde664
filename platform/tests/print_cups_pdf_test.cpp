// PDF jobs through a real CUPS scheduler: run through with_test_printer.sh,
// which starts the scheduler with a PDF queue and names its output file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/printing/cups_print_system.h"
#include "platform/printing/pdf_text_document.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_print_queue.h"

namespace qm::platform {
namespace {

// An unset variable reads as an empty string, which is what SetUp tests the queue name against.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class CupsPdfJobTest : public ::testing::Test {
 protected:
  // Each test fails here at once unless the queue is named. The old output file is removed so that
  // the text read afterwards comes from this test's job alone.
  void SetUp() override {
    ASSERT_FALSE(queue.empty()) << "QM_TEST_PRINTER is not set: run the test through with_test_printer.sh";
    std::filesystem::remove(output);
  }

  // Both are read when the fixture is built, before SetUp runs, so the queue check sees the value
  // already in place.
  const std::string queue = environment("QM_TEST_PRINTER");
  const std::string output = environment("QM_TEST_PRINTER_OUTPUT");
  testsupport::TempDir folder;
  CupsPrintSystem system;
};

TEST_F(CupsPdfJobTest, PdfFileArrivesOnTheQueueAsItIs) {
  const auto pdf = textPdf({"Workbook page", "second line"}, "book", PageOrientation::Portrait, {});
  ASSERT_TRUE(pdf);
  const auto file = folder / "book.pdf";
  std::ofstream(file, std::ios::binary) << *pdf;

  // The title "book.xls" differs from the file name. A job id above zero means the scheduler
  // accepted the job; otherwise the error text is printed.
  const auto submitted = system.printPdf({queue, "book.xls", file.string()});
  ASSERT_GT(submitted.jobId, 0) << submitted.error;
  // The output file is read only after the newest job on the queue has completed, so the whole PDF
  // is there.
  ASSERT_TRUE(testsupport::newestPrintJobCompleted(queue));
  const std::string printed = testsupport::pdfText(output);
  EXPECT_NE(std::string::npos, printed.find("Workbook page")) << printed;
  EXPECT_NE(std::string::npos, printed.find("second line")) << printed;
}

TEST_F(CupsPdfJobTest, UnknownPrinterAndMissingFileAreRefused) {
  const auto before = testsupport::printJobIds(queue);
  const auto pdf = textPdf({"x"}, "x", PageOrientation::Portrait, {});
  ASSERT_TRUE(pdf);
  const auto file = folder / "x.pdf";
  std::ofstream(file, std::ios::binary) << *pdf;

  // A refusal gives job id 0 and a non-empty error, both for an unknown queue and for a missing
  // file.
  const auto unknown = system.printPdf({"NoSuchQueue", "x", file.string()});
  EXPECT_EQ(0, unknown.jobId);
  EXPECT_FALSE(unknown.error.empty());
  const auto missing = system.printPdf({queue, "x", (folder / "missing.pdf").string()});
  EXPECT_EQ(0, missing.jobId);
  EXPECT_FALSE(missing.error.empty());
  // The queue's job list is the same as before, so neither refused request queued anything.
  EXPECT_EQ(before, testsupport::printJobIds(queue));
}

}  // namespace
}  // namespace qm::platform
