// The printers of this machine and print jobs of plain text lines.
#pragma once

#include <string>
#include <vector>

namespace qm::platform {

enum class PageOrientation { Portrait, Landscape };

// One job: every line is printed whole, wrapped at the right margin when it
// is wider than the page; a new page starts when the current one is full.
struct TextPrintJob {
  std::string printer;  // device name, exactly as the print system lists it
  std::string title;    // the job's name in the printer's queue
  std::vector<std::string> lines;
  PageOrientation orientation = PageOrientation::Portrait;
};

// One job of a finished PDF file (a workbook's pages), sent as it is.
struct PdfPrintJob {
  std::string printer;  // device name, exactly as the print system lists it
  std::string title;    // the job's name in the printer's queue
  std::string file;     // path of the PDF file
};

// The print system's id of an accepted job; 0 with `error` saying why when
// the job was not accepted.
struct PrintSubmission {
  int jobId = 0;
  std::string error;
};

class PrintSystem {
 public:
  virtual ~PrintSystem() = default;
  // Device names of the installed printers in the print system's order;
  // empty when there are none or the print system cannot be reached.
  virtual std::vector<std::string> printers() = 0;
  // The device name of the system's default printer, empty when there is none.
  virtual std::string defaultPrinter() = 0;
  virtual PrintSubmission print(const TextPrintJob& job) = 0;
  virtual PrintSubmission printPdf(const PdfPrintJob& job) = 0;
};

// A fixed set of printers that keeps the jobs for tests; a job for a printer
// not in the set, or any job while `failure` is set, is refused.
class RecordingPrintSystem : public PrintSystem {
 public:
  std::vector<std::string> printers() override { return installed; }
  std::string defaultPrinter() override { return systemDefault; }
  PrintSubmission print(const TextPrintJob& job) override { return keep(jobs, job); }
  PrintSubmission printPdf(const PdfPrintJob& job) override { return keep(pdfJobs, job); }

  std::vector<std::string> installed;
  std::string systemDefault;
  std::string failure;
  std::vector<TextPrintJob> jobs;
  std::vector<PdfPrintJob> pdfJobs;

 private:
  // Text and PDF jobs share one numbering, as in a real queue.
  template <typename Job>
  PrintSubmission keep(std::vector<Job>& kept, const Job& job) {
    if (!failure.empty()) return {0, failure};
    for (const auto& name : installed) {
      if (name == job.printer) {
        kept.push_back(job);
        return {static_cast<int>(jobs.size() + pdfJobs.size()), {}};
      }
    }
    return {0, "The printer or class does not exist."};
  }
};

}  // namespace qm::platform
