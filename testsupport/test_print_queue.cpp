/*
 * Reads a print queue's jobs through CUPS and checks what a print produced. printedOneJobHolding
 * compares the job count with an earlier count, then waits through newestPrintJobCompleted for the
 * newest job to reach a final state. It then reads the printed PDF's text with pdftotext and looks
 * for each expected string.
 */
#include "testsupport/test_print_queue.h"

#include <cups/cups.h>

#include <chrono>
#include <thread>

#include "testsupport/command_output.h"

namespace qm::testsupport {

std::vector<int> printJobIds(const std::string& queue) {
  cups_job_t* jobs = nullptr;
  // A myjobs flag of 0 with CUPS_WHICHJOBS_ALL lists finished jobs of every user, so the count
  // only grows as jobs arrive.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(jobs[i].id);
  cupsFreeJobs(count, jobs);
  return ids;
}

::testing::AssertionResult newestPrintJobCompleted(const std::string& queue) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int newest = -1;
    for (int i = 0; i < count; ++i) {
      // The newest job is taken to be the one with the highest id.
      if (newest < 0 || jobs[i].id > jobs[newest].id) newest = i;
    }
    // With no job the state is only a placeholder: the failure just below returns first, after the
    // list has been freed.
    const ipp_jstate_t state = newest < 0 ? IPP_JSTATE_PENDING : jobs[newest].state;
    cupsFreeJobs(count, jobs);
    if (newest < 0) return ::testing::AssertionFailure() << "no job on " << queue;
    if (state == IPP_JSTATE_COMPLETED) return ::testing::AssertionSuccess();
    // Completed was handled above, so a state at or past canceled here means canceled or aborted.
    // Held and stopped fail at once instead of being waited on.
    if (state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_HELD || state >= IPP_JSTATE_CANCELED) {
      return ::testing::AssertionFailure() << "the job ended in IPP job state " << state;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure() << "the job was not done within 60 s (state " << state << ")";
    }
    // Polls every 50 ms until the job reaches a final state or the deadline passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string pdfText(const std::string& pdf) {
  const auto output = runCommand({"pdftotext", "-enc", "UTF-8", pdf, "-"});
  // EXPECT records the failure but still returns the text, so a caller's search for expected text
  // fails too.
  EXPECT_EQ(0, output.status) << "pdftotext failed (run scripts/setup, package poppler-utils): " << output.text;
  return output.text;
}

::testing::AssertionResult printedOneJobHolding(const std::string& queue, std::size_t jobsBefore,
                                                const std::string& pdf, const std::vector<std::string>& texts) {
  const std::size_t jobs = printJobIds(queue).size();
  // Exactly one new job must have appeared: with jobsBefore 4, a count of 5 passes.
  if (jobs != jobsBefore + 1) return ::testing::AssertionFailure() << jobs - jobsBefore << " jobs instead of one";
  if (auto done = newestPrintJobCompleted(queue); !done) return done;
  const std::string page = pdfText(pdf);
  for (const std::string& text : texts) {
    if (page.find(text) == std::string::npos) return ::testing::AssertionFailure() << text << " not in\n" << page;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qm::testsupport
