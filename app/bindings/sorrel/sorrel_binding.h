// The Sorrel binding: the main program's procedures that read a Sorrel file
// (.vad, .vae, .vsd, .vse) through the Sorrel reader library, one kind of
// record at a time, with codes turned into texts. Each procedure takes a
// reader handle (0: it opens the file by path and closes it again on every
// path), tests every status, traps its own run-time errors (reported under
// its name) and returns whether it read; a read that fails leaves its
// outputs empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/bindings/core/binding_core.h"
#include "app/bindings/core/library_text.h"
#include "app/bindings/core/meas_stream.h"
#include "app/bindings/core/recorder_records.h"
#include "app/bindings/sorrel/sorrel_functions.h"
#include "app/bindings/sorrel/sorrel_records.h"

namespace qm::services {
struct ProgramContext;
class ListSink;
}  // namespace qm::services

namespace qm::bindings {

// Samples of one block of SorrelGetMeasData.
inline constexpr std::size_t kSorrelMeasBlockRows = 4096;

// The samples SorrelGetMeasData reads (at most kSorrelMeasBlockRows a block).
using SorrelMeasData = MeasStream<SorrelMeasBlock>;

class DllSorrelFileAccess : public BindingCore {
 public:
  DllSorrelFileAccess(services::ProgramContext& context, SorrelFunctions functions,
                      platform::CodePage codePage = recorderCodePage());

  // The header; `numbers`, when given, receives the numbers behind its texts.
  bool VelGetInfo(std::uint32_t hFile, const std::string& FileName, RecorderFileInfo& info,
                  SorrelHeaderNumbers* numbers = nullptr);
  bool VelGetBatchInfo(std::uint32_t hFile, const std::string& FileName, RecorderBatchInfo& batch);
  // The target-name elements of the program context.
  bool SorrelGetFileElements(std::uint32_t hFile, const std::string& FileName);
  // The header summary shown by the pages' open dialogs.
  bool fkt_ReadSorrelFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo);
  // Channel `Index` (0-based) of the library's channel table.
  bool SorrelGetChDataInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                           SorrelChannelHead& head);
  bool SorrelGetAlarmInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index, SorrelAlarm& alarm);
  bool SorrelGetEventInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                          SorrelMessage& message);
  // The samples, alarm bytes and sample times of every channel, block by
  // block: stored times when the library's first and last sample times
  // differ, else times computed from the header's start and interval
  // (decided once, before the first block).
  SorrelMeasData SorrelGetMeasData(std::uint32_t hFile, const std::string& FileName,
                                   const SorrelMeasRequest& request);
  // The physical value of a raw value of a logarithmic channel; 0, reported,
  // for equal scale bounds.
  double fkt_logvalue(double value, std::int32_t logHigh, std::int32_t logLow, double scaleLow, double scaleHigh) const;

  const SorrelFunctions& functions() const { return functions_; }

 private:
  bool readInfo(std::uint32_t handle, RecorderFileInfo& info, SorrelHeaderNumbers& numbers);
  bool readBatch(std::uint32_t handle, RecorderBatchInfo& batch);
  bool readElements(std::uint32_t handle);

  SorrelFunctions functions_;
};

}  // namespace qm::bindings
