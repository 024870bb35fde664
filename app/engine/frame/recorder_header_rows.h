// What the Vel, Sorrel, Lumo and Teal converters take alike from a recorder file's
// header and batch records: the header rows, the data layout the file kind
// names and the batch rows.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "app/bindings/core/recorder_records.h"
#include "app/engine/frame/converter_frame.h"

namespace qm::engine {

// Where the families' header rows differ.
struct RecorderHeaderRowChoice {
  bool fileKindAfterMessage = false;  // "File" after "File Message", else last
  bool extChannels = true;            // "Number of Ext-Channels"
  bool ctrlChannels = false;          // "Number of Ctrl-Channels"
};

// "Recorder" to "Group Name" and "File"; the message of a damaged file
// carries the CRC mark.
std::vector<HeaderRow> recorderHeaderRows(const bindings::RecorderFileInfo& header, RecorderHeaderRowChoice choice);

// Event or display as the file-kind text names it, its extended form
// included, compared trimmed and whatever the case; None for any other kind.
DataLayout recorderDataLayout(std::string_view filetype);

// The error of a file whose kind holds no samples while [file]
// measurementsinclusive asks for them; none else.
std::optional<services::ReportedError> kindWithoutSamples(DataLayout layout, const services::ProgramContext& program,
                                                          const char* library);

// Opens the batch section with the batch's name and number; false, writing
// nothing, for a file without a batch.
bool beginBatchRows(ConverterFrame& frame, const bindings::RecorderBatchInfo& batch);

// The batch rows of the Vel and Lumo converters, from "Batchname" to
// "Manager"; none for a file without a batch.
void writeRecorderBatchRows(ConverterFrame& frame, const bindings::RecorderBatchInfo& batch);

// The user, time and text rows of each of the three batch comments, as the
// Sorrel and Teal converters write them.
void writeBatchCommentRows(ConverterFrame& frame, const bindings::RecorderBatchInfo& batch);

}  // namespace qm::engine
