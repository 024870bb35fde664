// The Teal file's reads for its template workbooks: the header through one
// open reader, the alarm and message key tables and rows, and the operation
// log and signature sections after them. The separate workbook's family;
// the main workbook's family adds its batch, channels and samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/frame/engine_context.h"
#include "app/engine/teal/teal_reading.h"
#include "app/template/template_family.h"

namespace qm::templates {

class TealLists : public virtual ListFamily {
 public:
  TealLists(engine::EngineContext& engine, const std::string& source);

  std::string separateProcedure() const override { return "fkt_TealconvertXLSTPLALML"; }
  std::string listProcedure() const override { return "fkt_TealconvertXLSALML"; }

  // ResetTealTemplateVars with ClearTealInfo.
  void reset() override;
  // DllTealopenReadFile, TealGetInfo and TealGetBatchInfo; false when the
  // library refuses the file or a read fails.
  std::optional<services::ReportedError> readHeader() override;
  // DllTealcloseReadFile.
  void closeSource() override;
  bool damaged() const override { return reading_.damaged(); }
  // Neither workbook reports a damaged file beyond its step text.
  void reportDamaged(bool, const std::string&, const std::string&) override {}

  // The header keys, "operatinglogcount", "alarmcount" and "eventcount" last.
  std::vector<KeyValue> headerKeys(bool separateWorkbook) const override;

  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }
  // The header writes the message count.
  bool listsWriteEventCount() const override { return false; }
  const std::vector<ListColumn>& alarmColumns() const override;
  const std::vector<ListColumn>& messageColumns() const override;
  std::vector<platform::SheetValue> alarmRow(std::int32_t k) override;
  std::vector<platform::SheetValue> messageRow(std::int32_t k) override;
  // The operation log from one read, then signatures 1 to 3.
  void writeMoreLists(TemplateFill& fill) override;

 protected:
  engine::TealReading& reading() { return reading_; }
  const engine::TealReading& reading() const { return reading_; }

 private:
  services::ProgramContext& context_;
  engine::TealReading reading_;
};

}  // namespace qm::templates
