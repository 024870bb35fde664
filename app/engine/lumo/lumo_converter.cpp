#include "app/engine/lumo/lumo_converter.h"

#include <algorithm>
#include <stdexcept>

#include "app/bindings/lumo/lumo_binding.h"
#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/message_section.h"
#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/outputs/regional_number.h"
#include "app/engine/frame/sample_walk.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

constexpr std::int32_t kLogScale = 3;

// What the converter keeps of one Lumo file.
struct LumoConvertState {
  bindings::RecorderFileInfo header;
  bindings::RecorderBatchInfo batch;
  std::int32_t commentCount = 0;
  std::int32_t intervalEighths = 0;
  bindings::LumoAlarm alarm;
  bindings::LumoMessage message;
  bindings::LumoControlMode mode;
  bindings::LumoEvent event;
  bindings::LumoChannelHead channel;
  ChannelHeads heads;
  std::vector<bindings::LumoChannelHead> channels;  // per position: decimals and scale
  std::vector<bool> unscalable;  // per position: logarithmic with equal scale bounds
  DataLayout layout = DataLayout::None;
};

class LumoFamily : public ConverterFamily {
 public:
  LumoFamily(EngineContext& engine, const std::string& source)
      : context_(engine.program),
        binding_(engine.program, engine.lumoFunctions),
        logScale_(engine.program, engine.sorrelFunctions),
        source_(source) {}

  std::string procedureName() const override { return "fkt_LumoconvertCSVXLS"; }

  // ResetLumoResult.
  void reset() override {
    closeSource();
    state_ = {};
  }

  // Header, batch and channel table, one after the other on the file held open.
  std::optional<services::ReportedError> readHeader(ConverterFrame& frame) override {
    hold_.emplace(binding_, source_);
    if (!binding_.LumoGetInfo(source_, state_.header, &state_.intervalEighths) ||
        !binding_.LumoGetBatchInfo(source_, state_.header, state_.batch, state_.commentCount)) {
      stopIfReported(binding_.failureReported());
      return services::ReportedError{services::kProgramError, bindings::kLumoLibraryName,
                                     "the file cannot be read as a Lumo file", 0};
    }
    state_.layout = recorderDataLayout(state_.header.filetype);
    if (auto error = kindWithoutSamples(state_.layout, context_, bindings::kLumoLibraryName)) return error;
    readHeads(frame);
    return std::nullopt;
  }

  void closeSource() override {
    samples_.stop();
    hold_.reset();
  }

  bool damaged() const override { return state_.header.crcstatus > 0; }

  std::vector<HeaderRow> headerRows() const override {
    return recorderHeaderRows(state_.header, {.ctrlChannels = true});
  }

  std::int32_t alarmcount() const override { return state_.header.alarmcount; }
  std::int32_t eventcount() const override { return state_.header.eventcount; }

  void writeAlarmRows(ConverterFrame& frame) override {
    static constexpr std::string_view kHeads[] = {
        "Channel",      "Level",        "Type",          "Date occurence",  "Time occurence",
        "Serial no. occurence", "Date release", "Time release", "Serial no. release", "Action",
        "Serial no. ackn", "Date ackn.", "Time ackn.",  "Ackn. Action",    "User flag ackn."};
    headRow(frame, kHeads);
    const std::int32_t c = frame.colbase();
    for (std::int32_t k = 0; k < state_.header.alarmcount; ++k) {
      bindings::LumoAlarm& a = state_.alarm;
      if (!binding_.LumoGetAlarmInfo(source_, k, a)) failRead(binding_.failureReported(), "LumoGetAlarmInfo", "alarm", k);
      frame.nextRow();
      // The number of the alarm's channel; 0 for none.
      const auto& numbers = state_.heads.numbers;
      const bool named = a.channel >= 1 && static_cast<std::size_t>(a.channel) <= numbers.size();
      frame.cell(c, named ? static_cast<double>(numbers[static_cast<std::size_t>(a.channel) - 1]) : 0.0,
                 kValueInteger, false);
      frame.cell(c + 1, static_cast<double>(a.level), kValueInteger, false);
      frame.cell(c + 2, a.typeText, kValueText, false);
      frame.cell(c + 3, a.onDate, kValueText, false);
      frame.cell(c + 4, a.onClock, kValueText, false);
      frame.cell(c + 5, static_cast<double>(a.onRecord), kValueInteger, false);
      frame.cell(c + 6, a.offDate, kValueText, false);
      frame.cell(c + 7, a.offClock, kValueText, false);
      if (!a.offClock.empty()) frame.cell(c + 8, static_cast<double>(a.offRecord), kValueInteger, false);
      frame.cell(c + 9, a.action, kValueText, false);
      frame.cell(c + 10, std::to_string(a.ackRecord), kValueText, false);
      frame.cell(c + 11, a.ackDate, kValueText, false);
      frame.cell(c + 12, a.ackClock, kValueText, false);
      frame.cell(c + 13, a.ackAction, kValueText, false);
      frame.cell(c + 14, a.ackSource, kValueText, true);
    }
  }

