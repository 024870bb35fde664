/*
 * Builds what the recorder converters share. recorderHeaderRows returns rows for the caller to
 * write, while the batch functions write directly through frame.labelRow. recorderDataLayout and
 * kindWithoutSamples decide whether a file kind supplies samples and which error to report when it
 * supplies none.
 */
#include "app/engine/frame/recorder_header_rows.h"

#include <array>
#include <string>

#include "app/engine/outputs/regional_number.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

constexpr char kDamagedMark[] = " <File damaged [CRC Error]>";

}  // namespace

std::vector<HeaderRow> recorderHeaderRows(const bindings::RecorderFileInfo& h, RecorderHeaderRowChoice choice) {
  // Channel, data and trigger counts go in as doubles tagged kValueInteger.
  const auto count = [](std::int32_t value) { return static_cast<double>(value); };
  // Any crcstatus above zero appends kDamagedMark, so "Stopped" becomes "Stopped <File damaged
  // [CRC Error]>"; zero or less leaves the message as it is.
  std::vector<HeaderRow> rows = {
      {"Recorder", h.recordertype},
      {"Serial No.", h.serialno},
      {"File Message", h.crcstatus > 0 ? h.filemessage + kDamagedMark : h.filemessage},
  };
  if (choice.fileKindAfterMessage) rows.push_back({"File", h.filetype});
  rows.insert(rows.end(), {
                              {"Start Time", h.starttime},
                              {"End Time", h.endtime},
                              {"Time Change", h.timechange},
                              {"Started by", h.startedby},
                              {"Stopped by", h.stoppedby},
                              {"Starting Cond.", h.startingcond},
                              {"Dividing Cond.", h.dividingcond},
                              {"Number of Mess-Channels", count(h.measchannelcount), kValueInteger},
                              {"Number of Math-Channels", count(h.mathchannelcount), kValueInteger},
                          });
  if (choice.extChannels) rows.push_back({"Number of Ext-Channels", count(h.extchannelcount), kValueInteger});
  if (choice.ctrlChannels) rows.push_back({"Number of Ctrl-Channels", count(h.ctrlchannelcount), kValueInteger});
  rows.insert(rows.end(), {
                              {"Number of Data", count(h.validdatacount), kValueInteger},
                              {"Sample Rate", h.samplerate},
                              {"Trigger Time", h.triggertime},
                              {"Trigger Point", count(h.triggerpoint), kValueInteger},
                              {"Group Name", h.groupname},
                          });
  if (!choice.fileKindAfterMessage) rows.push_back({"File", h.filetype});
  return rows;
}

DataLayout recorderDataLayout(std::string_view filetype) {
  // The kind text is made upper case and trimmed before comparing, so " event file " gives Event.
  const std::string kind = trimmedUpper(filetype);
  if (kind == "EVENT FILE" || kind == "EVENT FILE EXTENDED") return DataLayout::Event;
  if (kind == "DISPLAY FILE" || kind == "DISPLAY FILE EXTENDED") return DataLayout::Display;
  // Any other text, an empty one included, is None.
  return DataLayout::None;
}

std::optional<services::ReportedError> kindWithoutSamples(DataLayout layout, const services::ProgramContext& program,
                                                          const char* library) {
  // No error arises when the layout has samples or when measurementsinclusive is off. Only a None
  // layout with the option on yields a kProgramError naming `library`, with a last field of 0.
  if (layout != DataLayout::None || !program.options.measurementsinclusive) return std::nullopt;
  return services::ReportedError{services::kProgramError, library, "the file kind holds no samples", 0};
}

bool beginBatchRows(ConverterFrame& frame, const bindings::RecorderBatchInfo& b) {
  // A batchpresent of zero or less means there is no batch: no step is set and no row is written.
  if (b.batchpresent <= 0) return false;
  // The step is set before the first batch row is written.
  frame.setStep(kStepBatch);
  frame.labelRow("Batchname", b.batchname, kValueText);
  frame.labelRow("Batchno", static_cast<double>(b.batchno), kValueInteger);
  return true;
}

void writeRecorderBatchRows(ConverterFrame& frame, const bindings::RecorderBatchInfo& b) {
  // beginBatchRows has already written the name and number, so these eight rows follow them.
  if (!beginBatchRows(frame, b)) return;
  frame.labelRow("Batch Comment User", b.batchcommentuser, kValueText);
  frame.labelRow("Batch Comment Time", b.batchcommenttime, kValueText);
  // The numbered comment texts appear here under the single unnumbered user and time.
  frame.labelRow("Batch Comment 1", b.batchcomment1, kValueText);
  frame.labelRow("Batch Comment 2", b.batchcomment2, kValueText);
  frame.labelRow("Batch Comment 3", b.batchcomment3, kValueText);
  frame.labelRow("Application", b.batchapplication, kValueText);
  frame.labelRow("Supervisor", b.batchsupervisor, kValueText);
  frame.labelRow("Manager", b.batchmanager, kValueText);
}

void writeBatchCommentRows(ConverterFrame& frame, const bindings::RecorderBatchInfo& b) {
  // Each inner array points to the user, time and text of one comment inside `b`. The pointers are
  // only used during this call. Nothing checks batchpresent and no step is set, so all nine rows
  // are written on every call.
  const std::array<std::array<const std::string*, 3>, 3> comments = {
      {{&b.batchcommentuser1, &b.batchcommenttime1, &b.batchcomment1},
       {&b.batchcommentuser2, &b.batchcommenttime2, &b.batchcomment2},
       {&b.batchcommentuser3, &b.batchcommenttime3, &b.batchcomment3}}};
  for (std::size_t k = 0; k < comments.size(); ++k) {
    // Labels count from 1: k = 0 writes "Batch Comment User 1", "Batch Comment Time 1" and "Batch
    // Comment 1".
    const std::string n = std::to_string(k + 1);
    frame.labelRow("Batch Comment User " + n, *comments[k][0], kValueText);
    frame.labelRow("Batch Comment Time " + n, *comments[k][1], kValueText);
    frame.labelRow("Batch Comment " + n, *comments[k][2], kValueText);
  }
}

}  // namespace qm::engine
