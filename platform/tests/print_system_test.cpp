/*
 * Checks that the recording print system numbers plain and PDF jobs in one sequence, keeps PDF
 * jobs only for installed printers, and refuses others with job id 0 and an error.
 */
#include "platform/printing/print_system.h"

#include <gtest/gtest.h>

namespace qm::platform {
namespace {

TEST(RecordingPrintSystemTest, KeepsPdfJobsForKnownPrintersOnly) {
  RecordingPrintSystem system;
  system.installed = {"Office", "Lab"};
  EXPECT_EQ(1, system.print({"Office", "report", {"a"}}).jobId);
  const auto kept = system.printPdf({"Lab", "book.xls", "/tmp/book.pdf"});
  EXPECT_EQ(2, kept.jobId) << "one numbering for both kinds";
  ASSERT_EQ(1u, system.pdfJobs.size());
  EXPECT_EQ("/tmp/book.pdf", system.pdfJobs[0].file);

  const auto refused = system.printPdf({"Nowhere", "book.xls", "/tmp/book.pdf"});
  EXPECT_EQ(0, refused.jobId);
  EXPECT_FALSE(refused.error.empty());
  // With a failure set, even a known printer's job is refused with that text, so one PDF job stays
  // kept.
  system.failure = "scheduler down";
  EXPECT_EQ("scheduler down", system.printPdf({"Lab", "book.xls", "/tmp/book.pdf"}).error);
  EXPECT_EQ(1u, system.pdfJobs.size());
}

}  // namespace
}  // namespace qm::platform
