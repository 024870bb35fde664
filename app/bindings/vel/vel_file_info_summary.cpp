// fkt_ReadVelFileInfo: the summary of a Vel file in a page's file-information list.
#include "app/bindings/core/file_info/file_info_summary.h"
#include "app/bindings/vel/vel_binding.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
bool DllVelFileAccess::fkt_ReadVelFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo) {
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  // The header is read outside the trapped body, under VelGetInfo's own name, so its failure is
  // reported there and only the readable flag reaches the summary.
  const bool readable = VelGetInfo(FileName, info, batch);
  return procedure(
      "fkt_ReadVelFileInfo()", false, [] {},
      [&](services::Trap& trap) {
        // startFileSummary receives the readable flag, and the summary stops when it returns
        // false.
        if (!startFileSummary(lst_fileinfo, readable)) return false;
        // A positive CRC status marks the file as damaged in the list.
        markFileDamage(lst_fileinfo, info.crcstatus > 0);
        trap.step(20);
        const SummaryLines line(lst_fileinfo);
        line.fileHead(info);
        line.recordingSpan(info);
        line.extendedChannels(info);
        line.alarmAndEventCounts(info);
        line.samplingAndTrigger(info, info.triggerclock);
        // The start and stop users are listed only when the header has an extended block.
        if (info.extblockpresent > 0) {
          line("Start User: \t", info.startuser);
          line("Stop User: \t", info.stopuser);
        }
        line.recordingConditions(info);
        // The batch part, framed by blank lines, appears only when the batch flag is positive.
        if (batch.batchpresent > 0) {
          trap.step(30);
          lst_fileinfo.appendLine("");
          line("Application : \t", batch.batchapplication);
          line("Supervisor : \t", batch.batchsupervisor);
          line("Manager : \t", batch.batchmanager);
          line.batchNameAndNumber(batch);
          line("Comment User: \t", batch.batchcommentuser);
          line("Comment Time: \t", batch.batchcommenttime);
          line.batchComments(batch, "Comment");
          lst_fileinfo.appendLine("");
        }
        return true;
      });
}

}  // namespace qm::bindings
