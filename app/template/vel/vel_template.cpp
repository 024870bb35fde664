/*
 * Adapts a Vel file reading to the TemplateFamily interface so that TemplateFill can fill either
 * the main workbook or the separate alarm and message workbook. Nearly every override forwards to
 * the one engine::VelReading member. Header and batch fields become key/value pairs, channel heads
 * become a table whose scale limits are text in the startup decimal form, and sample blocks supply
 * the cell values. Alarm and message rows are built field by field in the same order as their
 * column lists. Each exported function builds a new family for its source and passes it to
 * fillMain or fillSeparate.
 */
#include "app/template/vel/vel_template.h"

#include "app/engine/vel/vel_reading.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/error_report.h"
#include "app/template/recorder_header_keys.h"
#include "app/template/template_fill.h"
#include "app/template/text_scale_channels.h"

namespace qm::templates {
namespace {

using platform::SheetValue;

class VelTemplateFamily : public TemplateFamily {
 public:
  // Keeps a reference to the engine's program context, which must outlive the family, and opens
  // the reading on the given source.
  VelTemplateFamily(engine::EngineContext& engine, const std::string& source)
      : context_(engine.program), reading_(engine, source) {}

  std::string mainProcedure() const override { return "fkt_VelconvertXLSTPL"; }
  std::string separateProcedure() const override { return "fkt_VelconvertXLSTPLALML"; }
  std::string listProcedure() const override { return "fkt_VelconvertXLSALML"; }

  // ResetVelTemplateVars.
  void reset() override { reading_.reset(); }
  std::optional<services::ReportedError> readHeader() override { return reading_.readHeader(); }
  void closeSource() override { reading_.closeSource(); }
  bool damaged() const override { return reading_.damaged(); }
  // The separate workbook reports the damaged file; the main one leaves it to its name.
  void reportDamaged(bool separateWorkbook, const std::string& /*source*/, const std::string& steptext) override {
    // Only the separate workbook writes an error log entry with the step text. The source argument
    // is ignored.
    if (separateWorkbook) services::sub_errorlog(context_, steptext, "");
  }

  std::vector<KeyValue> headerKeys(bool separateWorkbook) const override {
    const auto& h = reading_.header();
    std::vector<KeyValue> keys = recorderHeaderKeys(h, damaged());
    // The alarm count is a header key in both workbooks. The event count is added only below, for
    // the main workbook.
    keys.push_back({"alarmcount", keyNumber(h.alarmcount)});
    // The separate workbook's list writer writes the message count.
    if (!separateWorkbook) keys.push_back({"eventcount", keyNumber(h.eventcount)});
    return keys;
  }

  std::vector<KeyValue> batchKeys() const override {
    const auto& b = reading_.batch();
    // A batchpresent of zero or less yields no batch keys at all, rather than keys with empty
    // values.
    if (b.batchpresent <= 0) return {};
    return {{"batchname", b.batchname},
            {"batchno", keyNumber(b.batchno)},
            {"batchcommentuser", b.batchcommentuser},
            {"batchcommenttime", b.batchcommenttime},
            {"batchcomment1", b.batchcomment1},
            {"batchcomment2", b.batchcomment2},
            {"batchcomment3", b.batchcomment3},
            {"batchapplication", b.batchapplication},
            {"batchsupervisor", b.batchsupervisor},
            {"batchmanager", b.batchmanager}};
  }

  void readChannelHeads(const std::function<void()>& beforeEach) override { reading_.readChannelHeads(beforeEach); }

  std::vector<TemplateChannel> channelTable() const override {
    // Passes the DecimalSymbol from startup settings, so scale low and high are written as
    // regional number texts, while the zone columns stay empty.
    return textScaleChannelTable(reading_.channels(), context_.startup.DecimalSymbol);
  }
  TemplateChannel channelHeadings() const override { return textScaleHeadings(); }

  engine::DataLayout dataLayout() const override { return reading_.dataLayout(); }
  std::size_t beginSamples() override { return reading_.beginSamples(); }
  std::size_t nextSamples() override { return reading_.nextSamples(); }
  std::string_view sampleDate(std::size_t r) const override { return reading_.sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading_.sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading_.sampleClock(r); }
  SheetValue sampleValue(std::size_t position, std::size_t r, engine::SampleField field) const override {
    const auto& block = reading_.block();
    // Only SampleField::Maximum reads the block's maximum. Every other field, including the
    // default value field, reads block.value at the same position and row.
    return field == engine::SampleField::Maximum ? block.maximum(position, r) : block.value(position, r);
  }

  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }

  const std::vector<ListColumn>& alarmColumns() const override {
    // These nine names are in the same order as the nine values alarmRow returns, so changing one
    // list means changing the other. Only alstartno sets the second ListColumn member.
    static const std::vector<ListColumn> columns{{"alchannelno"}, {"allevel"},   {"altype"},
                                                 {"alstartdate"}, {"alstarttime"}, {"alstartno", true},
                                                 {"alenddate"},   {"alendtime"}, {"alendno"}};
    return columns;
  }

  // Vel always answers true here. Which anchoring this selects is decided by TemplateFill.
  bool messageAnchorsAlways() const override { return true; }
  const std::vector<ListColumn>& messageColumns() const override {
    // These seven names match messageRow's seven values, position by position.
    static const std::vector<ListColumn> columns{{"evscanno"},    {"evdate"}, {"evtime"}, {"evmessageno"},
                                                 {"evmessage"},   {"evuser"}, {"evtype"}};
    return columns;
  }

  std::vector<SheetValue> alarmRow(std::int32_t k) override {
    const auto& a = reading_.alarm(k);
    // Numeric fields go through keyNumber, while dates, clocks and the type text pass through as
    // they are.
    return {keyNumber(a.channel), keyNumber(a.level), a.typeText,  a.onDate, a.onClock, keyNumber(a.onRecord),
            a.offDate,         a.offClock,      keyNumber(a.offRecord)};
  }

  std::vector<SheetValue> messageRow(std::int32_t k) override {
    const auto& m = reading_.message(k);
    return {keyNumber(m.record), m.date, m.clock, keyNumber(m.number), m.text, m.user, m.kindText};
  }

 private:
  services::ProgramContext& context_;
  engine::VelReading reading_;
};

}  // namespace

std::int16_t fkt_VelconvertXLSTPL(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                  ExcelSession& excel, const std::string& source, const std::string& target,
                                  bool force) {
  // The family, and with it the reading and its file state, exists only for this call and is
  // destroyed on return.
  VelTemplateFamily family(engine, source);
  return TemplateFill(engine, office, excel).fillMain(family, source, target, force);
}

std::int16_t fkt_VelconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                      ExcelSession& excel, const std::string& source, const std::string& target,
                                      bool force) {
  // Same setup as the main filler. Only the TemplateFill entry point differs, which also sets
  // separateWorkbook in the overrides above.
  VelTemplateFamily family(engine, source);
  return TemplateFill(engine, office, excel).fillSeparate(family, source, target, force);
}

}  // namespace qm::templates
