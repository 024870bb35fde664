/*
 * Adapts a VelReading to the ConverterFamily hooks that convertWith drives through a conversion:
 * header, alarm, message and batch sections, channel heads, then samples in batches. Almost every
 * hook forwards to the one VelReading, which holds the header, the channel table and the sample
 * block between calls. That makes the call order matter: readHeader must come before headerRows,
 * the counts or any section. readChannelHeads must come before beginSamples, which builds its
 * request from the channel table. alarm and message return a buffer refilled on each call, so each
 * row is written before the next read.
 */
#include "app/engine/vel/vel_converter.h"

#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/message_section.h"
#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/vel/vel_reading.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

// The direct converter's rows of a Vel file, on the reads it shares with
// the template fillers.
class VelFamily : public ConverterFamily {
 public:
  // context_ is kept only for the decimal separator that timesWithMilliseconds searches for.
  VelFamily(EngineContext& engine, const std::string& source) : context_(engine.program), reading_(engine, source) {}

  std::string procedureName() const override { return "fkt_VelconvertCSVXLS"; }

  // ResetVelConvertState.
  void reset() override { reading_.reset(); }

  std::optional<services::ReportedError> readHeader(ConverterFrame& /*frame*/) override {
    return reading_.readHeader();
  }

  void closeSource() override { reading_.closeSource(); }

  bool damaged() const override { return reading_.damaged(); }

  std::vector<HeaderRow> headerRows() const override {
    // The same shared header rows as other recorder formats, with the file kind placed after the
    // message and no external-channel row.
    return recorderHeaderRows(reading_.header(), {.fileKindAfterMessage = true, .extChannels = false});
  }

  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }

  // One heading row, then one row per alarm, with cells from colbase on; the last argument of cell
  // marks the cell that ends its row.
  void writeAlarmRows(ConverterFrame& frame) override {
    const std::int32_t c = frame.colbase();
    static constexpr std::string_view kHeads[] = {"Channel",      "Level",        "Type",
                                                  "Date occurence", "Time occurence", "Serial no. occurence",
                                                  "Date release", "Time release", "Serial no. release"};
    frame.nextRow();
    for (std::int32_t k = 0; k < 9; ++k) frame.cell(c + k, kHeads[k], kValueText, k == 8);
    for (std::int32_t k = 0; k < reading_.header().alarmcount; ++k) {
      const bindings::VelAlarm& a = reading_.alarm(k);
      frame.nextRow();
      frame.cell(c, static_cast<double>(a.channel), kValueInteger, false);
      frame.cell(c + 1, static_cast<double>(a.level), kValueInteger, false);
      frame.cell(c + 2, a.typeText, kValueText, false);
      frame.cell(c + 3, a.onDate, kValueText, false);
      frame.cell(c + 4, a.onClock, kValueText, false);
      frame.cell(c + 5, static_cast<double>(a.onRecord), kValueInteger, false);
      frame.cell(c + 6, a.offDate, kValueText, false);
      // An alarm with an empty release clock gets no release serial, so its row ends at the
      // release-time cell.
      const bool released = !a.offClock.empty();
      frame.cell(c + 7, a.offClock, kValueText, !released);
      if (released) frame.cell(c + 8, static_cast<double>(a.offRecord), kValueInteger, true);
    }
  }

  void writeMessageRows(ConverterFrame& frame) override {
    writeMessageHeading(frame);
    for (std::int32_t k = 0; k < reading_.header().eventcount; ++k) {
      const bindings::VelMessage& m = reading_.message(k);
      writeMessageRow(frame, {m.record, m.date, m.clock, m.number, m.text, m.user, m.kindText});
    }
    const auto& h = reading_.header();
    writeTriggerRow(frame, h.triggerpoint, h.triggerdate, h.triggerclock);
  }

  void writeBatchSection(ConverterFrame& frame) override { writeRecorderBatchRows(frame, reading_.batch()); }

  void readChannelHeads(ConverterFrame& frame) override {
    // The callback sets the frame's step before each channel is read, so a failing read is
    // reported at the channel-head step.
    reading_.readChannelHeads([&frame] { frame.setStep(kStepChannelHead); });
  }

  const ChannelHeads& channelHeads() const override { return reading_.channelHeads(); }

  DataLayout dataLayout() const override { return reading_.dataLayout(); }
  std::string_view headStepText() const override { return kVelKindStepTexts.head(reading_.dataLayout()); }
  std::string_view dataStepText() const override { return kVelKindStepTexts.data(reading_.dataLayout()); }

  std::size_t beginSamples(ConverterFrame& /*frame*/) override { return reading_.beginSamples(); }
  std::size_t nextSamples() override { return reading_.nextSamples(); }

  std::string_view sampleDate(std::size_t r) const override { return reading_.sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading_.sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading_.sampleClock(r); }

  // Milliseconds when the interval has eighths: its text after the
  // separator is their milliseconds, "0" for a whole second.
  bool timesWithMilliseconds() const override {
    const std::string& rate = reading_.header().samplerate;
    const std::string& separator = context_.options.decseparator;
    const std::size_t at = separator.empty() ? std::string::npos : rate.find(separator);
    if (at == std::string::npos) return true;
    const std::size_t from = at + separator.size();
    // Compares the text between the separator and the next space with "0". With "," as separator,
    // "1,0 s" gives "0" and so false, while "0,500 s" gives "500" and so true. With no space after
    // it, the count runs to the end of the text. An empty separator, or a rate without one, gives
    // true.
    return rate.compare(from, rate.find(' ', from) - from, "0") != 0;
  }

  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField field) const override {
    switch (field) {
      case SampleField::Value:
        // A Value field becomes a number cell; the other two fields are passed on as text cells.
        return {reading_.block().value(position, r), kValueNumber};
      case SampleField::Minimum:
        return {reading_.block().value(position, r), kValueText};
      case SampleField::Maximum:
        return {reading_.block().maximum(position, r), kValueText};
    }
    // Reached only for a field outside the three listed; it gives an empty text cell.
    return {std::string_view(), kValueText};
  }

 private:
  const services::ProgramContext& context_;
  VelReading reading_;
};

}  // namespace

std::int16_t fkt_VelconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                  const std::string& targetPath, bool force) {
  // The conversion itself runs in convertWith, which constructs a VelFamily for this engine and
  // source.
  return convertWith<VelFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
