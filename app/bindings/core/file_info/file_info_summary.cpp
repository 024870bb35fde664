/*
 * Writes the lines shared by every family's file-information summary into a list sink.
 * startFileSummary clears the list and returns false for an unreadable file so the caller stops.
 * markFileDamage sets the list's colour. SummaryLines appends one line per label and value, its
 * group methods each writing a fixed set of fields in a fixed order.
 */
#include "app/bindings/core/file_info/file_info_summary.h"

#include <cstddef>
#include <iterator>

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
  // The colour is set in both cases, so it reflects this file whatever colour the list had before.
  list.setBackgroundColour(damaged ? services::kListBackgroundRed : services::kListBackgroundWhite);
}

// Label and value are joined with no separator of their own; each label carries its own tab.
void SummaryLines::operator()(const char* label, const std::string& value) const { list_.appendLine(label + value); }

// Numbers are written in plain decimal, so a count of 12 gives "Meas. Ch. Count: \t12".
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

void SummaryLines::recordingSpan(const RecorderFileInfo& info) const {
  const SummaryLines& line = *this;
  line("Data Count: \t", info.validdatacount);
  line("Start Time: \t", info.starttime);
  line("End Time: \t", info.endtime);
}

void SummaryLines::extendedChannels(const RecorderFileInfo& info) const {
  // The value gets a leading blank and the label has no tab; a count of 0 or less writes no line
  // at all.
  if (info.extchannelcount > 0) (*this)("Ext. Cahnnel: ", " " + std::to_string(info.extchannelcount));
}

void SummaryLines::alarmAndEventCounts(const RecorderFileInfo& info) const {
  const SummaryLines& line = *this;
  line("Alarm Num.: \t", info.alarmcount);
  line("Event Num.: \t", info.eventcount);
}

void SummaryLines::samplingAndTrigger(const RecorderFileInfo& info, const std::string& triggerTime) const {
  const SummaryLines& line = *this;
  line("Sampling Int.: \t", info.samplerate);
  line("Time Correct.: \t", info.timechange);
  line("Trigger Time: \t", triggerTime);
  line("Trigger No: \t", info.triggerpoint);
}

void SummaryLines::recordingConditions(const RecorderFileInfo& info) const {
  const SummaryLines& line = *this;
  line("Started by: \t", info.startedby);
  line("Stopped by: \t", info.stoppedby);
  line("Starting Cond.: \t", info.startingcond);
  line("Dividing Cond.: \t", info.dividingcond);
  line("Group Name: \t", info.groupname);
}

void SummaryLines::batchNameAndNumber(const RecorderBatchInfo& batch) const {
  const SummaryLines& line = *this;
  line("Batch Name: \t", batch.batchname);
  line("Batch No: \t\t", batch.batchno);
}

void SummaryLines::batchComments(const RecorderBatchInfo& batch, const std::string& label) const {
  const std::string* comments[] = {&batch.batchcomment1, &batch.batchcomment2, &batch.batchcomment3};
  for (std::size_t c = 0; c < std::size(comments); ++c) {
    // Comments are numbered from 1: with label "Batch Comment" the second line starts "Batch
    // Comment 2: \t" followed by the comment.
    list_.appendLine(label + " " + std::to_string(c + 1) + ": \t" + *comments[c]);
  }
}

}  // namespace qm::bindings
