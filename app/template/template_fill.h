// The template filling sequence: one frame for every family's main
// workbook and for its separate alarm and message workbook, with the
// channel and sample section and the anchored list writer as its generic
// parts. The family supplies its reads and key tables (TemplateFamily).
//
// Results are 0 for a filled workbook and 1 for a failed file (".Error."
// name): a damaged file without force (its first six keys written and the
// workbook saved), an unreadable file, a run-time error, an office that did
// not start, a workbook not opened or not saved, a cell write the office
// refused (one report), a lost office (the fill ends at once with one
// status line; nothing is saved). A step the workbook lacks (a name, the
// macro, a sheet) is skipped. The office is ended on every path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/engine/frame/engine_context.h"
#include "app/services/languages/message_ids.h"
#include "app/template/excel_session.h"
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
  std::int16_t fillSeparate(TemplateFamily& family, const std::string& source, const std::string& target,
                            bool force);
  // The alarm and message lists and "eventcount" into the open workbook.
  void writeLists(TemplateFamily& family, const std::string& source);

 private:
  enum class Kind { Main, Separate };

  std::int16_t fill(Kind kind, TemplateFamily& family, const std::string& source, const std::string& target,
                    bool force);
  // Starts the office (tries `attempts` times) and opens the workbook.
  void openWorkbook(const std::string& path, int attempts, bool macros);
  // The keys before the header; then the header read; false for a damaged
  // file without force.
  bool writeOpeningKeys(TemplateFamily& family, const std::string& source, bool force);
  void writeKeys(const std::vector<KeyValue>& keys);
  void runMacro();
  // The printing of the workbook on [file] printer, then printer2 (see
  // template_print.cpp).
  void print(Kind kind, const std::string& workbook, const std::string& target);
  // Saves (not in FDA mode) and ends the office; false when the save failed.
  bool closeWorkbook();

  // The channel and sample section.
  void writeChannelsAndSamples(TemplateFamily& family);
  // The anchored list writer's lists.
  void writeList(TemplateFamily& family, const std::vector<ListColumn>& columns, std::int32_t count,
                 bool alarms);

  void setStep(std::string_view suffix);
  void status(const std::string& text);
  void statusMessage(services::MessageId id);
  void letMessagesRun();
  // Ends the fill once the office has gone.
  void stopIfLost() const;

  engine::EngineContext& engine_;
  platform::SpreadsheetOffice& office_;
  ExcelSession& excel_;
  std::string proctext_;
  std::string steptext_;
};

}  // namespace qm::templates
