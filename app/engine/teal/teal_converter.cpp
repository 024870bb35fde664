/*
 * Fits Teal files into the shared conversion frame. TealFamily answers each ConverterFamily hook
 * by reading through one TealReading and turning the results into header rows, alarm, message and
 * batch rows, channel heads and sample cells. fkt_TealconvertCSVXLS hands the family to
 * convertWith. The header read does the most work: it opens the file, checks that the file kind
 * can give samples, reads the signatures when they are asked for and reads the whole channel
 * table, which leaves the frame's later channel-head hook nothing to do. reset clears the reading,
 * the signature cells and the heads so that another file can start.
 */
#include "app/engine/teal/teal_converter.h"

#include <array>

#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/message_section.h"
#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/teal/teal_reading.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

// readSignatures reads slots 0 to 2, which headerRows writes as Signature 1 to 3.
constexpr std::size_t kSignatures = 3;

class TealFamily : public ConverterFamily {
 public:
  TealFamily(EngineContext& engine, const std::string& source) : context_(engine.program), reading_(engine, source) {}

  std::string procedureName() const override { return "fkt_TealconvertCSVXLS"; }

  void reset() override {
    reading_.reset();
    signatureCells_.clear();
    heads_ = {};
  }

  // Header, batch, signatures and channel heads, one after the other on the
  // file opened once.
  std::optional<services::ReportedError> readHeader(ConverterFrame& frame) override {
    // The first error ends the header read: a failed open or read, then a file kind with no data
    // table while samples are asked for. Signatures and heads are read only after both checks
    // pass.
    if (auto error = reading_.readHeader()) return error;
    if (auto error = kindWithoutSamples(reading_.dataLayout(), context_, bindings::kTealLibraryName)) return error;
    if (context_.options.signatureinclusive) readSignatures();
    readHeads(frame);
    return std::nullopt;
  }

  void closeSource() override { reading_.closeSource(); }

  bool damaged() const override { return reading_.damaged(); }

