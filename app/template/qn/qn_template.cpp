#include "app/template/qn/qn_template.h"

#include "app/engine/outputs/regional_number.h"
#include "app/services/program/program_context.h"
#include "app/template/qn/qn_lists.h"
#include "app/template/template_fill.h"
#include "app/template/text_scale_channels.h"

namespace qm::templates {
namespace {

using platform::SheetValue;

// The main workbook's family: the lists' reads and keys, with the channels
// and samples of a "DATA" file. A QN file has no batch and no damage state.
class QNTemplateFamily : public QNLists, public TemplateFamily {
 public:
  QNTemplateFamily(engine::EngineContext& engine, const std::string& source)
      : QNLists(engine, source), context_(engine.program) {}

  std::string mainProcedure() const override { return "fkt_QNconvertXLSTPL"; }
  std::vector<KeyValue> batchKeys() const override { return {}; }

  void readChannelHeads(const std::function<void()>& beforeEach) override { reading().readChannelHeads(beforeEach); }

  // Scale and zone limits as regional number texts; a QN channel has no
  // colour, scale flag or log limits.
  std::vector<TemplateChannel> channelTable() const override {
    const std::string& decimal = context_.startup.DecimalSymbol;
    std::vector<TemplateChannel> table;
    for (const auto& channel : reading().channels()) {
      table.push_back({channel.number, channel.tag.empty() ? channel.comment : channel.tag, channel.unit, "0", 0,
                       engine::regionalNumberText(channel.scaleMin, decimal),
                       engine::regionalNumberText(channel.scaleMax, decimal),
                       engine::regionalNumberText(channel.originMin, decimal),
                       engine::regionalNumberText(channel.originMax, decimal), 0, 0});
    }
    return table;
  }

  TemplateChannel channelHeadings() const override { return textScaleHeadings(); }

  bool alarmStates() const override { return true; }
  engine::DataLayout dataLayout() const override { return reading().dataLayout(); }

  // Every channel, every table: no channel selection applies to the workbook.
  std::size_t beginSamples() override {
    return reading().beginSamples(std::vector<bool>(reading().channels().size(), true), {});
  }
  std::size_t nextSamples() override { return reading().nextSamples(); }
  std::string_view sampleDate(std::size_t r) const override { return reading().sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading().sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading().sampleClock(r); }
  // An empty cell where the channel's FIFO has no sample at the row's time.
  SheetValue sampleValue(std::size_t position, std::size_t r, engine::SampleField /*field*/) const override {
    if (const auto value = reading().sampleValue(position, r)) return *value;
    return {};
  }
  SheetValue sampleAlarmState(std::size_t position, std::size_t r) const override {
    const auto& block = reading().block();
    if (position >= block.positions || block.AlarmTexts.empty()) return std::string();
    return std::string(block.AlarmTexts[r * block.positions + position]);
  }

 private:
  services::ProgramContext& context_;
};

}  // namespace

std::int16_t fkt_QNconvertXLSTPL(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                 ExcelSession& excel, const std::string& source, const std::string& target,
                                 bool force) {
  QNTemplateFamily family(engine, source);
  return TemplateFill(engine, office, excel).fillMain(family, source, target, force);
}

std::int16_t fkt_QNconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                     ExcelSession& excel, const std::string& source, const std::string& target,
                                     bool force) {
  QNLists family(engine, source);
  return TemplateFill(engine, office, excel).fillSeparate(family, source, target, force);
}

}  // namespace qm::templates