  void writeMessageRows(ConverterFrame& frame) override {
    static constexpr std::string_view kHeads[] = {"Serial no.", "Date", "Time", "Message No",
                                                  "Message",    "User", "Type", "Group"};
    headRow(frame, kHeads);
    const std::int32_t c = frame.colbase();
    for (std::int32_t k = 0; k < state_.header.eventcount; ++k) {
      bindings::LumoMessage& m = state_.message;
      if (!binding_.LumoGetEventInfo(source_, k, m)) failRead(binding_.failureReported(), "LumoGetEventInfo", "message", k);
      frame.nextRow();
      frame.cell(c, static_cast<double>(m.record), kValueInteger, false);
      frame.cell(c + 1, m.date, kValueText, false);
      frame.cell(c + 2, m.clock, kValueText, false);
      frame.cell(c + 3, static_cast<double>(m.number), kValueInteger, false);
      frame.cell(c + 4, m.text, kValueText, false);
      frame.cell(c + 5, m.user, kValueText, false);
      frame.cell(c + 6, m.kindText, kValueText, false);
      frame.cell(c + 7, static_cast<double>(m.group), kValueInteger, true);
    }
    const auto& h = state_.header;
    writeTriggerRow(frame, h.triggerpoint, h.triggerdate, h.triggerclock);
  }

  // The control-mode and PV lists after the messages, then the batch rows.
  void writeBatchSection(ConverterFrame& frame) override {
    const auto& options = context_.options;
    listBlock(frame, "Ctrl.Messages", state_.header.ctrlmodecount, options.ctrleventinclusive,
              [this](ConverterFrame& f) { writeControlModeRows(f); });
    listBlock(frame, "PV.Messages", state_.header.pveventcount, options.pveventinclusive,
              [this](ConverterFrame& f) { writeEventRows(f); });
    writeRecorderBatchRows(frame, state_.batch);
  }

  // Read with the header: the alarm rows name their channels by number.
  void readChannelHeads(ConverterFrame& /*frame*/) override {}
  const ChannelHeads& channelHeads() const override { return state_.heads; }

  // With the samples off no head rows either.
  DataLayout dataLayout() const override {
    return context_.options.measurementsinclusive ? state_.layout : DataLayout::None;
  }
  std::string_view headStepText() const override { return kVelKindStepTexts.head(state_.layout); }
  std::string_view dataStepText() const override { return kVelKindStepTexts.data(state_.layout); }

  std::size_t beginSamples(ConverterFrame& /*frame*/) override {
    bindings::LumoMeasRequest request;
    for (const auto& channel : state_.channels) request.Decimals.push_back(channel.decimals);
    request.Count = state_.header.validdatacount;
    request.EventFile = state_.layout == DataLayout::Event;
    // One report per logarithmic channel whose scale has no span; its cells stay empty.
    state_.unscalable.assign(state_.channels.size(), false);
    for (std::size_t p = 0; p < state_.channels.size(); ++p) {
      const auto& channel = state_.channels[p];
      if (channel.scaleKind == kLogScale && channel.scaleLow == channel.scaleHigh) {
        state_.unscalable[p] = true;
        logScale_.fkt_logvalue(0, channel.logHigh, channel.logLow, channel.scaleLow, channel.scaleHigh);
      }
    }
    samples_.start(binding_.LumoGetMeasData(source_, request));
    stopIfReported(binding_.failureReported());
    return static_cast<std::size_t>(std::max(state_.header.validdatacount, 0));
  }

  std::size_t nextSamples() override {
    return samples_.nextOf("LumoGetMeasData", state_.header.validdatacount);
  }

