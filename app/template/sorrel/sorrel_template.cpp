/*
 * Adapts a Sorrel file reading to the template family interface, so that TemplateFill can fill
 * either the main workbook or the separate alarm and message workbook. Most overrides forward to
 * the SorrelReading member, which holds the header, batch, channel heads, sample blocks, alarms
 * and messages. The family itself only shapes those reads into key lists, channel rows and list
 * rows. Each entry function builds a fresh family for its source and hands it to a TemplateFill,
 * which decides the order of reset, header read, key writes and sample blocks. The program context
 * reference serves the event log.
 */
#include "app/template/sorrel/sorrel_template.h"

#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/outputs/regional_number.h"
#include "app/engine/sorrel/sorrel_reading.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/event_log_gate.h"
#include "app/template/recorder_header_keys.h"
#include "app/template/template_fill.h"

namespace qm::templates {
namespace {

using platform::SheetValue;

// This is the scale kind code for a logarithmic scale. A channel head with any other kind is
// written as kLinearScale.
constexpr std::int32_t kLogScale = 3;
constexpr std::int32_t kLinearScale = 1;
// This value is passed to sub_eventlog as the entry type.
constexpr std::int32_t kWarning = 3;  // event-log entry type

// ResetSorrelTemplateVars is reset(); fkt_SorrelconvertXLSALML the lists.
class SorrelTemplateFamily : public TemplateFamily {
 public:
  SorrelTemplateFamily(engine::EngineContext& engine, const std::string& source)
      : context_(engine.program), reading_(engine, source) {}

  std::string mainProcedure() const override { return "fkt_SorrelconvertXLSTPL"; }
  std::string reportPrefix() const override {
    return "procedure fkt_SorrelconvertXLSTPL of Modul mod_convertexceltemplateSorrel ";
  }
  std::string separateProcedure() const override { return "fkt_SorrelconvertXLSTPLALML"; }
  std::string listProcedure() const override { return "fkt_SorrelconvertXLSALML"; }

  void reset() override { reading_.reset(); }
  std::optional<services::ReportedError> readHeader() override { return reading_.readHeader(); }
  void closeSource() override { reading_.closeSource(); }
  bool damaged() const override { return reading_.damaged(); }

  // Only the main workbook writes the warning. The separate workbook stays silent, and the step
  // text is unused either way.
  void reportDamaged(bool separateWorkbook, const std::string& source, const std::string& /*steptext*/) override {
    if (!separateWorkbook) services::sub_eventlog(context_, "CRC Error: Check file: " + source, kWarning);
  }

  // The check comes from kindWithoutSamples, given the reading's data layout and the Sorrel
  // library name.
  std::optional<services::ReportedError> fileError() const override {
    return engine::kindWithoutSamples(reading_.dataLayout(), context_, bindings::kSorrelLibraryName);
  }

  // The extended channel count goes in as the family count, so it follows "mathchannelcount".
  // "alarmcount" and, for the main workbook only, "eventcount" go after "filetype".
  std::vector<KeyValue> headerKeys(bool separateWorkbook) const override {
    const auto& h = reading_.header();
    std::vector<KeyValue> keys =
        recorderHeaderKeys(h, damaged(), {{"extchannelcount", keyNumber(h.extchannelcount)}});
    keys.push_back({"alarmcount", keyNumber(h.alarmcount)});
    // The separate workbook's list writer writes the message count.
    if (!separateWorkbook) keys.push_back({"eventcount", keyNumber(h.eventcount)});
    return keys;
  }

  std::vector<KeyValue> batchKeys() const override {
    const auto& b = reading_.batch();
    // When the header shows no batch (batchpresent of 0 or less), no batch key is written at all.
    if (b.batchpresent <= 0) return {};
    return {{"batchname", b.batchname},
            {"batchno", keyNumber(b.batchno)},
            {"batchapplication", b.batchapplication},
            {"batchstartaction", b.batchstartaction},
            {"batchstartuser", b.batchstartuser},
            {"batchstopaction", b.batchstopaction},
            {"batchstopuser", b.batchstopuser},
            {"batchcommentuser1", b.batchcommentuser1},
            {"batchcommenttime1", b.batchcommenttime1},
            {"batchcomment1", b.batchcomment1},
            {"batchcommentuser2", b.batchcommentuser2},
            {"batchcommenttime2", b.batchcommenttime2},
            {"batchcomment2", b.batchcomment2},
            {"batchcommentuser3", b.batchcommentuser3},
            {"batchcommenttime3", b.batchcommenttime3},
            {"batchcomment3", b.batchcomment3},
            {"batchtext1", b.batchtext1},
            {"batchtext2", b.batchtext2},
            {"batchtext3", b.batchtext3},
            {"batchtext4", b.batchtext4},
            {"batchtext5", b.batchtext5},
            {"batchtext6", b.batchtext6},
            {"batchtext7", b.batchtext7},
            {"batchtext8", b.batchtext8}};
  }

