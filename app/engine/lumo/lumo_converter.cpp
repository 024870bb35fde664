/*
 * Converts a Lumo recording through the shared ConverterFrame by giving it a LumoFamily that
 * adapts a LumoReading to the frame's callbacks. readHeader reads the header and batch, rejects a
 * file kind without a data table when samples are wanted, and builds the channel heads, all on the
 * file the reading holds open. The alarm, message, control-mode and PV writers then fetch each
 * record by index just before writing its row. Each row starts at the frame's colbase, and only
 * its last cell is passed true. fkt_LumoconvertCSVXLS hands the family type to convertWith with
 * the paths and force flag.
 */
#include "app/engine/lumo/lumo_converter.h"

#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/message_section.h"
#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/lumo/lumo_reading.h"
#include "app/engine/outputs/regional_number.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

// Keeps the channel heads it builds itself, and reads its options and decimal symbol from the
// program context it references.
class LumoFamily : public ConverterFamily {
 public:
  LumoFamily(EngineContext& engine, const std::string& source) : context_(engine.program), reading_(engine, source) {}

  std::string procedureName() const override { return "fkt_LumoconvertCSVXLS"; }

  // ResetLumoResult.
  void reset() override {
    // LumoReading::reset also closes any held source, so a second run starts from a closed file
    // and empty results.
    reading_.reset();
    heads_ = {};
  }

  // Header, batch and channel table, one after the other on the file held open.
  std::optional<services::ReportedError> readHeader(ConverterFrame& frame) override {
    // Stops at the first error. The channel heads are read only after header and batch were read,
    // and only if the file kind passes the samples check.
    if (auto error = reading_.readHeader()) return error;
    if (auto error = kindWithoutSamples(reading_.dataLayout(), context_, bindings::kLumoLibraryName)) return error;
    // heads_ and the reading's channel table are filled here, before any alarm row asks
    // alarmChannelNumber for a number.
    readHeads(frame);
    return std::nullopt;
  }

  void closeSource() override { reading_.closeSource(); }

  bool damaged() const override { return reading_.damaged(); }

