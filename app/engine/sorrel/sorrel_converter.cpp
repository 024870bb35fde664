#include "app/engine/sorrel/sorrel_converter.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/message_section.h"
#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/outputs/regional_number.h"
#include "app/engine/frame/sample_walk.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

// The head rows name Sorrel's own file kinds, the data rows Vel's.
constexpr LayoutStepTexts kStepTexts = {
    " - Daten werden jetzt convertiert...(KanalKopfDaten schreiben *.vae)",
    " - Daten werden jetzt convertiert...(KanalKopfDaten schreiben *.vad)",
    kVelKindStepTexts.dataEvent, kVelKindStepTexts.dataDisplay};
constexpr std::int32_t kLogScale = 3;

// What the converter keeps of one Sorrel file.
struct SorrelConvertState {
  bindings::RecorderFileInfo header;
  bindings::SorrelHeaderNumbers numbers;
  bindings::RecorderBatchInfo batch;
  bindings::SorrelAlarm alarm;
  bindings::SorrelMessage message;
  bindings::SorrelChannelHead channel;
  ChannelHeads heads;
  std::vector<bindings::SorrelChannelHead> channels;  // per position: decimals, width and scale
  std::vector<bool> unscalable;  // per position: logarithmic with equal scale bounds
  DataLayout layout = DataLayout::None;
};

class SorrelFamily : public ConverterFamily {
 public:
  SorrelFamily(EngineContext& engine, const std::string& source)
      : context_(engine.program), binding_(engine.program, engine.sorrelFunctions), source_(source) {}

  std::string procedureName() const override { return "fkt_SorrelconvertCSVXLS"; }

  void reset() override {
    closeSource();
    state_ = {};
  }

  // Header, batch and channel heads, one after the other on the file opened once.
  std::optional<services::ReportedError> readHeader(ConverterFrame& frame) override {
    std::int32_t status = SORREL_STATUS_OK;
    file_.emplace(binding_.openFile(source_, status));
    if (!file_->isOpen()) {
      return services::ReportedError{status, bindings::kSorrelLibraryName, "the file cannot be opened", 0};
    }
    if (!binding_.VelGetInfo(handle(), source_, state_.header, &state_.numbers) ||
        !binding_.VelGetBatchInfo(handle(), source_, state_.batch)) {
      stopIfReported(binding_.failureReported());
      return services::ReportedError{services::kProgramError, bindings::kSorrelLibraryName,
                                     "the file cannot be read as a Sorrel file", 0};
    }
    state_.layout = recorderDataLayout(state_.header.filetype);
    if (auto error = kindWithoutSamples(state_.layout, context_, bindings::kSorrelLibraryName)) return error;
    readHeads(frame);
    return std::nullopt;
  }

  void closeSource() override {
    samples_.stop();
    file_.reset();
  }

  bool damaged() const override { return state_.header.crcstatus > 0; }

  std::vector<HeaderRow> headerRows() const override { return recorderHeaderRows(state_.header, {}); }

  std::int32_t alarmcount() const override { return state_.header.alarmcount; }
  std::int32_t eventcount() const override { return state_.header.eventcount; }

