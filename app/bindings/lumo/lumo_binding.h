// The Lumo binding: the main program's procedures that read a Lumo, Vel100P
// or Vel200P file (.lds, .lev) through the Lumo reader library, one kind of
// record at a time, with codes turned into texts. Every procedure takes the
// file path, opens the file and closes it again on every path, traps its own
// run-time errors (reported under its name) and returns whether it read; a
// read that fails leaves its outputs empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/bindings/core/binding_core.h"
#include "app/bindings/core/library_text.h"
#include "app/bindings/lumo/lumo_functions.h"
#include "app/bindings/lumo/lumo_records.h"
#include "app/bindings/core/meas_stream.h"
#include "app/bindings/core/recorder_records.h"

namespace qm::services {
struct ProgramContext;
class ListSink;
}  // namespace qm::services

namespace qm::bindings {

// Records of one block of LumoGetMeasData.
inline constexpr std::size_t kLumoMeasBlockRows = 4096;

// The samples LumoGetMeasData reads (at most kLumoMeasBlockRows records a
// block); a read that delivers fewer records than asked fails.
using LumoMeasData = MeasStream<LumoMeasBlock>;

// A converter holds the file it reads (BindingCore::Hold), so that it is
// opened once, not once per record.
class DllLumoFileAccess : public BindingCore {
 public:
  DllLumoFileAccess(services::ProgramContext& context, LumoFunctions functions,
                    platform::CodePage codePage = recorderCodePage());

  // The header fields of `info`; its batch-side fields (startedby,
  // stoppedby, startuser, stopuser) and those no Lumo header has
  // (extblockpresent, groupcount, groupchannels) are left as they are.
  // `intervalEighths`, when given, receives the sample interval in eighths
  // of a second (0 after a failed read).
  bool LumoGetInfo(const std::string& FileName, RecorderFileInfo& info, std::int32_t* intervalEighths = nullptr);
  // The batch record, the batch-side fields of `info` and the number of
  // batch comments. A file without a batch block reads: its kinds are 0
  // ("[KEY]") and every other field is empty or 0.
  bool LumoGetBatchInfo(const std::string& FileName, RecorderFileInfo& info, RecorderBatchInfo& batch,
                        std::int32_t& commentCount);
  // The head of the channel at table position `Index` (from 0). Past the
  // end of the table the library answers so: the caller reads heads until then.
  LumoTableRead LumoGetChDataInfo(const std::string& FileName, std::int32_t Index, LumoChannelHead& head);
  // Alarm `Index` and message `Index` (from 0).
  bool LumoGetAlarmInfo(const std::string& FileName, std::int32_t Index, LumoAlarm& alarm);
  bool LumoGetEventInfo(const std::string& FileName, std::int32_t Index, LumoMessage& message);
  // PV or time event `Index` and control-mode record `Index` (from 0).
  bool LumoGetTPVEventInfo(const std::string& FileName, std::int32_t Index, LumoEvent& event);
  bool LumoGetCtrlModeInfo(const std::string& FileName, std::int32_t Index, LumoControlMode& mode);
  // The samples, alarm bits and times of every record, block by block.
  LumoMeasData LumoGetMeasData(const std::string& FileName, const LumoMeasRequest& request);
  // The header summary shown by the pages' open dialogs.
  bool fkt_ReadLumoFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo);

 private:
  bool readInfo(const std::string& FileName, RecorderFileInfo& info, std::int32_t* intervalOut);
  bool readBatch(const std::string& FileName, RecorderFileInfo& info, RecorderBatchInfo& batch,
                 std::int32_t& commentCount);

  LumoFunctions functions_;
};

}  // namespace qm::bindings
