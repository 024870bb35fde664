// The QN binding: the main program's procedures that read a QN data file
// (.qnd, .qns) through the QN reader library, record by record, with codes
// turned into texts. Each procedure takes a reader handle (0: it opens the
// file by path and closes it again) and traps its own run-time errors, which
// go to the error report under its name.
#pragma once

#include <cstdint>
#include <string>

#include "app/bindings/core/binding_core.h"
#include "app/bindings/core/library_text.h"
#include "app/bindings/qn/qn_functions.h"
#include "app/bindings/qn/qn_meas_data.h"
#include "app/bindings/qn/qn_records.h"

namespace qm::services {
struct ProgramContext;
class ListSink;
}  // namespace qm::services

namespace qm::bindings {

// QNGetInfo and the per-record procedures return whether they read.
class DllQNFileAccess : public BindingCore {
 public:
  DllQNFileAccess(services::ProgramContext& context, QNFunctions functions,
                  platform::CodePage codePage = recorderCodePage());

  // The header, with the runs of sampling intervals and data counts of the
  // channels' FIFOs.
  bool QNGetInfo(std::uint32_t hFile, const std::string& FileName, QNFileInfo& info);
  // The target-name elements of the program context from the header:
  // comment, first unit's serial, six group names, start date and time.
  void QNGetFileElements(std::uint32_t hFile, const std::string& FileName);
  // Channel record `Index` (0-based).
  bool QNGetChDataInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index, QNChannelInfo& channel);
  // The alarm setting of `Level` (0 to 3) of channel `Channel` (0-based).
  bool QNGetAlarmInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Channel, std::int32_t Level,
                      QNAlarmSetting& setting);
  // Mark `Index` (0-based).
  bool QNGetEventInfo(std::uint32_t hFile, const std::string& FileName, std::int32_t Index, QNMark& mark);
  // The samples, alarm texts and sample times of the listed channels, each
  // read from its own FIFO, in rows at the merged times of the shown
  // channels' FIFOs: stored, or computed from the start and each FIFO's
  // interval for a "Wexa" recorder.
  // Read block by block through the returned stream, which keeps a file it
  // opened itself open until it is destroyed; the binding must outlive it.
  QNMeasData QNGetMeasData(std::uint32_t hFile, const std::string& FileName, const QNMeasRequest& request);
  // The file-information summary shown by the pages' open dialogs.
  void fkt_ReadQNFileInfo(const std::string& FileName, services::ListSink& lst_fileinfo);

 private:
  // QNGetInfo without the re-entry guard; false when the file cannot be read.
  bool readInfo(std::uint32_t hFile, const std::string& FileName, QNFileInfo& info);
  std::string commentText(std::uint32_t handle, std::uint32_t commentLength);
  std::string serialText(std::uint32_t handle, std::int32_t unit);
  std::string groupNameText(std::uint32_t handle, std::int32_t group);

  QNFunctions functions_;
};

}  // namespace qm::bindings
