// The Lumo file's reads for its template workbooks: the header through the
// file held open, the alarm and message key tables and rows. The separate
// workbook's family; the main workbook's family adds its batch, channels and
// samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/frame/engine_context.h"
#include "app/engine/lumo/lumo_reading.h"
#include "app/template/template_family.h"

namespace qm::templates {

class LumoLists : public virtual ListFamily {
 public:
  LumoLists(engine::EngineContext& engine, const std::string& source);

  std::string separateProcedure() const override { return "fkt_LumoconvertXLSTPLALML"; }
  std::string listProcedure() const override { return "fkt_LumoconvertXLSALML"; }

  // ResetLumoTemplateVars.
  void reset() override;
  // LumoGetInfo, then LumoGetBatchInfo for "startedby" and "stoppedby";
  // the reading's error when the file cannot be read.
  std::optional<services::ReportedError> readHeader() override;
  void closeSource() override;
  bool damaged() const override { return reading_.damaged(); }
  // Neither workbook reports a damaged file beyond its step text.
  void reportDamaged(bool, const std::string&, const std::string&) override {}

  // The main workbook's header keys end in the alarm, message, control and
  // PV event counts; the separate workbook's leave the message count to its
  // list writer.
  std::vector<KeyValue> headerKeys(bool separateWorkbook) const override;
  // The channel table, for the alarms' channels.
  void readListHeads(const std::function<void()>& beforeEachChannel) override;

  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }
  const std::vector<ListColumn>& alarmColumns() const override;
  const std::vector<ListColumn>& messageColumns() const override;
  bool messageAnchorsAlways() const override { return true; }
  std::vector<platform::SheetValue> alarmRow(std::int32_t k) override;
  std::vector<platform::SheetValue> messageRow(std::int32_t k) override;

 protected:
  engine::LumoReading& reading() { return reading_; }
  const engine::LumoReading& reading() const { return reading_; }

 private:
  engine::LumoReading reading_;
};

}  // namespace qm::templates
