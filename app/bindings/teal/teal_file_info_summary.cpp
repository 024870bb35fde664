// fkt_ReadTealFileInfo: the summary of a Teal file in a page's file-information list.
#include <array>

#include "app/bindings/core/file_info/file_info_summary.h"
#include "app/bindings/teal/teal_binding.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

constexpr std::size_t kSignatures = 3;

}  // namespace

bool DllTealFileAccess::fkt_ReadTealFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo) {
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  ClearTealInfo(info, batch);
  std::array<TealSignature, kSignatures> signatures;
  bool readable = false;
  {
    const Hold hold(*this, FileName);  // one open for every read
    // && stops at the first failed read, so a header failure leaves the batch record as cleared
    // above and the signatures as constructed; the signature loop likewise stops at the first slot
    // that fails.
    readable = TealGetInfo(0, FileName, info) && TealGetBatchInfo(0, FileName, batch);
    for (std::size_t k = 0; readable && k < kSignatures; ++k) {
      readable = TealGetSignData(0, FileName, static_cast<std::int32_t>(k), signatures[k]);
    }
  }
  // Every read is done above, outside this trap; the procedure only writes the list, and readable
  // tells startFileSummary whether the file could be read.
  return procedure(
      "fkt_ReadTealFileInfo()", false, [] {},
      [&](services::Trap& trap) {
        if (!startFileSummary(lst_fileinfo, readable)) return false;
        // Any positive CRC status marks the list as damaged; zero or negative does not.
        markFileDamage(lst_fileinfo, info.crcstatus > 0);
        trap.step(20);
        const SummaryLines line(lst_fileinfo);
        line.fileHead(info);
        line.recordingSpan(info);
        line("Ope.Log Num: \t", info.opelogcount);
        line.alarmAndEventCounts(info);
        line.samplingAndTrigger(info, info.triggertime);
        line.recordingConditions(info);
        lst_fileinfo.appendLine(" ");
        trap.step(30);
        static constexpr const char* kSignatureLabels[kSignatures][5] = {
            {"Sign. 1 Name: \t", "Sign. 1 Comment: \t", "Sign. 1 Date: \t", "Sign. 1 HW: \t", "Sign. 1 Sts.: \t"},
            {"Sign. 2 Name: \t", "Sign. 2 Comment: \t", "Sign. 2 Date: \t", "Sign. 2 HW: \t", "Sign. 2 Sts.: \t"},
            {"Sign. 3 Name: \t", "Sign. 3 Comment: \t", "Sign. 3 Date: \t", "Sign. 3 HW: \t", "Sign. 3 Sts.: \t"}};
        for (std::size_t k = 0; k < kSignatures; ++k) {
          const TealSignature& s = signatures[k];
          const auto* labels = kSignatureLabels[k];
          line(labels[0], s.signer);
          line(labels[1], s.comment);
          // A signature without a date shows an empty value rather than a lone blank followed by
          // the time.
          line(labels[2], s.date.empty() ? std::string() : s.date + " " + s.time);
          line(labels[3], s.hardwareId);
          line(labels[4], s.status);
        }
        // For a file without a batch block, readBatch leaves batch as TealGetBatchInfo reset it,
        // so this section appears only when the library reported a positive present flag.
        if (batch.batchpresent > 0) {
          trap.step(40);
          lst_fileinfo.appendLine("");
          line("Header 1: \t", batch.batchapplication);
          line("Header 2: \t", batch.batchsupervisor);
          line("Header 3: \t", batch.batchmanager);
          line.batchNameAndNumber(batch);
          line.batchComments(batch, "Comment");
          lst_fileinfo.appendLine("");
        }
        return true;
      });
}

}  // namespace qm::bindings
