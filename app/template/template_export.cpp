/*
 * Registers the workbook services and the main and alarm-list template fillers of five recorder
 * families in the converter table. Every entry captures one shared ExportState, and all but
 * removeStaleLock take a Turn on it before using the office. A call arriving while another turn
 * holds it is refused: GetExcelTargetFormat throws, and the others report and return failure.
 * GetExcelTargetFormat stores the target extension that later fkt_exceltemplate and filler calls
 * copy into their own fresh ExcelSession, so it must run before them.
 */
#include "app/template/template_export.h"

#include <stdexcept>
#include <string>

#include "app/services/reports/error_report.h"
#include "app/template/excel_format.h"
#include "app/template/excel_template.h"
#include "app/template/lumo/lumo_template.h"
#include "app/template/qn/qn_template.h"
#include "app/template/sorrel/sorrel_template.h"
#include "app/template/teal/teal_template.h"
#include "app/template/vel/vel_template.h"

namespace qm::templates {
namespace {

constexpr char kBusy[] = "a template conversion is running already";

// What the entries share between the steps of one conversion.
struct ExportState {
  // The one office every entry uses for the whole run.
  std::shared_ptr<platform::SpreadsheetOffice> office;
  // Empty until GetExcelTargetFormat has run once; each later call overwrites it.
  std::string targetextension;
  // A plain flag, true while some turn holds the state.
  bool running = false;
};

// Holds the one template step of the process while it runs.
class Turn {
 public:
  // held_ is true only when no turn was running, yet running is set either way. A refused inner
  // turn (held_ false) therefore leaves running true on destruction, so the outer turn keeps its
  // hold until it ends.
  explicit Turn(ExportState& state) : state_(state), held_(!state.running) { state_.running = true; }
  ~Turn() {
    if (held_) state_.running = false;
  }
  // A copy would give two destructors that both clear the flag.
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  bool held() const { return held_; }

 private:
  ExportState& state_;
  bool held_;
};

// A call that finds the office taken by another turn is reported and not made.
void reportBusy(engine::EngineContext& engine, const std::string& procedure) {
  services::sub_errorlog(engine.program, procedure, "",
                         {services::kProgramError, services::kProgramErrorSource, kBusy, 0});
}

using Filler = std::int16_t (*)(engine::EngineContext&, platform::SpreadsheetOffice&, ExcelSession&,
                                const std::string&, const std::string&, bool);

// A filler as the converter table takes it, within the one turn.
engine::ConverterFunction tableEntry(const std::shared_ptr<ExportState>& state, Filler filler, const char* name) {
  // Capturing the shared_ptr by value keeps the state alive after addTemplateConverters returns;
  // name must be a literal or otherwise outlive the table.
  return [state, filler, name](engine::EngineContext& engine, const std::string& source, const std::string& target,
                               bool force) {
    const Turn turn(*state);
    if (!turn.held()) {
      reportBusy(engine, std::string(name) + "()");
      // 1 is the same failed-file result the fillers return.
      return std::int16_t{1};
    }
    // A new session per call: only the target extension carries over between calls.
    ExcelSession excel(engine.program);
    excel.targetextension = state->targetextension;
    return filler(engine, *state->office, excel, source, target, force);
  };
}

}  // namespace

void addTemplateConverters(engine::ConverterTable& table, std::shared_ptr<platform::SpreadsheetOffice> office) {
  auto state = std::make_shared<ExportState>();
  state->office = std::move(office);
  table.workbooks.GetExcelTargetFormat = [state](engine::EngineContext& engine, const std::string& templatePath,
                                                 bool runMacro) {
    const Turn turn(*state);
    // This entry returns a string, so a refusal can only be signalled by throwing.
    if (!turn.held()) throw std::runtime_error(kBusy);
    ExcelSession excel(engine.program);
    state->targetextension = GetExcelTargetFormat(excel, *state->office, templatePath, runMacro);
    return state->targetextension;
  };
  table.workbooks.fkt_exceltemplate = [state](engine::EngineContext& engine, const std::string& templatePath,
                                              const platform::ClaimedFile& workbook) {
    const Turn turn(*state);
    if (!turn.held()) {
      reportBusy(engine, "fkt_exceltemplate()");
      return false;
    }
    ExcelSession excel(engine.program);
    excel.targetextension = state->targetextension;
    return fkt_exceltemplate(excel, *state->office, templatePath, workbook);
  };
  // Takes no turn, so it also runs while another entry holds the office.
  table.workbooks.removeStaleLock = [state](const std::string& workbookPath) {
    state->office->removeStaleLock(workbookPath);
  };
  // Each family gets a main and an alarm-list filler; the name only labels the busy report.
  auto& vel = table.of(engine::RecorderFamily::Vel);
  vel.templateMain = tableEntry(state, fkt_VelconvertXLSTPL, "fkt_VelconvertXLSTPL");
  vel.templateAlarms = tableEntry(state, fkt_VelconvertXLSTPLALML, "fkt_VelconvertXLSTPLALML");
  auto& sorrel = table.of(engine::RecorderFamily::Sorrel);
  sorrel.templateMain = tableEntry(state, fkt_SorrelconvertXLSTPL, "fkt_SorrelconvertXLSTPL");
  sorrel.templateAlarms = tableEntry(state, fkt_SorrelconvertXLSTPLALML, "fkt_SorrelconvertXLSTPLALML");
  auto& teal = table.of(engine::RecorderFamily::Teal);
  teal.templateMain = tableEntry(state, fkt_TealconvertXLSTPL, "fkt_TealconvertXLSTPL");
  teal.templateAlarms = tableEntry(state, fkt_TealconvertXLSTPLALML, "fkt_TealconvertXLSTPLALML");
  auto& qn = table.of(engine::RecorderFamily::QN);
  qn.templateMain = tableEntry(state, fkt_QNconvertXLSTPL, "fkt_QNconvertXLSTPL");
  qn.templateAlarms = tableEntry(state, fkt_QNconvertXLSTPLALML, "fkt_QNconvertXLSTPLALML");
  auto& lumo = table.of(engine::RecorderFamily::Lumo);
  lumo.templateMain = tableEntry(state, fkt_LumoconvertXLSTPL, "fkt_LumoconvertXLSTPL");
  lumo.templateAlarms = tableEntry(state, fkt_LumoconvertXLSTPLALML, "fkt_LumoconvertXLSTPLALML");
}

}  // namespace qm::templates
