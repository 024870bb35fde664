/*
 * Converts a Sorrel file to CSV or a worksheet by handing SorrelFamily to convertWith, whose frame
 * calls the family's overrides. All reads go through one SorrelReading. readHeader reads the
 * header, the batch and the channel heads on the file opened once, so the frame's later
 * readChannelHeads has nothing left to do. The write overrides then take alarms, messages and
 * batch texts from the reading by index. beginSamples and nextSamples walk the samples block by
 * block, and sampleValue turns each sample into a number cell or a text cell.
 */
#include "app/engine/sorrel/sorrel_converter.h"

#include <optional>

#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/message_section.h"
#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/sorrel/sorrel_reading.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

// The head rows name Sorrel's own file kinds, the data rows Vel's.
constexpr LayoutStepTexts kStepTexts = {
    " - Daten werden jetzt convertiert...(KanalKopfDaten schreiben *.vae)",
    " - Daten werden jetzt convertiert...(KanalKopfDaten schreiben *.vad)",
    kVelKindStepTexts.dataEvent, kVelKindStepTexts.dataDisplay};

// The direct converter's rows of a Sorrel file, on the reads it shares with
// the template fillers.
class SorrelFamily : public ConverterFamily {
 public:
  SorrelFamily(EngineContext& engine, const std::string& source)
      : context_(engine.program), reading_(engine, source) {}

  std::string procedureName() const override { return "fkt_SorrelconvertCSVXLS"; }

  // ResetSorrelConvertState.
  void reset() override { reading_.reset(); }

  // Header, batch and channel heads, one after the other on the file opened once.
  std::optional<services::ReportedError> readHeader(ConverterFrame& frame) override {
    // A refused header, or a file kind without samples, returns its error before any channel head
    // is read. Each head read first sets the frame's step to the channel-head step.
    if (auto error = reading_.readHeader()) return error;
    if (auto error = kindWithoutSamples(reading_.dataLayout(), context_, bindings::kSorrelLibraryName)) return error;
    reading_.readChannelHeads([&frame] { frame.setStep(kStepChannelHead); });
    return std::nullopt;
  }

  void closeSource() override { reading_.closeSource(); }

  bool damaged() const override { return reading_.damaged(); }

  std::vector<HeaderRow> headerRows() const override { return recorderHeaderRows(reading_.header(), {}); }

  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }

  void writeAlarmRows(ConverterFrame& frame) override {
    const std::int32_t c = frame.colbase();
    static constexpr std::string_view kHeads[] = {"Channel",   "Status", "Level", "Typ",
                                                  "Typ short", "Date",   "Time",  "Serial no. occurence"};
    frame.nextRow();
    // The eight headings share one row. As in every alarm row below, only the eighth cell passes
    // true.
    for (std::int32_t k = 0; k < 8; ++k) frame.cell(c + k, kHeads[k], kValueText, k == 7);
    for (std::int32_t k = 0; k < reading_.header().alarmcount; ++k) {
      const bindings::SorrelAlarm& a = reading_.alarm(k);
      frame.nextRow();
      // The channel number is looked up through the reading rather than taken straight from the
      // alarm record.
      frame.cell(c, static_cast<double>(reading_.alarmChannelNumber(a)), kValueInteger, false);
      frame.cell(c + 1, a.status, kValueText, false);
      frame.cell(c + 2, static_cast<double>(a.level), kValueInteger, false);
      frame.cell(c + 3, a.type, kValueText, false);
      frame.cell(c + 4, a.typeShort, kValueText, false);
      frame.cell(c + 5, a.date, kValueText, false);
      frame.cell(c + 6, a.clock, kValueText, false);
      frame.cell(c + 7, static_cast<double>(a.position), kValueInteger, true);
    }
  }

  void writeMessageRows(ConverterFrame& frame) override {
    writeMessageHeading(frame);
    for (std::int32_t k = 0; k < reading_.header().eventcount; ++k) {
      const bindings::SorrelMessage& m = reading_.message(k);
      // Fields in the order writeMessageRow takes them: position, date, clock, number, text, user
      // and kind text.
      writeMessageRow(frame, {m.position, m.date, m.clock, m.number, m.text, m.user, m.kindText});
    }
    const auto& h = reading_.header();
    // The trigger row follows all messages and takes the header's trigger point, date and clock.
    writeTriggerRow(frame, h.triggerpoint, h.triggerdate, h.triggerclock);
  }

  void writeBatchSection(ConverterFrame& frame) override {
    const auto& b = reading_.batch();
    // When beginBatchRows declines, no row of the batch section is written.
    if (!beginBatchRows(frame, b)) return;
    frame.labelRow("Application", b.batchapplication, kValueText);
    frame.labelRow("Batch start action", b.batchstartaction, kValueText);
    frame.labelRow("Batch start user", b.batchstartuser, kValueText);
    frame.labelRow("Batch stop action", b.batchstopaction, kValueText);
    frame.labelRow("Batch stop user", b.batchstopuser, kValueText);
    writeBatchCommentRows(frame, b);
    const std::string* batchTexts[] = {&b.batchtext1, &b.batchtext2, &b.batchtext3, &b.batchtext4,
                                       &b.batchtext5, &b.batchtext6, &b.batchtext7, &b.batchtext8};
    // "Text 1" to "Text 8" take the eight batch text fields in order.
    for (std::size_t k = 0; k < 8; ++k) frame.labelRow("Text " + std::to_string(k + 1), *batchTexts[k], kValueText);
  }

  // Read with the header, before anything else is written.
  void readChannelHeads(ConverterFrame& /*frame*/) override {}
  const ChannelHeads& channelHeads() const override { return reading_.channelHeads(); }

  DataLayout dataLayout() const override { return reading_.dataLayout(); }
  std::string_view headStepText() const override { return kStepTexts.head(reading_.dataLayout()); }
  // Skipping the data rows by option skips no step after them.
  bool closeLineWithoutData() const override { return true; }
  std::string_view dataStepText() const override { return kStepTexts.data(reading_.dataLayout()); }

  std::size_t beginSamples(ConverterFrame& /*frame*/) override { return reading_.beginSamples(); }
  std::size_t nextSamples() override { return reading_.nextSamples(); }

  std::string_view sampleDate(std::size_t r) const override { return reading_.sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading_.sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading_.sampleClock(r); }

  bool timesWithMilliseconds() const override { return reading_.timesWithMilliseconds(); }

  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField field) const override {
    const std::optional<double> value = reading_.sampleValue(position, r, field);
    // A missing sample becomes an empty text cell. A present one is a number for the Value field
    // and text for any other field.
    if (!value) return {std::string_view(), kValueText};
    return {*value, field == SampleField::Value ? kValueNumber : kValueText};
  }

 private:
  const services::ProgramContext& context_;
  SorrelReading reading_;
};

}  // namespace

std::int16_t fkt_SorrelconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                     const std::string& targetPath, bool force) {
  return convertWith<SorrelFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
