// What the pages' file-information summaries of every family share: the
// start, the damage mark and the form of a line.
#pragma once

#include <cstdint>
#include <string>

#include "app/bindings/core/recorder_records.h"

namespace qm::services {
class ListSink;
}  // namespace qm::services

namespace qm::bindings {

// Clears the list. A file that cannot be read is shown so, in the colour of
// a damaged file, so that nobody takes it for an empty recording; then false:
// nothing more to show.
bool startFileSummary(services::ListSink& list, bool readable);

// Marks a damaged file above the summary lines and colours the list by it.
void markFileDamage(services::ListSink& list, bool damaged);

// The lines of a summary: the label, then the value.
class SummaryLines {
 public:
  explicit SummaryLines(services::ListSink& list) : list_(list) {}
  void operator()(const char* label, const std::string& value) const;
  void operator()(const char* label, std::int32_t value) const;

  // The lines every family's summary opens with: what the file is and its
  // channel counts.
  void fileHead(const RecorderFileInfo& info) const;
  // How many records the recording holds, and its first and last time.
  void recordingSpan(const RecorderFileInfo& info) const;
  // The count of extended channels after a blank of its own, when the file
  // has any.
  void extendedChannels(const RecorderFileInfo& info) const;
  // How many alarms and messages it holds.
  void alarmAndEventCounts(const RecorderFileInfo& info) const;
  // The interval, the time corrections and the trigger; `triggerTime` is the
  // trigger's time as the family shows it.
  void samplingAndTrigger(const RecorderFileInfo& info, const std::string& triggerTime) const;
  // How the recording was started and cut, and its groups.
  void recordingConditions(const RecorderFileInfo& info) const;
  // The batch's name and number.
  void batchNameAndNumber(const RecorderBatchInfo& batch) const;
  // The batch's three comments, each labelled `label` and its number.
  void batchComments(const RecorderBatchInfo& batch, const std::string& label) const;

 private:
  services::ListSink& list_;
};

}  // namespace qm::bindings
