/*
 * Starts the file-information list alike for every recorder family. startFileSummary clears the
 * list and, for an unreadable file, writes a red warning and returns false. markFileDamage then
 * colours the list, and SummaryLines appends label-plus-value lines.
 */
#include "app/bindings/file_info_summary.h"

#include "app/services/list_sink.h"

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

// An integer goes through std::to_string, so "Ext. Ch. Count: \t" and 5 append "Ext. Ch. Count:
// \t5".
void SummaryLines::operator()(const char* label, std::int32_t value) const { (*this)(label, std::to_string(value)); }

}  // namespace qm::bindings
