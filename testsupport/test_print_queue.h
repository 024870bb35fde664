// The private print queue of with_test_printer.sh as tests see it: its jobs
// and the text of what it printed last.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::testsupport {

// The ids of every job the queue has had.
std::vector<int> printJobIds(const std::string& queue);
// Waits (at most a minute) until the newest job of the queue has left the
// scheduler.
::testing::AssertionResult newestPrintJobCompleted(const std::string& queue);
// The text of a PDF file as pdftotext reads it, page by page.
std::string pdfText(const std::string& pdf);
// Whether the queue took exactly one job since it had `jobsBefore`, the job
// was done, and what it printed into `pdf` holds each of `texts`.
::testing::AssertionResult printedOneJobHolding(const std::string& queue, std::size_t jobsBefore,
                                                const std::string& pdf, const std::vector<std::string>& texts);

}  // namespace qm::testsupport
