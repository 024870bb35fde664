/*
 * Binds the Lumo reading to the template filler's two entry points. LumoTemplateFamily adds the
 * TemplateFamily side to LumoLists: batch keys, the channel table and its headings, and the sample
 * stream. It answers all of these from the same LumoReading that the list side holds, so header,
 * channels and samples come from one source. fkt_LumoconvertXLSTPL hands the combined family to
 * TemplateFill::fillMain. fkt_LumoconvertXLSTPLALML hands a bare LumoLists, which has no channel
 * table or samples, to fillSeparate.
 */
#include "app/template/lumo/lumo_template.h"

#include "app/engine/frame/recorder_header_rows.h"
#include "app/services/program/program_context.h"
#include "app/template/lumo/lumo_lists.h"
#include "app/template/recorder_header_keys.h"
#include "app/template/template_fill.h"

namespace qm::templates {
namespace {

using platform::SheetValue;

// The main workbook's family: the lists' reads and keys, with the batch,
// the channel table (measured, math, external and control channels) and the
// samples with their alarm states.
class LumoTemplateFamily : public LumoLists, public TemplateFamily {
 public:
  LumoTemplateFamily(engine::EngineContext& engine, const std::string& source)
      : LumoLists(engine, source), context_(engine.program) {}

  std::string mainProcedure() const override { return "fkt_LumoconvertXLSTPL"; }
  std::string reportPrefix() const override {
    return "procedure fkt_LumoconvertXLSTPL of Modul mod_convertexceltemplateLumo ";
  }

  // A kind without a data layout fails when samples are asked for.
  std::optional<services::ReportedError> fileError() const override {
    // The reading's data layout, the program context and the Lumo library name go to
    // kindWithoutSamples, which decides whether there is an error to report.
    return engine::kindWithoutSamples(reading().dataLayout(), context_, bindings::kLumoLibraryName);
  }

  std::vector<KeyValue> batchKeys() const override {
    const auto& h = reading().header();
    const auto& b = reading().batch();
    // A batchpresent of zero or less yields no batch keys at all. That includes the start and stop
    // users, even though those two come from the header and not from the batch record.
    if (b.batchpresent <= 0) return {};
    return {{"batchstartuser", h.startuser},     {"batchstopuser", h.stopuser},
            {"batchname", b.batchname},          {"batchno", keyNumber(b.batchno)},
            {"batchcomment1", b.batchcomment1},  {"batchcomment2", b.batchcomment2},
            {"batchcomment3", b.batchcomment3},  {"batchapplication", b.batchapplication},
            {"batchsupervisor", b.batchsupervisor}, {"batchmanager", b.batchmanager}};
  }

  void readChannelHeads(const std::function<void()>& beforeEach) override { reading().readChannelHeads(beforeEach); }

  // Scale limits as numbers; zones stay empty.
  std::vector<TemplateChannel> channelTable() const override {
    std::vector<TemplateChannel> table;
    for (const auto& head : reading().channels()) {
      // The tag fills the name slot and the channel name is used only when the tag is empty. The
      // colour number becomes its decimal text, and both zone slots are empty strings.
      table.push_back({head.number, head.tag.empty() ? head.name : head.tag, head.unit, std::to_string(head.colour),
                       head.scaleKind, head.scaleLow, head.scaleHigh, "", "", head.logLow, head.logHigh});
    }
    return table;
  }

  // No "Scale min" and "Scale max" headings: their keys take 0.
  TemplateChannel channelHeadings() const override {
    // Same slot order as a channelTable row: number, name, unit, colour, scale kind, scale low,
    // scale high, zone min, zone max, log low, log high. Only the colour and zone slots carry
    // heading text.
    return {0, "", "", "Color", 0, keyNumber(0), keyNumber(0), "Zone min", "Zone max", 0, 0};
  }

  bool alarmStates() const override { return true; }
  engine::DataLayout dataLayout() const override { return reading().dataLayout(); }
  // The sample calls only forward to the reading. beginSamples passes true to LumoReading, which
  // decides its meaning. The date, time, clock, value and alarm-state lookups then take a row
  // index r and, where needed, a channel position.
  std::size_t beginSamples() override { return reading().beginSamples(true); }
  std::size_t nextSamples() override { return reading().nextSamples(); }
  std::string_view sampleDate(std::size_t r) const override { return reading().sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading().sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading().sampleClock(r); }
  // A logarithmic channel whose scale has no span stays empty.
  SheetValue sampleValue(std::size_t position, std::size_t r, engine::SampleField field) const override {
    // A value the reading does not give becomes a default-constructed SheetValue, not a zero.
    if (const auto value = reading().sampleValue(position, r, field)) return *value;
    return {};
  }
  // The alarm-level bits as decimal text, "0" without alarm.
  SheetValue sampleAlarmState(std::size_t position, std::size_t r) const override {
    // The bits become a string, so the cell holds text: alarm bits 5 give the text "5".
    return std::to_string(reading().sampleAlarmBits(position, r));
  }

 private:
  // A reference into engine.program, so the engine context has to outlive this family.
  services::ProgramContext& context_;
};

}  // namespace

std::int16_t fkt_LumoconvertXLSTPL(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                   ExcelSession& excel, const std::string& source, const std::string& target,
                                   bool force) {
  // The family, and the reading it builds on source, live only for this call; TemplateFill gets
  // the same source along with target and force.
  LumoTemplateFamily family(engine, source);
  return TemplateFill(engine, office, excel).fillMain(family, source, target, force);
}

std::int16_t fkt_LumoconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                       ExcelSession& excel, const std::string& source, const std::string& target,
                                       bool force) {
  // Only the list family is built, so this workbook gets no batch, channel or sample content from
  // the Lumo file.
  LumoLists family(engine, source);
  return TemplateFill(engine, office, excel).fillSeparate(family, source, target, force);
}

}  // namespace qm::templates
