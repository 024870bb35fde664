// The Teal binding: the main program's procedures that read a Teal file
// (.vbd, .vbe) through the Teal reader library, one kind of record at a
// time, with codes turned into texts. Each procedure takes a reader handle
// (0: it opens the file by path and closes it again), keeps what it reads in
// locals, resets its outputs first, traps its own run-time errors (reported
// under its name) and returns whether it read; a read that fails leaves its
// outputs empty. Time texts come from the Sorrel library's calendar split.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/bindings/core/binding_core.h"
#include "app/bindings/core/meas_stream.h"
#include "app/bindings/core/recorder_records.h"
#include "app/bindings/sorrel/sorrel_functions.h"
#include "app/bindings/teal/teal_functions.h"
#include "app/bindings/teal/teal_records.h"

namespace qm::services {
struct ProgramContext;
class ListSink;
}  // namespace qm::services

namespace qm::bindings {

// Records of one block of TealGetMeasData.
inline constexpr std::size_t kTealMeasBlockRows = 4096;

// The samples TealGetMeasData reads (at most kTealMeasBlockRows records a
// block); a read that delivers fewer records than asked fails.
using TealMeasData = MeasStream<TealMeasBlock>;

class DllTealFileAccess : public BindingCore {
 public:
  DllTealFileAccess(services::ProgramContext& context, TealFunctions functions, SorrelToDateTime toDateTime,
                    platform::CodePage codePage = recorderCodePage());

  // Resets the caller's header and batch records before a new file.
  static void ClearTealInfo(RecorderFileInfo& info, RecorderBatchInfo& batch);

  // The Teal fields of `info`: every header field but extblockpresent and
  // extchannelcount, the batch kinds as startedby and stoppedby, and
  // opelogcount. `intervalEighths`, when given, receives the sample interval
  // in eighths of a second (0 after a failed read).
  bool TealGetInfo(std::uint32_t hFile, const std::string& FileName, RecorderFileInfo& info,
                   std::int32_t* intervalEighths = nullptr);
  // The batch texts and the three comments with their users and times. A
  // file without a batch block reads as a file without batch data.
  bool TealGetBatchInfo(std::uint32_t hFile, const std::string& FileName, RecorderBatchInfo& batch);
  // The target-name elements of the program context from the header: file
  // message, serial number, six group names, start date and time, batch name,
  // number and comments.
  bool TealGetFileElements(std::uint32_t hFile, const std::string& FileName);
  // Alarm `Index` and message `Index` (from 0).
  bool TealGetAlarmInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index, TealAlarm& alarm);
  bool TealGetEventInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                        TealMessage& message);
  // The head of the channel at table position `Index` (from 0). Past the end
  // of the table the library answers so: the caller reads heads until then.
  TableRead TealGetChDataInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                              TealChannelHead& head);
  // The samples and times of every record, block by block.
  TealMeasData TealGetMeasData(std::uint32_t hFile, const std::string& FileName, const TealMeasRequest& request);
  // Signature slot `Index` (the callers ask for 0, 1 and 2).
  bool TealGetSignData(std::uint32_t hFile, const std::string& FileName, std::int32_t Index,
                       TealSignature& signature);
  // The first `Count` entries of the operation log, with their messages
  // from the message file of the language.
  bool TealGetOperatingLogInf(std::uint32_t hFile, const std::string& FileName, std::int32_t Count,
                              std::vector<TealLogEntry>& log);
  // The header summary shown by the pages' open dialogs.
  bool fkt_ReadTealFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo);

 private:
  // The procedures without their traps; false when the file cannot be read.
  bool readInfo(std::uint32_t handle, RecorderFileInfo& info, std::int32_t* intervalOut);
  bool readBatch(std::uint32_t handle, RecorderBatchInfo& batch);
  bool readSignature(std::uint32_t handle, std::int32_t index, TealSignature& signature);
  bool readElements(std::uint32_t handle);
  // The message file of the language: its extension replaced by ".bin",
  // else english.bin in the program folder; empty when neither exists.
  std::string messageFile() const;

  TealFunctions functions_;
  SorrelToDateTime toDateTime_;
};

}  // namespace qm::bindings
