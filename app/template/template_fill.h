// The template filling sequence: one frame for every family's main
// workbook and for its separate alarm and message workbook, with the
// channel and sample section and the anchored list writer as its generic
// parts. The family supplies its reads and key tables (TemplateFamily,
// ListFamily).
//
// The workbook is the one of <target><extension> in the conversion's own
// folder (engine.runFolder), handed to the office through the folder's
// descriptor.
// Results are 0 for a filled workbook and 1 for a failed file (".Error."
// name): a damaged file without force (its first six keys written and the
// workbook saved), an unreadable file, a run-time error, a cell write the
// office refused (one report). An office that did not start or went away
// (the fill ends at once with one status line; nothing is saved), a
// workbook that the office could not open or did not save is the target's fault:
// reported once, with engine.targetFault set. The files and folders a
// macro left beside the workbook are noted in engine.macroFiles. A signal
// ends the fill between two pieces of writes, unsaved, with 1, and the
// office at once. A step the workbook lacks (a name, the macro, a sheet) is
// skipped. The office is ended on every path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/engine/frame/engine_context.h"
#include "app/services/languages/message_ids.h"
#include "app/template/excel_session.h"
#include "app/template/named_cells.h"
#include "app/template/template_family.h"

namespace qm::templates {

class TemplateFill {
 public:
  TemplateFill(engine::EngineContext& engine, platform::SpreadsheetOffice& office, ExcelSession& excel)
      : engine_(engine), office_(office), excel_(excel) {}

  // The main workbook "<target><targetextension>": keys, channels and
  // samples, the lists unless they go elsewhere, the macro, printing and the
  // save. A second start of the office is tried; RuntimeFlags::excellost is
  // true at the return when the office did not start or went away.
  std::int16_t fillMain(TemplateFamily& family, const std::string& source, const std::string& target, bool force);
  // The separate alarm and message workbook: header keys and lists,
  // printing and the save. One start of the office; excellost untouched;
  // a printing step that fails ends the printing with a report.
  std::int16_t fillSeparate(ListFamily& family, const std::string& source, const std::string& target, bool force);
  // The alarm and message lists, "eventcount" and the family's later
  // sections into the open workbook.
  void writeLists(ListFamily& family, const std::string& source);

  // For the family's later sections: keys into every name that takes them;
  // rows below the columns' anchors (looked up first), row k from `row`
  // (k from 0); a status line of the message id and a turn of the loop.
  void writeKeys(const std::vector<KeyValue>& keys);
  void writeRows(const std::vector<ListColumn>& columns, std::int32_t count,
                 const std::function<std::vector<platform::SheetValue>(std::int32_t)>& row);
  void announce(services::MessageId id);

 private:
  enum class Kind { Main, Separate };

  // `main` is the family of a main workbook, null for the separate one.
  std::int16_t fill(ListFamily& family, TemplateFamily* main, const std::string& source, const std::string& target,
                    bool force);
  // Starts the office (tries `attempts` times) and opens the workbook.
  void openWorkbook(const std::string& path, int attempts, bool macros);
  // The keys before the header; then the header read; false for a damaged
  // file without force.
  bool writeOpeningKeys(ListFamily& family, const std::string& source, bool force);
  // Runs the workbook macro; notes the files it saved beside its workbook in
  // the work folder.
  void runMacro();
  // The printing of the workbook on [file] printer, then printer2 (see
  // template_print.cpp).
  void print(Kind kind, const std::string& workbook, const std::string& target);
  // Saves (not in FDA mode); false when the save failed, reported unless
  // the refused writes were.
  bool closeWorkbook(bool refusalReported);

  // The channel and sample section.
  void writeChannelsAndSamples(TemplateFamily& family);
  // The anchors of the columns (every-anchor columns have none of their own).
  std::vector<CellAnchor> findAnchors(const std::vector<ListColumn>& columns);

  // The error report under the step text.
  void report(const services::ReportedError& error);
  void setStep(std::string_view suffix);
  void status(const std::string& text);
  void statusMessage(services::MessageId id);
  void letMessagesRun();
  // Ends the fill once the office has gone.
  void stopIfLost() const;
  // Hands the writes gathered so far to the office as one piece.
  void sendWrites();

  engine::EngineContext& engine_;
  platform::SpreadsheetOffice& office_;
  ExcelSession& excel_;
  std::string proctext_;
  std::string steptext_;
  std::string reportPrefix_;  // before the step text in the main workbook's reports
};

}  // namespace qm::templates
