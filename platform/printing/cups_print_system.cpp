/*
 * Speaks to the CUPS scheduler over its default connection. print first asks the printer for its
 * default paper, which also refuses an unknown printer, and then lays the text out through
 * textPdf; printPdf reads a finished file whole. Both hand the bytes to submitPdf, which creates a
 * job, sends one document and cancels the job when a later step fails, so each call returns either
 * a job id or a reason.
 */
#include "platform/printing/cups_print_system.h"

#include <cups/cups.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <variant>

#include "platform/printing/pdf_text_document.h"

namespace qm::platform {
namespace {

struct IppDelete {
  void operator()(ipp_t* message) const { ippDelete(message); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

// PWG media sizes come in hundredths of a millimetre: na_letter_8.5x11in is 21590 by 27940, which
// becomes 215.9 by 279.4 mm.
constexpr double kHundredthsOfMm = 100;

std::string lastCupsError() {
  const char* text = cupsLastErrorString();
  return text && *text ? text : "the print system did not say why";
}

// The printer's default paper, or the reason the printer cannot be asked.
std::variant<PaperSize, std::string> defaultPaper(const std::string& printer) {
  char uri[HTTP_MAX_URI];
  if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                       printer.c_str()) != HTTP_URI_STATUS_OK) {
    return "not a printer name: " + printer;
  }
  // cupsDoRequest frees the request itself, so only the response is owned here.
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "media-default");
  const IppMessage response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  // Statuses up to IPP_STATUS_OK_CONFLICTING are forms of success.
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return lastCupsError();
  PaperSize paper;  // A4 when the printer names no size we know
  if (ipp_attribute_t* media = ippFindAttribute(response.get(), "media-default", IPP_TAG_ZERO)) {
    const char* name = ippGetString(media, 0, nullptr);
    // An unknown name gives no media, and a size with no width or length is skipped, so the A4
    // default stays.
    if (pwg_media_t* size = name ? pwgMediaForPWG(name) : nullptr; size && size->width > 0 && size->length > 0) {
      paper = {size->width / kHundredthsOfMm, size->length / kHundredthsOfMm};
    }
  }
  return paper;
}

// Sends one PDF document as a job of its own; the scheduler refuses an
// unknown printer.
PrintSubmission submitPdf(const std::string& printer, const std::string& title, const std::string& pdf) {
  const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), 0, nullptr);
  if (id == 0) return {0, lastCupsError()};
  // A job the scheduler holds without its document would block the queue.
  const auto abandon = [&] {
    PrintSubmission failed{0, lastCupsError()};
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), id, 0);
    return failed;
  };
  // The trailing 1 marks this as the job's last document, and HTTP_STATUS_CONTINUE means the
  // scheduler is waiting for its bytes.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), id, title.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    return abandon();
  }
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
    // The started document is finished before the cancel, so the connection is not left in the
    // middle of a request.
    cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str());
    return abandon();
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) > IPP_STATUS_OK_CONFLICTING) return abandon();
  return {id, {}};
}

}  // namespace

std::vector<std::string> CupsPrintSystem::printers() {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  const IppMessage response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  std::vector<std::string> names;
  // An unreachable scheduler gives no response and so an empty list, with no reason kept.
  if (!response) return names;
  // Each printer in the response carries its own printer-name attribute, so the search goes on
  // until none is left.
  for (ipp_attribute_t* name = ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME); name;
       name = ippFindNextAttribute(response.get(), "printer-name", IPP_TAG_NAME)) {
    if (const char* text = ippGetString(name, 0, nullptr)) names.emplace_back(text);
  }
  return names;
}

std::string CupsPrintSystem::defaultPrinter() {
  const char* name = cupsGetDefault2(CUPS_HTTP_DEFAULT);
  return name ? name : "";
}

PrintSubmission CupsPrintSystem::print(const TextPrintJob& job) {
  if (job.printer.empty()) return {0, "no printer named"};
  const auto paper = defaultPaper(job.printer);
  if (const auto* error = std::get_if<std::string>(&paper)) return {0, *error};
  const auto pdf = textPdf(job.lines, job.title, job.orientation, std::get<PaperSize>(paper));
  if (!pdf) return {0, "the pages could not be laid out (no window system)"};
  return submitPdf(job.printer, job.title, *pdf);
}

PrintSubmission CupsPrintSystem::printPdf(const PdfPrintJob& job) {
  if (job.printer.empty()) return {0, "no printer named"};
  std::ifstream file(job.file, std::ios::binary);
  if (!file) return {0, "cannot read " + job.file};
  const std::string pdf((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Only an unreadable or empty file is refused; any other bytes go to the printer as they are.
  if (file.bad() || pdf.empty()) return {0, "no PDF in " + job.file};
  return submitPdf(job.printer, job.title, pdf);
}

}  // namespace qm::platform