  std::vector<HeaderRow> headerRows() const override {
    // The standard recorder header rows, with the control-channel rows switched on.
    return recorderHeaderRows(reading_.header(), {.ctrlChannels = true});
  }

  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }

  void writeAlarmRows(ConverterFrame& frame) override {
    static constexpr std::string_view kHeads[] = {
        "Channel",      "Level",        "Type",          "Date occurence",  "Time occurence",
        "Serial no. occurence", "Date release", "Time release", "Serial no. release", "Action",
        "Serial no. ackn", "Date ackn.", "Time ackn.",  "Ackn. Action",    "User flag ackn."};
    headRow(frame, kHeads);
    // Each cell's column is colbase plus its index in kHeads, so the offsets below must stay in
    // step with that list.
    const std::int32_t c = frame.colbase();
    for (std::int32_t k = 0; k < reading_.header().alarmcount; ++k) {
      const bindings::LumoAlarm& a = reading_.alarm(k);
      frame.nextRow();
      // The alarm's channel index is turned into the channel's number. An index outside the table
      // writes 0.
      frame.cell(c, static_cast<double>(reading_.alarmChannelNumber(a)), kValueInteger, false);
      frame.cell(c + 1, static_cast<double>(a.level), kValueInteger, false);
      frame.cell(c + 2, a.typeText, kValueText, false);
      frame.cell(c + 3, a.onDate, kValueText, false);
      frame.cell(c + 4, a.onClock, kValueText, false);
      frame.cell(c + 5, static_cast<double>(a.onRecord), kValueInteger, false);
      frame.cell(c + 6, a.offDate, kValueText, false);
      frame.cell(c + 7, a.offClock, kValueText, false);
      // The release serial number is written only when the alarm has a release time; otherwise
      // that cell stays empty.
      if (!a.offClock.empty()) frame.cell(c + 8, static_cast<double>(a.offRecord), kValueInteger, false);
      frame.cell(c + 9, a.action, kValueText, false);
      // The acknowledge serial number goes out as text, unlike the on and off serial numbers,
      // which are written as integers.
      frame.cell(c + 10, std::to_string(a.ackRecord), kValueText, false);
      frame.cell(c + 11, a.ackDate, kValueText, false);
      frame.cell(c + 12, a.ackClock, kValueText, false);
      frame.cell(c + 13, a.ackAction, kValueText, false);
      // true is passed only on the row's last cell, matching headRow, which passes it on its last
      // head.
      frame.cell(c + 14, a.ackSource, kValueText, true);
    }
  }

  void writeMessageRows(ConverterFrame& frame) override {
    static constexpr std::string_view kHeads[] = {"Serial no.", "Date", "Time", "Message No",
                                                  "Message",    "User", "Type", "Group"};
    headRow(frame, kHeads);
    const std::int32_t c = frame.colbase();
    for (std::int32_t k = 0; k < reading_.header().eventcount; ++k) {
      const bindings::LumoMessage& m = reading_.message(k);
      frame.nextRow();
      // Same column scheme as the alarms: offset k sits under kHeads[k].
      frame.cell(c, static_cast<double>(m.record), kValueInteger, false);
      frame.cell(c + 1, m.date, kValueText, false);
      frame.cell(c + 2, m.clock, kValueText, false);
      frame.cell(c + 3, static_cast<double>(m.number), kValueInteger, false);
      frame.cell(c + 4, m.text, kValueText, false);
      frame.cell(c + 5, m.user, kValueText, false);
      frame.cell(c + 6, m.kindText, kValueText, false);
      frame.cell(c + 7, static_cast<double>(m.group), kValueInteger, true);
    }
    const auto& h = reading_.header();
    // The trigger row is written after the message rows, from the header's trigger point, date and
    // clock.
    writeTriggerRow(frame, h.triggerpoint, h.triggerdate, h.triggerclock);
  }

  // The control-mode and PV lists after the messages, then the batch rows.
  void writeBatchSection(ConverterFrame& frame) override {
    const auto& options = context_.options;
    // Control-mode list first, then PV events, then the batch rows; this call order is the order
    // in the output.
    listBlock(frame, "Ctrl.Messages", reading_.header().ctrlmodecount, options.ctrleventinclusive,
              [this](ConverterFrame& f) { writeControlModeRows(f); });
    listBlock(frame, "PV.Messages", reading_.header().pveventcount, options.pveventinclusive,
              [this](ConverterFrame& f) { writeEventRows(f); });
    writeRecorderBatchRows(frame, reading_.batch());
  }

  // Read with the header: the alarm rows name their channels by number.
  void readChannelHeads(ConverterFrame& /*frame*/) override {}
  const ChannelHeads& channelHeads() const override { return heads_; }

  // With the samples off no head rows either.
  DataLayout dataLayout() const override {
    return context_.options.measurementsinclusive ? reading_.dataLayout() : DataLayout::None;
  }
  // The step texts follow the file's own layout even when the samples are switched off and
  // dataLayout reports None.
  std::string_view headStepText() const override { return kVelKindStepTexts.head(reading_.dataLayout()); }
  std::string_view dataStepText() const override { return kVelKindStepTexts.data(reading_.dataLayout()); }

  bool blankBeforeProgressCount() const override { return false; }
  bool printNoticePerPrinter() const override { return true; }

  // false: no alarm states are requested with the samples.
  std::size_t beginSamples(ConverterFrame& /*frame*/) override { return reading_.beginSamples(false); }
  std::size_t nextSamples() override { return reading_.nextSamples(); }

  std::string_view sampleDate(std::size_t r) const override { return reading_.sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading_.sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading_.sampleClock(r); }

  bool timesWithMilliseconds() const override { return reading_.timesWithMilliseconds(); }

  // A logarithmic channel's scale without a span leaves its cells empty.
  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField field) const override {
    const std::optional<double> value = reading_.sampleValue(position, r, field);
    // Empty text cell for a channel marked unscalable in beginSamples.
    if (!value) return {std::string_view(), kValueText};
    return {*value, kValueText};
  }

 private:
  // Every record of the channel table, until the library says it has no more.
  void readHeads(ConverterFrame& frame) {
    // The step is set before every table read, including the final one that finds the end.
    reading_.readChannelHeads([&frame] { frame.setStep(kStepChannelHead); });
    ChannelHeads& heads = heads_;
    const bool scaleRows = context_.options.scaleinfoinclusive;
    // The scale rows (Color and three rows headed by the number 0) stand between Channel No and Name.
    heads.rows = {{"Channel No", kValueInteger, {}, true}};
    // With scale rows on, rows 1 to 4 are Color, scale kind, low and high. The filling loop below
    // depends on this order.
    if (scaleRows) {
      heads.rows.push_back({"Color", kValueInteger, {}, true});
      for (int k = 0; k < 3; ++k) heads.rows.push_back({"0", kValueNumber, {}, true});
    }
    heads.rows.push_back({"Name", kValueText, {}});
    heads.rows.push_back({"Unit", kValueText, {}});
    // Index of the Name row: 1 without scale rows (Channel No, Name, Unit), 5 with them. Unit
    // always follows at name + 1.
    const std::size_t name = heads.rows.size() - 2;
    for (const auto& channel : reading_.channels()) {
      heads.numbers.push_back(channel.number);
      // The channel number goes both into numbers and, as text, into the Channel No row, one entry
      // per channel in table order.
      heads.rows[0].values.push_back(std::to_string(channel.number));
      if (scaleRows) {
        heads.rows[1].values.push_back(std::to_string(channel.colour));
        heads.rows[2].values.push_back(std::to_string(channel.scaleKind));
        // The scale low and high are written with the program's decimal symbol, not the C locale.
        heads.rows[3].values.push_back(regionalNumberText(channel.scaleLow, context_.startup.DecimalSymbol));
        heads.rows[4].values.push_back(regionalNumberText(channel.scaleHigh, context_.startup.DecimalSymbol));
      }
      // A tag that is empty after trimming falls back to the channel's name, so a tag of spaces
      // shows the name instead.
      heads.rows[name].values.push_back(trimmedBlanks(channel.tag).empty() ? channel.name : channel.tag);
      heads.rows[name + 1].values.push_back(channel.unit);
    }
  }

  // Writes one row of list heads, one cell per entry starting at colbase, and passes true only on
  // the last cell.
  template <std::size_t N>
  static void headRow(ConverterFrame& frame, const std::string_view (&heads)[N]) {
    frame.nextRow();
    for (std::size_t k = 0; k < N; ++k) {
      frame.cell(frame.colbase() + static_cast<std::int32_t>(k), heads[k], kValueText, k + 1 == N);
    }
  }

  // The frame of a list: its name and count always, the rows when asked for.
  template <typename WriteRows>
  static void listBlock(ConverterFrame& frame, std::string_view name, std::int32_t count, bool asked,
                        WriteRows writeRows) {
    frame.labelRow(name, static_cast<double>(count), kValueInteger);
    // A count of 0 or below, or the option off, leaves only the label row.
    if (count <= 0 || !asked) return;
    frame.setStep(kStepMessages);
    frame.nextRow();
    // A row holding only an empty last cell at colbase + 3 stands between the label row and the
    // list heads.
    frame.cell(frame.colbase() + 3, std::string_view(), kValueText, true);
    writeRows(frame);
    frame.nextRow();
    // A row with a single blank text closes the list.
    frame.cell(frame.colbase(), std::string_view(" "), kValueText, true);
  }

  void writeControlModeRows(ConverterFrame& frame) {
    static constexpr std::string_view kHeads[] = {
        "No",           "Date",          "Time",           "Loop",         "Name",
        "Comment",      "Control Run/Stop", "Control Status", "Control SP", "Program Run/Reset",
        "Program Hold", "Progam Wait",   "Change Mode"};
    headRow(frame, kHeads);
    const std::int32_t c = frame.colbase();
    // One row per control-mode record, read by index 0 to ctrlmodecount − 1; 13 columns, in the
    // order of kHeads.
    for (std::int32_t k = 0; k < reading_.header().ctrlmodecount; ++k) {
      const bindings::LumoControlMode& m = reading_.controlMode(k);
      frame.nextRow();
      frame.cell(c, static_cast<double>(m.record), kValueInteger, false);
      frame.cell(c + 1, m.date, kValueText, false);
      frame.cell(c + 2, m.clock, kValueText, false);
      frame.cell(c + 3, static_cast<double>(m.loop), kValueInteger, false);
      frame.cell(c + 4, m.loopName, kValueText, false);
      frame.cell(c + 5, m.loopComment, kValueText, false);
      frame.cell(c + 6, m.controlRunStop, kValueText, false);
      frame.cell(c + 7, m.controlStatus, kValueText, false);
      frame.cell(c + 8, m.controlSetPoint, kValueText, false);
      frame.cell(c + 9, m.programRunReset, kValueText, false);
      frame.cell(c + 10, m.programHold, kValueText, false);
      frame.cell(c + 11, m.programWait, kValueText, false);
      frame.cell(c + 12, m.changeMode, kValueText, true);
    }
  }

  void writeEventRows(ConverterFrame& frame) {
    static constexpr std::string_view kHeads[] = {"Name",    "Level",    "Type",     "No(ON)",   "Date(ON)",
                                                  "Time(ON)", "No(OFF)", "Date(OFF)", "Time(OFF)"};
    headRow(frame, kHeads);
    const std::int32_t c = frame.colbase();
    for (std::int32_t k = 0; k < reading_.header().pveventcount; ++k) {
      const bindings::LumoEvent& e = reading_.event(k);
      frame.nextRow();
      // The Name column takes the event's typeText, and the Type column takes its kindText.
      frame.cell(c, e.typeText, kValueText, false);
      frame.cell(c + 1, static_cast<double>(e.level), kValueInteger, false);
      frame.cell(c + 2, e.kindText, kValueText, false);
      frame.cell(c + 3, static_cast<double>(e.onRecord), kValueInteger, false);
      frame.cell(c + 4, e.onDate, kValueText, false);
      frame.cell(c + 5, e.onClock, kValueText, false);
      frame.cell(c + 6, static_cast<double>(e.offRecord), kValueInteger, false);
      frame.cell(c + 7, e.offDate, kValueText, false);
      frame.cell(c + 8, e.offClock, kValueText, true);
    }
  }

  // Reference into the engine's program context, so the engine must outlive the family.
  const services::ProgramContext& context_;
  LumoReading reading_;
  ChannelHeads heads_;
};

}  // namespace

std::int16_t fkt_LumoconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                   const std::string& targetPath, bool force) {
  // The only Lumo-specific part is the family type; the paths and force flag go on unchanged.
  return convertWith<LumoFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
