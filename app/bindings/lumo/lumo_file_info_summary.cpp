// fkt_ReadLumoFileInfo: the summary of a Lumo file in a page's file-information list.
#include "app/bindings/core/file_info/file_info_summary.h"
#include "app/bindings/lumo/lumo_binding.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
bool DllLumoFileAccess::fkt_ReadLumoFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo) {
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  std::int32_t comments = 0;
  bool readable = false;
  {
    // The Hold ends at the closing brace, before procedure runs, so the list is built from the
    // copies in info and batch, not from the open file.
    const Hold hold(*this, FileName);  // one open for both reads
    // && skips the batch read when the header read fails, and a failed batch read also counts as
    // unreadable.
    readable = LumoGetInfo(FileName, info) && LumoGetBatchInfo(FileName, info, batch, comments);
  }
  return procedure(
      "fkt_ReadLumoFileInfo()", false, [] {},
      [&](services::Trap& trap) {
        // An unreadable file gets only the warning line, and the procedure returns false.
        if (!startFileSummary(lst_fileinfo, readable)) return false;
        // crcstatus above 0 counts as damage; 0 or below colours the list white.
        markFileDamage(lst_fileinfo, info.crcstatus > 0);
        trap.step(20);
        const SummaryLines line(lst_fileinfo);
        line.fileHead(info);
        line("Ext. Ch. Count: \t", info.extchannelcount);
        line("Ctrl. Ch. Count: \t", info.ctrlchannelcount);
        line.recordingSpan(info);
        line.alarmAndEventCounts(info);
        line("Ctrl. Num.: \t", info.ctrlmodecount);
        line("PV Event Num.: \t", info.pveventcount);
        line.samplingAndTrigger(info, info.triggertime);
        line.recordingConditions(info);
        // Batch lines, framed by blank lines, appear only when batchpresent is above 0.
        if (batch.batchpresent > 0) {
          trap.step(30);
          lst_fileinfo.appendLine("");
          line.batchNameAndNumber(batch);
          line.batchComments(batch, "Level");
          line("Commments: \t\t", comments);
          lst_fileinfo.appendLine("");
        }
        return true;
      });
}

}  // namespace qm::bindings
