/*
 * Joins the Teal list family to the template family for the main workbook. TealLists provides the
 * header, alarm, message, operation log and signature handling, and this class adds the batch
 * keys, the channel table and the sample access. Both halves go through the single TealReading
 * that TealLists owns, reached through reading(). The main entry fills with this combined family,
 * while the separate-workbook entry uses TealLists alone, which reads no channels or samples.
 */
#include "app/template/teal/teal_template.h"

#include "app/engine/frame/recorder_header_rows.h"
#include "app/services/program/program_context.h"
#include "app/template/recorder_header_keys.h"
#include "app/template/teal/teal_lists.h"
#include "app/template/template_fill.h"
#include "app/template/text_scale_channels.h"

namespace qm::templates {
namespace {

using platform::SheetValue;

// The main workbook's family: the lists' reads and keys, with the batch,
// the channel table and the samples.
class TealTemplateFamily : public TealLists, public TemplateFamily {
 public:
  TealTemplateFamily(engine::EngineContext& engine, const std::string& source)
      : TealLists(engine, source), context_(engine.program) {}

  std::string mainProcedure() const override { return "fkt_TealconvertXLSTPL"; }

  // A kind without a data layout fails when samples are asked for.
  std::optional<services::ReportedError> fileError() const override {
    return engine::kindWithoutSamples(reading().dataLayout(), context_, bindings::kTealLibraryName);
  }

  std::vector<KeyValue> batchKeys() const override {
    const auto& b = reading().batch();
    // When the header shows no batch (batchpresent of 0 or less), no batch key is written.
    if (b.batchpresent <= 0) return {};
    return {{"batchname", b.batchname},
            {"batchno", keyNumber(b.batchno)},
            {"batchcommentuser1", b.batchcommentuser1},
            {"batchcommenttime1", b.batchcommenttime1},
            {"batchcomment1", b.batchcomment1},
            {"batchcommentuser2", b.batchcommentuser2},
            {"batchcommenttime2", b.batchcommenttime2},
            {"batchcomment2", b.batchcomment2},
            {"batchcommentuser3", b.batchcommentuser3},
            {"batchcommenttime3", b.batchcommenttime3},
            {"batchcomment3", b.batchcomment3},
            {"batchapplication", b.batchapplication},
            {"batchsupervisor", b.batchsupervisor},
            {"batchmanager", b.batchmanager}};
  }

  void readChannelHeads(const std::function<void()>& beforeEach) override { reading().readChannelHeads(beforeEach); }

  std::vector<TemplateChannel> channelTable() const override {
    // The startup decimal symbol is passed to the shared text-scale helper along with the channel
    // heads.
    return textScaleChannelTable(reading().channels(), context_.startup.DecimalSymbol);
  }
  // The heading row comes from the same helper family as the channel table.
  TemplateChannel channelHeadings() const override { return textScaleHeadings(); }

  engine::DataLayout dataLayout() const override { return reading().dataLayout(); }
  std::size_t beginSamples() override { return reading().beginSamples(); }
  std::size_t nextSamples() override { return reading().nextSamples(); }
  std::string_view sampleDate(std::size_t r) const override { return reading().sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading().sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading().sampleClock(r); }
  // A position no joined recording covers stays empty.
  SheetValue sampleValue(std::size_t position, std::size_t r, engine::SampleField field) const override {
    const auto& block = reading().block();
    // Maximum reads the block's second value, and both Minimum and Value read the first. A display
    // file therefore writes first and second values into adjacent columns.
    const std::optional<double>& value =
        field == engine::SampleField::Maximum ? block.secondValue(position, r) : block.value(position, r);
    // An empty optional becomes an empty cell rather than 0.
    if (!value) return {};
    return *value;
  }

 private:
  services::ProgramContext& context_;
};

}  // namespace

std::int16_t fkt_TealconvertXLSTPL(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                   ExcelSession& excel, const std::string& source, const std::string& target,
                                   bool force) {
  // The family and its reading last only for this call.
  TealTemplateFamily family(engine, source);
  return TemplateFill(engine, office, excel).fillMain(family, source, target, force);
}

std::int16_t fkt_TealconvertXLSTPLALML(engine::EngineContext& engine, platform::SpreadsheetOffice& office,
                                       ExcelSession& excel, const std::string& source, const std::string& target,
                                       bool force) {
  // The separate workbook needs only the lists, so it uses plain TealLists without any channel or
  // sample reads.
  TealLists family(engine, source);
  return TemplateFill(engine, office, excel).fillSeparate(family, source, target, force);
}

}  // namespace qm::templates