  std::string_view sampleDate(std::size_t r) const override { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const override { return samples_.time(r); }
  std::string_view sampleClock(std::size_t r) const override { return samples_.clock(r); }

  bool timesWithMilliseconds() const override { return state_.intervalEighths % 8 != 0; }

  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField field) const override {
    if (state_.unscalable[position]) return {std::string_view(), kValueText};
    double value =
        field == SampleField::Maximum ? samples_.block().secondValue(position, r) : samples_.block().value(position, r);
    const auto& channel = state_.channels[position];
    if (channel.scaleKind == kLogScale) {
      value = logScale_.fkt_logvalue(value, channel.logHigh, channel.logLow, channel.scaleLow, channel.scaleHigh);
    }
    return {value, kValueText};
  }

 private:
  // Every record of the channel table, until the library says it has no more.
  void readHeads(ConverterFrame& frame) {
    ChannelHeads& heads = state_.heads;
    const bool scaleRows = context_.options.scaleinfoinclusive;
    // The scale rows (Color and three rows headed by the number 0) stand between Channel No and Name.
    heads.rows = {{"Channel No", kValueInteger, {}, true}};
    if (scaleRows) {
      heads.rows.push_back({"Color", kValueInteger, {}, true});
      for (int k = 0; k < 3; ++k) heads.rows.push_back({"0", kValueNumber, {}, true});
    }
    heads.rows.push_back({"Name", kValueText, {}});
    heads.rows.push_back({"Unit", kValueText, {}});
    const std::size_t name = heads.rows.size() - 2;
    for (std::int32_t index = 0;; ++index) {
      frame.setStep(kStepChannelHead);
      bindings::LumoChannelHead& channel = state_.channel;
      const bindings::LumoTableRead read = binding_.LumoGetChDataInfo(source_, index, channel);
      if (read == bindings::LumoTableRead::kPastEnd) break;
      if (read == bindings::LumoTableRead::kFailed) {
        failRead(binding_.failureReported(), "LumoGetChDataInfo", "channel", index);
      }
      heads.numbers.push_back(channel.number);
      heads.rows[0].values.push_back(std::to_string(channel.number));
      if (scaleRows) {
        heads.rows[1].values.push_back(std::to_string(channel.colour));
        heads.rows[2].values.push_back(std::to_string(channel.scaleKind));
        heads.rows[3].values.push_back(regionalNumberText(channel.scaleLow, context_.startup.DecimalSymbol));
        heads.rows[4].values.push_back(regionalNumberText(channel.scaleHigh, context_.startup.DecimalSymbol));
      }
      heads.rows[name].values.push_back(trimmedBlanks(channel.tag).empty() ? channel.name : channel.tag);
      heads.rows[name + 1].values.push_back(channel.unit);
      state_.channels.push_back(channel);
    }
  }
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
    if (count <= 0 || !asked) return;
    frame.setStep(kStepMessages);
    frame.nextRow();
    frame.cell(frame.colbase() + 3, std::string_view(), kValueText, true);
    writeRows(frame);
    frame.nextRow();
    frame.cell(frame.colbase(), std::string_view(" "), kValueText, true);
  }

  void writeControlModeRows(ConverterFrame& frame) {
    static constexpr std::string_view kHeads[] = {
        "No",           "Date",          "Time",           "Loop",         "Name",
        "Comment",      "Control Run/Stop", "Control Status", "Control SP", "Program Run/Reset",
        "Program Hold", "Progam Wait",   "Change Mode"};
    headRow(frame, kHeads);
    const std::int32_t c = frame.colbase();
    for (std::int32_t k = 0; k < state_.header.ctrlmodecount; ++k) {
      bindings::LumoControlMode& m = state_.mode;
      if (!binding_.LumoGetCtrlModeInfo(source_, k, m)) {
        failRead(binding_.failureReported(), "LumoGetCtrlModeInfo", "control mode", k);
      }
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
    for (std::int32_t k = 0; k < state_.header.pveventcount; ++k) {
      bindings::LumoEvent& e = state_.event;
      if (!binding_.LumoGetTPVEventInfo(source_, k, e)) {
        failRead(binding_.failureReported(), "LumoGetTPVEventInfo", "PV event", k);
      }
      frame.nextRow();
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

  const services::ProgramContext& context_;
  bindings::DllLumoFileAccess binding_;
  bindings::DllSorrelFileAccess logScale_;  // fkt_logvalue
  std::string source_;
  LumoConvertState state_;
  // Holds the file open from the header to the last sample; closed on every exit.
  std::optional<bindings::DllLumoFileAccess::Hold> hold_;
  SampleWalk<bindings::LumoMeasBlock> samples_;
};

}  // namespace

std::int16_t fkt_LumoconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                   const std::string& targetPath, bool force) {
  return convertWith<LumoFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