  std::vector<HeaderRow> headerRows() const override {
    std::vector<HeaderRow> rows =
        recorderHeaderRows(reading_.header(), {.fileKindAfterMessage = true, .extChannels = false});
    rows.push_back({"Operating Log Count", static_cast<double>(reading_.header().opelogcount), kValueInteger});
    // The vector is empty when signatures were not asked for, so no signature rows appear; slot 0
    // becomes the "Signature 1" row.
    for (std::size_t k = 0; k < signatureCells_.size(); ++k) {
      rows.push_back({"Signature " + std::to_string(k + 1), signatureCells_[k]});
    }
    return rows;
  }

  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }

  void writeAlarmRows(ConverterFrame& frame) override {
    static constexpr std::array<std::string_view, 14> kHeads = {
        "Channel",         "Level",        "Type",         "Date occurence",     "Time occurence",
        "Serial no. occurence", "Date release", "Time release", "Serial no. release", "Serial no. ackn.",
        "Date ackn.",      "Time ackn.",   "User ackn.",   "User flag ackn."};
    // Every cell is placed from the frame's base column: the heading on one row, then one row per
    // alarm, with the row-end flag true only on the 14th cell.
    const std::int32_t c = frame.colbase();
    frame.nextRow();
    for (std::size_t k = 0; k < kHeads.size(); ++k) {
      frame.cell(c + static_cast<std::int32_t>(k), kHeads[k], kValueText, k + 1 == kHeads.size());
    }
    for (std::int32_t k = 0; k < reading_.header().alarmcount; ++k) {
      const bindings::TealAlarm& a = reading_.alarm(k);
      frame.nextRow();
      frame.cell(c, static_cast<double>(a.channel), kValueInteger, false);
      frame.cell(c + 1, static_cast<double>(a.level), kValueInteger, false);
      frame.cell(c + 2, a.typeText, kValueText, false);
      frame.cell(c + 3, a.onDate, kValueText, false);
      frame.cell(c + 4, a.onClock, kValueText, false);
      frame.cell(c + 5, static_cast<double>(a.onRecord), kValueInteger, false);
      frame.cell(c + 6, a.offDate, kValueText, false);
      frame.cell(c + 7, a.offClock, kValueText, false);
      // Empty, not 0, without a release: every line keeps its 14 cells.
      if (a.offRecord) {
        frame.cell(c + 8, static_cast<double>(*a.offRecord), kValueInteger, false);
      } else {
        frame.cell(c + 8, std::string_view(), kValueText, false);
      }
      // The acknowledgement record is written as text, and as empty text when the alarm has none,
      // so an unacknowledged alarm shows an empty cell here.
      frame.cell(c + 9, a.ackRecord ? std::to_string(*a.ackRecord) : std::string(), kValueText, false);
      frame.cell(c + 10, a.ackDate, kValueText, false);
      frame.cell(c + 11, a.ackClock, kValueText, false);
      frame.cell(c + 12, a.ackUser, kValueText, false);
      // The acknowledgement's user flag: no Teal file keeps one.
      frame.cell(c + 13, std::string_view("0"), kValueText, true);
    }
  }

  void writeMessageRows(ConverterFrame& frame) override {
    writeMessageHeading(frame);
    // After the message rows, one trigger row is added from the header's trigger point, date and
    // clock.
    for (std::int32_t k = 0; k < reading_.header().eventcount; ++k) {
      const bindings::TealMessage& m = reading_.message(k);
      writeMessageRow(frame, {m.record, m.date, m.clock, m.number, m.text, m.user, m.inputTypeText});
    }
    const auto& h = reading_.header();
    writeTriggerRow(frame, h.triggerpoint, h.triggerdate, h.triggerclock);
  }

  void writeBatchSection(ConverterFrame& frame) override {
    const auto& b = reading_.batch();
    // When beginBatchRows declines, neither the comment rows nor the three header rows are
    // written.
    if (!beginBatchRows(frame, b)) return;
    writeBatchCommentRows(frame, b);
    frame.labelRow("Header 1", b.batchapplication, kValueText);
    frame.labelRow("Header 2", b.batchsupervisor, kValueText);
    frame.labelRow("Header 3", b.batchmanager, kValueText);
  }

  // Read with the header, before anything else is written.
  void readChannelHeads(ConverterFrame& /*frame*/) override {}
  const ChannelHeads& channelHeads() const override { return heads_; }

  DataLayout dataLayout() const override { return reading_.dataLayout(); }
  std::string_view headStepText() const override { return kVelKindStepTexts.head(reading_.dataLayout()); }
  std::string_view dataStepText() const override { return kVelKindStepTexts.data(reading_.dataLayout()); }

  std::size_t beginSamples(ConverterFrame& /*frame*/) override { return reading_.beginSamples(); }
  std::size_t nextSamples() override { return reading_.nextSamples(); }

  std::string_view sampleDate(std::size_t r) const override { return reading_.sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading_.sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading_.sampleClock(r); }

  // Whole seconds show no milliseconds; eighths of a second do.
  bool timesWithMilliseconds() const override { return reading_.timesWithMilliseconds(); }

  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField field) const override {
    // A display file keeps a second value per position, which the Maximum field reads; every other
    // field reads the first value.
    const std::optional<double>& value =
        field == SampleField::Maximum ? reading_.block().secondValue(position, r) : reading_.block().value(position, r);
    // A position no joined recording covers stays empty.
    if (!value) return {std::string_view(), kValueText};
    return {*value, kValueText};
  }

 private:
  // The three signature cells: date and time, signer, status, comment and
  // hardware id, joined by " / ".
  void readSignatures() {
    // A refused signature read ends the run inside TealReading, so the loop checks nothing itself.
    for (std::size_t k = 0; k < kSignatures; ++k) {
      const bindings::TealSignature s = reading_.signature(static_cast<std::int32_t>(k));
      signatureCells_.push_back(s.date + " " + s.time + " / " + s.signer + " / " + s.status + " / " + s.comment +
                                " / " + s.hardwareId);
    }
  }

  void readHeads(ConverterFrame& frame) {
    // The frame's step is set to the channel-head step before every table read, including the last
    // one that finds the table's end.
    reading_.readChannelHeads([&frame] { frame.setStep(kStepChannelHead); });
    // One head per channel read, labelled by its tag, or by its name when the tag is empty
    // (channel 2 of the test fixture shows CH002).
    heads_ = ChannelHeads::numberNameUnit(reading_.channels().size());
    for (const auto& channel : reading_.channels()) {
      heads_.addNumberNameUnit(channel.number, channel.tag.empty() ? channel.name : channel.tag, channel.unit);
    }
  }

  const services::ProgramContext& context_;
  TealReading reading_;
  std::vector<std::string> signatureCells_;  // one per signature row, when asked for
  ChannelHeads heads_;
};

}  // namespace

std::int16_t fkt_TealconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                   const std::string& targetPath, bool force) {
  // According to the tests, a damaged file is refused when force is false and converted when it is
  // true.
  return convertWith<TealFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
