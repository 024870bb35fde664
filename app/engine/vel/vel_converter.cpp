#include "app/engine/vel/vel_converter.h"

#include <algorithm>
#include <stdexcept>

#include "app/bindings/vel/vel_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/message_section.h"
#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/frame/sample_walk.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

// What the converter keeps of one Vel file.
struct VelConvertState {
  bindings::RecorderFileInfo header;
  bindings::RecorderBatchInfo batch;
  bindings::VelAlarm alarm;
  bindings::VelMessage message;
  bindings::VelChannelHead channel;
  ChannelHeads heads;
  std::vector<std::int32_t> chdecimals;
  std::vector<bool> chmath;
  DataLayout layout = DataLayout::None;
};

class VelFamily : public ConverterFamily {
 public:
  VelFamily(EngineContext& engine, const std::string& source)
      : context_(engine.program), binding_(engine.program, engine.velFunctions), source_(source) {}

  std::string procedureName() const override { return "fkt_VelconvertCSVXLS"; }

  // ResetVelConvertState.
  void reset() override {
    closeSource();
    state_ = {};
  }

  std::optional<services::ReportedError> readHeader(ConverterFrame& /*frame*/) override {
    hold_.emplace(binding_, source_);
    if (!binding_.VelGetInfo(source_, state_.header, state_.batch)) {
      stopIfReported(binding_.failureReported());
      return services::ReportedError{services::kProgramError, bindings::kVelLibraryName,
                                     "the file cannot be read as a Vel file", 0};
    }
    state_.layout = recorderDataLayout(state_.header.filetype);
    return std::nullopt;
  }

  void closeSource() override {
    samples_.stop();
    hold_.reset();
  }

  bool damaged() const override { return state_.header.crcstatus > 0; }

  std::vector<HeaderRow> headerRows() const override {
    return recorderHeaderRows(state_.header, {.fileKindAfterMessage = true, .extChannels = false});
  }

  std::int32_t alarmcount() const override { return state_.header.alarmcount; }
  std::int32_t eventcount() const override { return state_.header.eventcount; }

  void writeAlarmRows(ConverterFrame& frame) override {
    const std::int32_t c = frame.colbase();
    static constexpr std::string_view kHeads[] = {"Channel",      "Level",        "Type",
                                                  "Date occurence", "Time occurence", "Serial no. occurence",
                                                  "Date release", "Time release", "Serial no. release"};
    frame.nextRow();
    for (std::int32_t k = 0; k < 9; ++k) frame.cell(c + k, kHeads[k], kValueText, k == 8);
    for (std::int32_t k = 0; k < state_.header.alarmcount; ++k) {
      bindings::VelAlarm& a = state_.alarm;
      if (!binding_.VelGetAlarmInfo(source_, k, a)) failRead(binding_.failureReported(), "VelGetAlarmInfo", "alarm", k);
      frame.nextRow();
      frame.cell(c, static_cast<double>(a.channel), kValueInteger, false);
      frame.cell(c + 1, static_cast<double>(a.level), kValueInteger, false);
      frame.cell(c + 2, a.typeText, kValueText, false);
      frame.cell(c + 3, a.onDate, kValueText, false);
      frame.cell(c + 4, a.onClock, kValueText, false);
      frame.cell(c + 5, static_cast<double>(a.onRecord), kValueInteger, false);
      frame.cell(c + 6, a.offDate, kValueText, false);
      const bool released = !a.offClock.empty();
      frame.cell(c + 7, a.offClock, kValueText, !released);
      if (released) frame.cell(c + 8, static_cast<double>(a.offRecord), kValueInteger, true);
    }
  }

  void writeMessageRows(ConverterFrame& frame) override {
    writeMessageHeading(frame);
    for (std::int32_t k = 0; k < state_.header.eventcount; ++k) {
      bindings::VelMessage& m = state_.message;
      if (!binding_.VelGetEventInfo(source_, k, m)) failRead(binding_.failureReported(), "VelGetEventInfo", "message", k);
      writeMessageRow(frame, {m.record, m.date, m.clock, m.number, m.text, m.user, m.kindText});
    }
    const auto& h = state_.header;
    writeTriggerRow(frame, h.triggerpoint, h.triggerdate, h.triggerclock);
  }