  void writeAlarmRows(ConverterFrame& frame) override {
    const std::int32_t c = frame.colbase();
    static constexpr std::string_view kHeads[] = {"Channel",   "Status", "Level", "Typ",
                                                  "Typ short", "Date",   "Time",  "Serial no. occurence"};
    frame.nextRow();
    for (std::int32_t k = 0; k < 8; ++k) frame.cell(c + k, kHeads[k], kValueText, k == 7);
    for (std::int32_t k = 0; k < state_.header.alarmcount; ++k) {
      bindings::SorrelAlarm& a = state_.alarm;
      if (!binding_.SorrelGetAlarmInfo(handle(), source_, k, a)) failRead(binding_.failureReported(), "SorrelGetAlarmInfo", "alarm", k);
      // The channel number of the alarm's channel; 0 for an alarm of every channel.
      const auto& numbers = state_.heads.numbers;
      const bool named = a.channel >= 1 && static_cast<std::size_t>(a.channel) <= numbers.size();
      frame.nextRow();
      frame.cell(c, named ? static_cast<double>(numbers[static_cast<std::size_t>(a.channel) - 1]) : 0.0,
                 kValueInteger, false);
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
    for (std::int32_t k = 0; k < state_.header.eventcount; ++k) {
      bindings::SorrelMessage& m = state_.message;
      if (!binding_.SorrelGetEventInfo(handle(), source_, k, m)) failRead(binding_.failureReported(), "SorrelGetEventInfo", "message", k);
      writeMessageRow(frame, {m.position, m.date, m.clock, m.number, m.text, m.user, m.kindText});
    }
    const auto& h = state_.header;
    writeTriggerRow(frame, h.triggerpoint, h.triggerdate, h.triggerclock);
  }

  void writeBatchSection(ConverterFrame& frame) override {
    const auto& b = state_.batch;
    if (!beginBatchRows(frame, b)) return;
    frame.labelRow("Application", b.batchapplication, kValueText);
    frame.labelRow("Batch start action", b.batchstartaction, kValueText);
    frame.labelRow("Batch start user", b.batchstartuser, kValueText);
    frame.labelRow("Batch stop action", b.batchstopaction, kValueText);
    frame.labelRow("Batch stop user", b.batchstopuser, kValueText);
    writeBatchCommentRows(frame, b);
    const std::string* batchTexts[] = {&b.batchtext1, &b.batchtext2, &b.batchtext3, &b.batchtext4,
                                       &b.batchtext5, &b.batchtext6, &b.batchtext7, &b.batchtext8};
    for (std::size_t k = 0; k < 8; ++k) frame.labelRow("Text " + std::to_string(k + 1), *batchTexts[k], kValueText);
  }

  // Read with the header, before anything else is written.
  void readChannelHeads(ConverterFrame& /*frame*/) override {}
  const ChannelHeads& channelHeads() const override { return state_.heads; }

  DataLayout dataLayout() const override { return state_.layout; }
  std::string_view headStepText() const override { return kStepTexts.head(state_.layout); }
  // Skipping the data rows by option skips no step after them.
  bool closeLineWithoutData() const override { return true; }
  std::string_view dataStepText() const override { return kStepTexts.data(state_.layout); }

  std::size_t beginSamples(ConverterFrame& /*frame*/) override {
    bindings::SorrelMeasRequest request;
    for (const auto& channel : state_.channels) {
      request.Decimals.push_back(channel.decimals);
      request.ValueTypes.push_back(channel.valueType);
    }
    request.Count = state_.header.validdatacount;
    request.SingleValue = state_.layout == DataLayout::Event;
    request.Header = state_.numbers;
    // One report per logarithmic channel whose scale has no span; its cells stay empty.
    state_.unscalable.assign(state_.channels.size(), false);
    for (std::size_t p = 0; p < state_.channels.size(); ++p) {
      const auto& channel = state_.channels[p];
      if (channel.scaleKind == kLogScale && channel.scaleLow == channel.scaleHigh) {
        state_.unscalable[p] = true;
        binding_.fkt_logvalue(0, channel.logHigh, channel.logLow, channel.scaleLow, channel.scaleHigh);
      }
    }
    samples_.start(binding_.SorrelGetMeasData(handle(), source_, request));
    stopIfReported(binding_.failureReported());
    return static_cast<std::size_t>(std::max(state_.header.validdatacount, 0));
  }

  std::size_t nextSamples() override {
    return samples_.next(
        [](std::size_t read) { return "SorrelGetMeasData: the library refused sample " + std::to_string(read + 1); });
  }

  std::string_view sampleDate(std::size_t r) const override { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const override { return samples_.time(r); }
  std::string_view sampleClock(std::size_t r) const override { return samples_.clock(r); }

  bool timesWithMilliseconds() const override { return state_.numbers.intervalMs % 1000 != 0; }

  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField field) const override {
    const std::optional<double> stored =
        field == SampleField::Maximum ? samples_.block().second(position, r) : samples_.block().value(position, r);
    // A channel without values, or one whose scale has no span, stays empty: never a 0 that was not measured.
    if (!stored || state_.unscalable[position]) return {std::string_view(), kValueText};
    double value = *stored;
    const auto& channel = state_.channels[position];
    if (channel.scaleKind == kLogScale) {
      value = binding_.fkt_logvalue(value, channel.logHigh, channel.logLow, channel.scaleLow, channel.scaleHigh);
    }
    return {value, field == SampleField::Value ? kValueNumber : kValueText};
  }

 private:
  std::uint32_t handle() const { return file_ ? file_->handle() : 0; }

  void readHeads(ConverterFrame& frame) {
    const auto& h = state_.header;
    const std::int32_t total = h.measchannelcount + h.mathchannelcount + h.extchannelcount;
    const auto count = static_cast<std::size_t>(std::max(total, 0));
    ChannelHeads& heads = state_.heads;
    heads = ChannelHeads::numberNameUnit(count);
    state_.channels.assign(count, {});
    for (std::size_t p = 0; p < count; ++p) {
      frame.setStep(kStepChannelHead);
      bindings::SorrelChannelHead& channel = state_.channel;
      if (!binding_.SorrelGetChDataInfo(handle(), source_, static_cast<std::int32_t>(p), channel)) {
        failRead(binding_.failureReported(), "SorrelGetChDataInfo", "channel", static_cast<std::int32_t>(p));
      }
      // The tag keeps its padding; only an empty one gives way to the identifier.
      heads.addNumberNameUnit(channel.number, trimmedBlanks(channel.tag).empty() ? channel.identifier : channel.tag,
                              channel.unit);
      state_.channels[p] = channel;
    }
  }

  const services::ProgramContext& context_;
  bindings::DllSorrelFileAccess binding_;
  std::string source_;
  SorrelConvertState state_;
  // Opened once for the header and held to the last sample; closed on every exit.
  std::optional<bindings::ScopedReader> file_;
  SampleWalk<bindings::SorrelMeasBlock> samples_;
};

}  // namespace

std::int16_t fkt_SorrelconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                     const std::string& targetPath, bool force) {
  return convertWith<SorrelFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
