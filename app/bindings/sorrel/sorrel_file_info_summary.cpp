// fkt_ReadSorrelFileInfo: the summary of a Sorrel file in a page's file-information list.
#include "app/bindings/core/file_info/file_info_summary.h"
#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {

bool DllSorrelFileAccess::fkt_ReadSorrelFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo) {
  // Runs with an empty reset action and always opens the file by name (handle 0) rather than
  // taking a handle.
  return procedure(
      "fkt_ReadSorrelFileInfo()", false, [] {},
      [&](services::Trap& trap) {
        RecorderFileInfo info;
        RecorderBatchInfo batch;
        bool readable = false;
        {
          const ScopedReader file = reader(0, FileName);
          SorrelHeaderNumbers numbers;
          readable = file.isOpen() && readInfo(file.handle(), info, numbers) && readBatch(file.handle(), batch);
        }
        trap.step(20);
        if (!startFileSummary(lst_fileinfo, readable)) return false;
        // A crcstatus of 1 or more marks the file as damaged in the list.
        markFileDamage(lst_fileinfo, info.crcstatus >= 1);
        trap.step(30);
        const SummaryLines line(lst_fileinfo);
        line.fileHead(info);
        line("Ext. Ch. Count: \t", info.extchannelcount);
        line.recordingSpan(info);
        line.extendedChannels(info);
        line.alarmAndEventCounts(info);
        line.samplingAndTrigger(info, info.triggertime);
        line.recordingConditions(info);
        // The batch section is appended only when the batch read found a batch; otherwise the list
        // ends with the recording conditions.
        if (batch.batchpresent >= 1) {
          trap.step(40);
          lst_fileinfo.appendLine("");
          line("Application : \t", batch.batchapplication);
          line("Batch Name: \t", batch.batchname);
          line("Batch No: \t\t\t", batch.batchno);
          line.batchComments(batch, "Comment");
          // The eight batch texts are numbered from 1 in their lines: batchtext1 gives "Text 1: "
          // followed by its text.
          const std::string* texts[] = {&batch.batchtext1, &batch.batchtext2, &batch.batchtext3, &batch.batchtext4,
                                        &batch.batchtext5, &batch.batchtext6, &batch.batchtext7, &batch.batchtext8};
          for (std::size_t t = 0; t < std::size(texts); ++t) {
            lst_fileinfo.appendLine("Text " + std::to_string(t + 1) + ": \t" + *texts[t]);
          }
          lst_fileinfo.appendLine("");
        }
        return true;
      });
}

}  // namespace qm::bindings