  void writeBatchSection(ConverterFrame& frame) override { writeRecorderBatchRows(frame, state_.batch); }

  void readChannelHeads(ConverterFrame& frame) override {
    const auto& h = state_.header;
    // Extended files list their external channels in the same table.
    const std::int32_t total = h.measchannelcount + h.mathchannelcount + h.extchannelcount;
    const auto count = static_cast<std::size_t>(std::max(total, 0));
    ChannelHeads& heads = state_.heads;
    heads = ChannelHeads::numberNameUnit(count);
    state_.chdecimals.assign(count, 0);
    state_.chmath.assign(count, false);
    for (std::size_t p = 0; p < count; ++p) {
      frame.setStep(kStepChannelHead);
      bindings::VelChannelHead& channel = state_.channel;
      if (!binding_.VelGetChDataInfo(source_, static_cast<std::int32_t>(p), channel)) {
        failRead(binding_.failureReported(), "VelGetChDataInfo", "channel", static_cast<std::int32_t>(p));
      }
      heads.addNumberNameUnit(channel.number, channel.tag.empty() ? channel.name : channel.tag, channel.unit);
      state_.chdecimals[p] = channel.decimals;
      state_.chmath[p] = channel.math;
    }
  }

  const ChannelHeads& channelHeads() const override { return state_.heads; }

  DataLayout dataLayout() const override { return state_.layout; }
  std::string_view headStepText() const override { return kVelKindStepTexts.head(state_.layout); }
  std::string_view dataStepText() const override { return kVelKindStepTexts.data(state_.layout); }

  std::size_t beginSamples(ConverterFrame& /*frame*/) override {
    bindings::VelMeasRequest request;
    request.Decimals = state_.chdecimals;
    request.Math = state_.chmath;
    request.Count = state_.header.validdatacount;
    request.EventFile = state_.layout == DataLayout::Event;
    samples_.start(binding_.VelGetMeasData(source_, request));
    stopIfReported(binding_.failureReported());
    return static_cast<std::size_t>(std::max(state_.header.validdatacount, 0));
  }

  std::size_t nextSamples() override {
    return samples_.next(
        [](std::size_t read) { return "VelGetMeasData: the library refused record " + std::to_string(read + 1); });
  }

  std::string_view sampleDate(std::size_t r) const override { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const override { return samples_.time(r); }
  std::string_view sampleClock(std::size_t r) const override { return samples_.clock(r); }

  // Milliseconds when the interval has eighths: its text after the
  // separator is their milliseconds, "0" for a whole second.
  bool timesWithMilliseconds() const override {
    const std::string& rate = state_.header.samplerate;
    const std::string& separator = context_.options.decseparator;
    const std::size_t at = separator.empty() ? std::string::npos : rate.find(separator);
    if (at == std::string::npos) return true;
    const std::size_t from = at + separator.size();
    return rate.compare(from, rate.find(' ', from) - from, "0") != 0;
  }

  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField field) const override {
    switch (field) {
      case SampleField::Value:
        return {samples_.block().value(position, r), kValueNumber};
      case SampleField::Minimum:
        return {samples_.block().value(position, r), kValueText};
      case SampleField::Maximum:
        return {samples_.block().maximum(position, r), kValueText};
    }
    return {std::string_view(), kValueText};
  }

 private:
  const services::ProgramContext& context_;
  bindings::DllVelFileAccess binding_;
  std::string source_;
  VelConvertState state_;
  // The file stays open from the header to the last sample, so that it is
  // opened (and its checksum computed) once, not once per record read.
  std::optional<bindings::DllVelFileAccess::Hold> hold_;
  SampleWalk<bindings::VelMeasBlock> samples_;
};

}  // namespace

std::int16_t fkt_VelconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                  const std::string& targetPath, bool force) {
  return convertWith<VelFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
