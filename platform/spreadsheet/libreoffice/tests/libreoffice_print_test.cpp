// Printing a workbook: its PDF, of one sheet or of all, sent as a PDF job to
// the private queue of with_test_printer.sh and read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/printing/cups_print_system.h"
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_print_queue.h"
#include "testsupport/uno_template_builder.h"

namespace qm::platform::libreoffice {
namespace {

TEST(LibreOfficePrintTest, OneSheetOrTheWholeWorkbookIsPrinted) {
  // with_test_printer.sh sets these: the private queue's name and the file the queue writes each
  // printed job to.
  const char* queue = std::getenv("QM_TEST_PRINTER");
  const char* output = std::getenv("QM_TEST_PRINTER_OUTPUT");
  ASSERT_TRUE(queue && output) << "run the test through with_test_printer.sh";
  testsupport::TempDir folder;
  const std::string book = (folder / "book.xlsx").string();
  testsupport::TemplateSpec spec;
  spec.sheets = {{"Data"}, {"Second"}};
  // Each sheet gets its own text, so the printed PDF shows which sheets it holds; the check on
  // sheet 2 shows the first number picks the sheet.
  spec.cells = {{{1, 1, 1}, std::string("Alpha sheet text")}, {{2, 1, 1}, std::string("Beta sheet text")}};
  testsupport::UnoTemplateBuilder().build(spec, book);

  LibreOfficeOffice office;
  auto started = office.start();
  ASSERT_TRUE(started.session) << started.error;
  auto& session = *started.session;
  ASSERT_TRUE(session.open(book, OpenAs::Workbook, Macros::Off).ok());
  CupsPrintSystem printers;
  // Exports the PDF, sends it as a job, waits for the newest job on the queue to complete, and
  // returns the text of what the queue printed.
  const auto print = [&](int sheet) {
    const std::string pdf = (folder / ("sheet" + std::to_string(sheet) + ".pdf")).string();
    // Sheet 0 stands for the whole workbook, as the second check expects both texts.
    const auto exported = session.exportPdf(pdf, sheet);
    EXPECT_TRUE(exported.ok()) << exported.message;
    const auto job = printers.printPdf({queue, "book.xlsx", pdf});
    EXPECT_GT(job.jobId, 0) << job.error;
    EXPECT_TRUE(testsupport::newestPrintJobCompleted(queue));
    return testsupport::pdfText(output);
  };

  // The single sheet is printed first; its output must lack the other sheet's text.
  const std::string second = print(2);
  EXPECT_NE(std::string::npos, second.find("Beta sheet text")) << second;
  EXPECT_EQ(std::string::npos, second.find("Alpha sheet text")) << second;
  const std::string all = print(0);
  EXPECT_NE(std::string::npos, all.find("Alpha sheet text")) << all;
  EXPECT_NE(std::string::npos, all.find("Beta sheet text")) << all;
  // The session is ended explicitly, so a failed quit fails the test.
  EXPECT_TRUE(session.quit().ok());
}

}  // namespace
}  // namespace qm::platform::libreoffice
