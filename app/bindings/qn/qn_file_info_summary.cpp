// fkt_ReadQNFileInfo: the summary of a QN file in a page's file-information list.
#include "app/bindings/core/file_info/file_info_summary.h"
#include "app/bindings/qn/qn_binding.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
// Opens the file by name alone (handle 0), reads it through readInfo, then appends one labelled
// line per field to the list.
void DllQNFileAccess::fkt_ReadQNFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo) {
  procedure(
      "fkt_ReadQNFileInfo()", [] {},
      [&](services::Trap& trap) {
        QNFileInfo info;
        bool readable = false;
        {
          // The reader object is destroyed at the closing brace, before any line of the list is
          // written.
          const ScopedReader file = reader(0, FileName);
          // readInfo resets info first, so an unreadable file leaves every text empty and every
          // count 0.
          readable = file.isOpen() && readInfo(file.handle(), FileName, info);
        }

        trap.step(20);
        // When startFileSummary answers false, no line is added.
        if (!startFileSummary(lst_fileinfo, readable)) return;
        markFileDamage(lst_fileinfo, false);  // the header tells no damage
        // The list shows the lines in this order. "Time Correct." always has an empty value, and
        // each dated line joins date and clock with one blank, so an unreadable file shows just "
        // ".
        const std::pair<const char*, std::string> lines[] = {
            {"File Type: \t", info.filetype},
            {"Device Type: \t", info.recordertype},
            {"Serial No: \t", info.serialno},
            {"File Message: \t", info.filemessage},
            {"Post: \t\t", info.post},
            {"File Status: \t", info.filestatus},
            {"Meas. Ch. Count: \t", std::to_string(info.measchannelcount)},
            {"Sampling Int.: \t", info.samplerate},
            {"Data Count: \t", info.validdatacount},
            {"Unit Num.: \t", std::to_string(info.unitnum)},
            {"Start Time: \t", info.startdate + " " + info.startclock},
            {"End Time: \t", info.enddate + " " + info.endclock},
            {"Event Num.: \t", std::to_string(info.eventcount)},
            {"Time Correct.: \t", ""},
            {"Start Reason: \t", info.startreason},
            {"Stop Reason: \t", info.stopreason},
            {"Creator:        \t", info.creator},
            {"Group Name: \t", info.groupname},
        };
        trap.step(30);
        // The label is a const char* and the value a std::string, so the sum is a std::string.
        for (const auto& [label, value] : lines) lst_fileinfo.appendLine(label + value);
      });
}

}  // namespace qm::bindings
