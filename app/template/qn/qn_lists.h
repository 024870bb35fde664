// The QN file's reads for its template workbooks: the header through one
// open reader, the header keys, the alarm-setting and mark key tables and
// rows. The separate workbook's family; the main workbook's family adds its
// channels and samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/frame/engine_context.h"
#include "app/engine/qn/qn_reading.h"
#include "app/template/template_family.h"

namespace qm::templates {

class QNLists : public virtual ListFamily {
 public:
  QNLists(engine::EngineContext& engine, const std::string& source);

  std::string separateProcedure() const override { return "fkt_QNconvertXLSTPLALML"; }
  std::string listProcedure() const override { return "fkt_QNconvertXLSALML"; }

  // ResetQNTemplateVars.
  void reset() override;
  // DllQNOpenReadFile and QNGetInfo; false when the library refuses the
  // file or the header read fails.
  std::optional<services::ReportedError> readHeader() override;
  // DllQNCloseReadFile.
  void closeSource() override;
  // A QN file keeps no checksum state.
  bool damaged() const override { return false; }
  void reportDamaged(bool, const std::string&, const std::string&) override {}

  // The main workbook's header keys: "validdatacount" the data-count text,
  // the QN keys after the counts. The separate workbook's: "validdatacount"
  // the largest data count as a number, "alarmcount" last.
  std::vector<KeyValue> headerKeys(bool separateWorkbook) const override;

  // The QN header has no alarm count: the alarm section writes no row.
  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }
  const std::vector<ListColumn>& alarmColumns() const override;
  const std::vector<ListColumn>& messageColumns() const override;
  // The alarm setting of level k of the first channel.
  std::vector<platform::SheetValue> alarmRow(std::int32_t k) override;
  // Mark k.
  std::vector<platform::SheetValue> messageRow(std::int32_t k) override;

 protected:
  engine::QNReading& reading() { return reading_; }
  const engine::QNReading& reading() const { return reading_; }

 private:
  engine::QNReading reading_;
};

}  // namespace qm::templates
