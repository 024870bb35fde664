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
  // How the recording was started and cut, and its groups.
  void recordingConditions(const RecorderFileInfo& info) const;

 private:
  services::ListSink& list_;
};

}  // namespace qm::bindings
