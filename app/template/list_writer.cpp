// The anchored list writer: alarms and messages one row each from their
// columns' anchors, "eventcount", then the family's later sections.
#include <string>
#include <vector>

#include "app/services/program/program_context.h"
#include "app/template/named_cells.h"
#include "app/template/template_fill.h"

namespace qm::templates {
namespace {

constexpr std::string_view kStepMessages = " - Daten werden jetzt convertiert...(Meldungen)";
constexpr std::int32_t kRowsPerPiece = 1024;

}  // namespace

void TemplateFill::writeLists(ListFamily& family, const std::string& source) {
  const auto& options = engine_.program.options;
  proctext_ = family.listProcedure() + "(" + source + ")";
  steptext_ = proctext_;
  const std::int32_t alarms = family.alarmcount();
  if (options.alarminclusive && alarms >= 1) {
    announce("insertalarm");
    writeRows(family.alarmColumns(), alarms, [&family](std::int32_t k) { return family.alarmRow(k); });
  }
  const std::int32_t messages = family.eventcount();
  if (family.listsWriteEventCount()) writeKeys({{"eventcount", static_cast<double>(messages)}});
  const bool rows = messages > 0 && options.messageinclusive;
  if (!rows && family.messageAnchorsAlways()) findAnchors(family.messageColumns());
  if (rows) {
    setStep(kStepMessages);
    announce("insertmessage");
    writeRows(family.messageColumns(), messages, [&family](std::int32_t k) { return family.messageRow(k); });
  }
  family.writeMoreLists(*this);
}

std::vector<CellAnchor> TemplateFill::findAnchors(const std::vector<ListColumn>& columns) {
  std::vector<CellAnchor> anchors;
  for (const auto& column : columns) {
    const auto anchor = column.everyAnchor ? CellAnchor{} : findAnchor(excel_, column.key);
    stopIfLost();
    anchors.push_back(*anchor);
  }
  return anchors;
}

void TemplateFill::writeRows(const std::vector<ListColumn>& columns, std::int32_t count,
                             const std::function<std::vector<platform::SheetValue>(std::int32_t)>& rowOf) {
  const std::vector<CellAnchor> anchors = findAnchors(columns);
  // The anchors of every-anchor columns, found once for the list.
  std::vector<std::vector<NamedAnchor>> every(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (!columns[c].everyAnchor) continue;
    const auto found = anchorsOf(excel_, columns[c].key);
    stopIfLost();
    every[c] = *found;
  }
  // Their written cells lose their comments with one call per anchor, also
  // when a failed read ends the list: the rows before it are kept. The last
  // rows go first, or the removals would carry them, refused or not, unseen.
  std::int32_t written = 0;
  const auto finishWrittenRows = [&] {
    sendGatheredWrites(excel_, steptext_);
    for (const auto& columnAnchors : every) {
      for (const auto& anchor : columnAnchors) removeCommentsBelow(excel_, anchor, written);
    }
  };
  try {
    for (std::int32_t k = 0; k < count; ++k) {
      engine::stopIfInterrupted(engine_);
      const std::vector<platform::SheetValue> row = rowOf(k);
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].lookupOnly) continue;
        if (columns[c].everyAnchor) {
          for (const auto& anchor : every[c]) writeAtAnchor(excel_, anchor, row[c], k + 1, 0);
        } else {
          writeAtAnchor(excel_, anchors[c], row[c], k + 1, 0);
        }
        stopIfLost();
      }
      written = k + 1;
      // The rows go to the office in pieces, so that a signal waits for one at most.
      if (written % kRowsPerPiece == 0) sendWrites();
    }
  } catch (const engine::ConversionStopped&) {
    throw;  // the workbook goes unsaved: nothing more is asked of the office
  } catch (...) {
    finishWrittenRows();
    throw;
  }
  finishWrittenRows();
  stopIfLost();
}

}  // namespace qm::templates
