// The Vel binding: the main program's procedures that read a Vel display or
// event file (.vds, .vev) through the Vel front library, one kind of record at
// a time, with codes turned into texts. Every procedure takes the file path,
// opens the file and closes it again on every path, traps its own run-time
// errors (reported under its name) and returns whether it read; a read that
// fails leaves its outputs empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/bindings/core/binding_core.h"
#include "app/bindings/core/library_text.h"
#include "app/bindings/core/meas_stream.h"
#include "app/bindings/core/recorder_records.h"
#include "app/bindings/vel/vel_functions.h"
#include "app/bindings/vel/vel_records.h"

namespace qm::services {
struct ProgramContext;
class ListSink;
}  // namespace qm::services

namespace qm::bindings {

// Records of one block of VelGetMeasData.
inline constexpr std::size_t kVelMeasBlockRows = 4096;

// The samples VelGetMeasData reads (at most kVelMeasBlockRows records a
// block); a failure that is a run-time error is reported as "VelGetMeasData()".
using VelMeasData = MeasStream<VelMeasBlock>;

// The start and end of a recording, from the start/stop probe.
struct VelStartStop {
  std::int32_t lStartTime = 0;  // seconds
  std::string sStartTime;
  std::string sEndTime;
};

// A converter holds the file it reads (BindingCore::Hold), so that it is
// opened once, not once per alarm, message and channel.
class DllVelFileAccess : public BindingCore {
 public:
  DllVelFileAccess(services::ProgramContext& context, VelFunctions functions,
                   platform::CodePage codePage = recorderCodePage());

  // The whole header into both records.
  bool VelGetInfo(const std::string& FileName, RecorderFileInfo& info, RecorderBatchInfo& batch);
  // The file-kind text of the type code the library's test gives.
  std::string VelgetTypeFile(const std::string& FileName);
  // The start time and the start and end texts, on a file the caller holds open.
  bool VelGetStartStop(std::uint32_t handle, VelStartStop& times);
  // The name of group `Index` (0-based) of a file the caller holds open.
  bool VelGetGroupInfo(std::uint32_t handle, std::int32_t Index, std::string& name, std::int32_t& channelCount);
  bool VelGetAlarmInfo(const std::string& FileName, std::int32_t Index, VelAlarm& alarm);
  bool VelGetEventInfo(const std::string& FileName, std::int32_t Index, VelMessage& message);
  bool VelGetChDataInfo(const std::string& FileName, std::int32_t Index, VelChannelHead& head);
  // The samples and times of every record, block by block.
  VelMeasData VelGetMeasData(const std::string& FileName, const VelMeasRequest& request);
  // The target-name elements of the program context.
  bool VelGetFileElements(const std::string& FileName);
  // The header summary shown by the pages' open dialogs.
  bool fkt_ReadVelFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo);

 private:
  bool readInfo(const std::string& FileName, RecorderFileInfo& info, RecorderBatchInfo& batch);
  bool readStartStop(std::uint32_t handle, VelStartStop& times);
  bool readGroupName(std::uint32_t handle, std::int32_t Index, std::string& name, std::int32_t& channelCount);

  VelFunctions functions_;
};

}  // namespace qm::bindings
