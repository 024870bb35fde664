// The anchored list writer: alarms and messages one row each from their
// columns' anchors, and "eventcount".
#include <string>
#include <vector>

#include "app/services/program/program_context.h"
#include "app/template/named_cells.h"
#include "app/template/template_fill.h"

namespace qm::templates {
namespace {

constexpr std::string_view kStepMessages = " - Daten werden jetzt convertiert...(Meldungen)";

}  // namespace

void TemplateFill::writeLists(TemplateFamily& family, const std::string& source) {
  const auto& options = engine_.program.options;
  proctext_ = family.listProcedure() + "(" + source + ")";
  steptext_ = proctext_;
  const std::int32_t alarms = family.alarmcount();
  if (options.alarminclusive && alarms >= 1) {
    statusMessage("insertalarm");
    letMessagesRun();
    writeList(family, family.alarmColumns(), alarms, true);
  }
  const std::int32_t messages = family.eventcount();
  writeKeys({{"eventcount", static_cast<double>(messages)}});
  if (messages > 0 && options.messageinclusive) {
    setStep(kStepMessages);
    statusMessage("insertmessage");
    letMessagesRun();
    writeList(family, family.messageColumns(), messages, false);
  }
}

void TemplateFill::writeList(TemplateFamily& family, const std::vector<ListColumn>& columns, std::int32_t count,
                             bool alarms) {
  std::vector<CellAnchor> anchors;
  for (const auto& column : columns) {
    const auto anchor = column.everyAnchor ? CellAnchor{} : findAnchor(excel_, column.key);
    stopIfLost();
    anchors.push_back(*anchor);
  }
  for (std::int32_t k = 0; k < count; ++k) {
    engine::stopIfInterrupted(engine_);
    const std::vector<platform::SheetValue> row = alarms ? family.alarmRow(k) : family.messageRow(k);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].lookupOnly) continue;
      if (columns[c].everyAnchor) {
        fkt_excelinsertsheetname(excel_, columns[c].key, row[c], k + 1, 0);
      } else {
        writeAtAnchor(excel_, anchors[c], row[c], k + 1, 0);
      }
      stopIfLost();
    }
  }
}

}  // namespace qm::templates
