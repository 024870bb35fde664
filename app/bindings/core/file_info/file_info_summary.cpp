#include "app/bindings/core/file_info/file_info_summary.h"

#include "app/services/reports/list_sink.h"

namespace qm::bindings {

bool startFileSummary(services::ListSink& list, bool readable) {
  list.clear();
  if (readable) return true;
  list.setBackgroundColour(services::kListBackgroundRed);
  list.appendLine("\tFile cannot be read!");
  return false;
}

void markFileDamage(services::ListSink& list, bool damaged) {
  if (damaged) list.appendLine("\tFile damaged!");
  list.setBackgroundColour(damaged ? services::kListBackgroundRed : services::kListBackgroundWhite);
}

void SummaryLines::operator()(const char* label, const std::string& value) const { list_.appendLine(label + value); }

void SummaryLines::operator()(const char* label, std::int32_t value) const { (*this)(label, std::to_string(value)); }

void SummaryLines::fileHead(const RecorderFileInfo& info) const {
  const SummaryLines& line = *this;
  line("File Type: \t", info.filetype);
  line("Device Type: \t", info.recordertype);
  line("Serial No: \t", info.serialno);
  line("File Message: \t", info.filemessage);
  line("Meas. Ch. Count: \t", info.measchannelcount);
  line("Math. Ch. Count: \t", info.mathchannelcount);
}

void SummaryLines::recordingConditions(const RecorderFileInfo& info) const {
  const SummaryLines& line = *this;
  line("Started by: \t", info.startedby);
  line("Stopped by: \t", info.stoppedby);
  line("Starting Cond.: \t", info.startingcond);
  line("Dividing Cond.: \t", info.dividingcond);
  line("Group Name: \t", info.groupname);
}

}  // namespace qm::bindings
