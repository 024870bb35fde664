// The Lumo file's reads for its template workbooks: the header and batch
// kinds through one hold of the file, the channel numbers the alarms name,
// the alarm and message key tables and rows. The separate workbook's family
// as it stands; a main workbook's family adds its channels and samples.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/bindings/lumo/lumo_binding.h"
#include "app/engine/frame/engine_context.h"
#include "app/template/template_family.h"

namespace qm::templates {

class LumoLists : public ListFamily {
 public:
  LumoLists(engine::EngineContext& engine, const std::string& source);

  std::string separateProcedure() const override { return "fkt_LumoconvertXLSTPLALML"; }
  std::string listProcedure() const override { return "fkt_LumoconvertXLSALML"; }

  // ResetLumoTemplateVars.
  void reset() override;
  // LumoGetInfo, then LumoGetBatchInfo for "startedby" and "stoppedby";
  // false when the file cannot be read.
  bool readHeader() override;
  void closeSource() override { hold_.reset(); }
  bool damaged() const override { return header_.crcstatus > 0; }
  // Neither workbook reports a damaged file beyond its step text.
  void reportDamaged(bool, const std::string&, const std::string&) override {}

  // The separate workbook's header keys, "alarmcount" last.
  std::vector<KeyValue> headerKeys(bool separateWorkbook) const override;
  // The channel numbers of the table, for the alarms' channels.
  void readListHeads(const std::function<void()>& beforeEachChannel) override;

  std::int32_t alarmcount() const override { return header_.alarmcount; }
  std::int32_t eventcount() const override { return header_.eventcount; }
  const std::vector<ListColumn>& alarmColumns() const override;
  const std::vector<ListColumn>& messageColumns() const override;
  bool messageAnchorsAlways() const override { return true; }
  std::vector<platform::SheetValue> alarmRow(std::int32_t k) override;
  std::vector<platform::SheetValue> messageRow(std::int32_t k) override;

 private:
  bindings::DllLumoFileAccess binding_;
  std::string source_;
  bindings::RecorderFileInfo header_;
  bindings::RecorderBatchInfo batch_;
  std::vector<std::int32_t> numbers_;  // the channel number per table position
  bindings::LumoAlarm alarm_;
  bindings::LumoMessage message_;
  // Opened once with the header and held to the close.
  std::optional<bindings::DllLumoFileAccess::Hold> hold_;
};

}  // namespace qm::templates