  // `beforeEach` is passed through unchanged, so the caller's step text is set before each head is
  // read.
  void readChannelHeads(const std::function<void()>& beforeEach) override { reading_.readChannelHeads(beforeEach); }
  // The alarm list names each alarm's channel by its number.
  void readListHeads(const std::function<void()>& beforeEach) override { reading_.readChannelHeads(beforeEach); }

  // Scale limits are numbers; the channel record carries no zones.
  std::vector<TemplateChannel> channelTable() const override {
    std::vector<TemplateChannel> table;
    for (const auto& head : reading_.channels()) {
      // Only a logarithmic scale keeps its log limits. A linear channel writes 0 for both, so a
      // head of kind 2 is written as kind 1 with logMin and logMax set to 0.
      const bool log = head.scaleKind == kLogScale;
      // A tag that is empty or only blanks falls back to the identifier. The colour is written as
      // decimal text, and both zone fields stay empty.
      const std::string& name = engine::trimmedBlanks(head.tag).empty() ? head.identifier : head.tag;
      table.push_back({head.number, name, head.unit, std::to_string(head.colour),
                       log ? kLogScale : kLinearScale, head.scaleLow, head.scaleHigh, "", "", log ? head.logLow : 0,
                       log ? head.logHigh : 0});
    }
    return table;
  }

  // This is the heading row for channel 0. It carries zone headings even though Sorrel channels
  // have no zones.
  TemplateChannel channelHeadings() const override { return {0, "", "", "Color", 0, 0.0, 0.0, "Zone min", "Zone max", 0, 0}; }
  // With this set, each channel's data anchor gets a "chNal" anchor, and each sample row gets an
  // alarm-state cell.
  bool alarmStates() const override { return true; }

  engine::DataLayout dataLayout() const override { return reading_.dataLayout(); }
  std::size_t beginSamples() override { return reading_.beginSamples(); }
  std::size_t nextSamples() override { return reading_.nextSamples(); }
  std::string_view sampleDate(std::size_t r) const override { return reading_.sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading_.sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading_.sampleClock(r); }
  SheetValue sampleValue(std::size_t position, std::size_t r, engine::SampleField field) const override {
    const auto value = reading_.sampleValue(position, r, field);
    // A missing value becomes an empty cell rather than 0.
    return value ? SheetValue{*value} : SheetValue{};
  }
  SheetValue sampleAlarmState(std::size_t position, std::size_t r) const override {
    // The alarm state is written as the decimal text of the integer that the reading returns.
    return std::to_string(reading_.sampleAlarms(position, r));
  }

  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }

  // The end columns are found (their comments go) but a Sorrel alarm has no end.
  const std::vector<ListColumn>& alarmColumns() const override {
    // There are eleven columns, and alarmRow returns exactly eleven values in this order. The
    // three end columns receive its empty values.
    static const std::vector<ListColumn> columns{
        {"alchannelno"}, {"allevel"},   {"altype"},          {"altypeshort"},     {"alstartdate"},   {"alstarttime"},
        {"alstartno"},   {"alenddate", false, true}, {"alendtime", false, true}, {"alendno", false, true},
        {"alstatus"}};
    return columns;
  }

  bool messageAnchorsAlways() const override { return true; }
  const std::vector<ListColumn>& messageColumns() const override {
    // These seven columns line up one to one with messageRow's seven values.
    static const std::vector<ListColumn> columns{{"evscanno"},  {"evdate"}, {"evtime"}, {"evmessageno"},
                                                 {"evmessage"}, {"evuser"}, {"evtype"}};
    return columns;
  }

  std::vector<SheetValue> alarmRow(std::int32_t k) override {
    const auto& a = reading_.alarm(k);
    // The channel number is resolved from the alarm record by the reading and written as text. The
    // three empty values fill the end date, end time and end number.
    return {std::to_string(reading_.alarmChannelNumber(a)), keyNumber(a.level), a.type, a.typeShort, a.date, a.clock,
            keyNumber(a.position), {}, {}, {}, a.status};
  }

  std::vector<SheetValue> messageRow(std::int32_t k) override {
    const auto& m = reading_.message(k);
    return {keyNumber(m.position), m.date, m.clock, keyNumber(m.number), m.text, m.user, m.kindText};
  }

 private:
  services::ProgramContext& context_;
  engine::SorrelReading reading_;
};

}  // namespace

// The family, and the reading it owns, last only for this call.
std::int16_t fkt_SorrelconvertXLSTPL(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                     ExcelSession& excel, const std::string& source, const std::string& target,
                                     bool force) {
  SorrelTemplateFamily family(engine, source);
  return TemplateFill(engine, office, excel).fillMain(family, source, target, force);
}

// This call reads the same source as the main entry but fills the separate alarm and message
// workbook through fillSeparate.
std::int16_t fkt_SorrelconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                         ExcelSession& excel, const std::string& source, const std::string& target,
                                         bool force) {
  SorrelTemplateFamily family(engine, source);
  return TemplateFill(engine, office, excel).fillSeparate(family, source, target, force);
}

}  // namespace qm::templates
