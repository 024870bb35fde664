/*
 * Reads a Lumo file through the library binding for the converter. readHeader places a hold on the
 * source and fills the header, batch and sample interval, and readChannelHeads fills the channel
 * table. Each per-index getter fetches one alarm, message, control-mode or PV record into a member
 * slot, which its returned reference shows until the next call. beginSamples starts the sample
 * stream with each channel's decimals and the valid record count, nextSamples pulls later blocks,
 * and sampleValue passes values of kLogScale channels through fkt_logvalue. closeSource, also run
 * by reset and the destructor, stops the stream and drops the hold.
 */
#include "app/engine/lumo/lumo_reading.h"

#include <algorithm>

#include "app/engine/frame/recorder_header_rows.h"

namespace qm::engine {
namespace {

// Scale kind whose values go through fkt_logvalue.
constexpr std::int32_t kLogScale = 3;

}  // namespace

// The log-scale helper is built on the Sorrel function table, not the Lumo one.
LumoReading::LumoReading(EngineContext& engine, const std::string& source)
    : binding_(engine.program, engine.lumoFunctions),
      logScale_(engine.program, engine.sorrelFunctions),
      source_(source) {}

LumoReading::~LumoReading() { closeSource(); }

void LumoReading::reset() {
  closeSource();
  header_ = {};
  batch_ = {};
  intervalEighths_ = 0;
  layout_ = DataLayout::None;
  alarm_ = {};
  message_ = {};
  mode_ = {};
  event_ = {};
  channels_.clear();
  unscalable_.clear();
}

std::optional<services::ReportedError> LumoReading::readHeader() {
  // The hold is taken before any read. On failure it stays until closeSource or reset drops it.
  hold_.emplace(binding_, source_);
  std::int32_t commentCount = 0;
  // Batch info is read only when the main info read succeeded, and either failure gives the same
  // error.
  if (!binding_.LumoGetInfo(source_, header_, &intervalEighths_) ||
      !binding_.LumoGetBatchInfo(source_, header_, batch_, commentCount)) {
    stopIfReported(binding_.failureReported());
    return services::ReportedError{services::kProgramError, bindings::kLumoLibraryName,
                                   "the file cannot be read as a Lumo file", 0};
  }
  // The data layout comes from the header's file type alone.
  layout_ = recorderDataLayout(header_.filetype);
  return std::nullopt;
}

void LumoReading::closeSource() {
  // Stops the sample stream first, then drops the hold on the source.
  samples_.stop();
  hold_.reset();
}

// Each getter overwrites one member slot, so a reference it returns stays valid only until the
// next call of the same getter.
const bindings::LumoAlarm& LumoReading::alarm(std::int32_t k) {
  if (!binding_.LumoGetAlarmInfo(source_, k, alarm_)) {
    failRead(binding_.failureReported(), "LumoGetAlarmInfo", "alarm", k);
  }
  return alarm_;
}

const bindings::LumoMessage& LumoReading::message(std::int32_t k) {
  if (!binding_.LumoGetEventInfo(source_, k, message_)) {
    failRead(binding_.failureReported(), "LumoGetEventInfo", "message", k);
  }
  return message_;
}

const bindings::LumoControlMode& LumoReading::controlMode(std::int32_t k) {
  if (!binding_.LumoGetCtrlModeInfo(source_, k, mode_)) {
    failRead(binding_.failureReported(), "LumoGetCtrlModeInfo", "control mode", k);
  }
  return mode_;
}

const bindings::LumoEvent& LumoReading::event(std::int32_t k) {
  if (!binding_.LumoGetTPVEventInfo(source_, k, event_)) {
    failRead(binding_.failureReported(), "LumoGetTPVEventInfo", "PV event", k);
  }
  return event_;
}

std::int32_t LumoReading::alarmChannelNumber(const bindings::LumoAlarm& alarm) const {
  // alarm.channel counts from 1 into channels_. Channel 2 gives the second entry's number, and 0
  // or a value past the table gives 0.
  const bool named = alarm.channel >= 1 && static_cast<std::size_t>(alarm.channel) <= channels_.size();
  return named ? channels_[static_cast<std::size_t>(alarm.channel) - 1].number : 0;
}

void LumoReading::readChannelHeads(const std::function<void()>& beforeEach) {
  channels_.clear();
  // Reads index 0, 1, 2 and on until the library answers kPastEnd. beforeEach runs before every
  // read, the past-end one included.
  for (std::int32_t index = 0;; ++index) {
    beforeEach();
    bindings::LumoChannelHead channel;
    const bindings::LumoTableRead read = binding_.LumoGetChDataInfo(source_, index, channel);
    if (read == bindings::LumoTableRead::kPastEnd) break;
    if (read == bindings::LumoTableRead::kFailed) {
      failRead(binding_.failureReported(), "LumoGetChDataInfo", "channel", index);
    }
    channels_.push_back(std::move(channel));
  }
}

std::size_t LumoReading::beginSamples(bool alarmStates) {
  bindings::LumoMeasRequest request;
  // One decimals entry per channel in table order, matching the positions sampleValue later uses.
  for (const auto& channel : channels_) request.Decimals.push_back(channel.decimals);
  request.Count = header_.validdatacount;
  request.EventFile = layout_ == DataLayout::Event;
  request.AlarmStates = alarmStates;
  // One report per logarithmic channel whose scale has no span; its values stay empty.
  unscalable_.assign(channels_.size(), false);
  for (std::size_t p = 0; p < channels_.size(); ++p) {
    const auto& channel = channels_[p];
    // Equal low and high on a logarithmic scale: the channel is marked, and fkt_logvalue runs once
    // here with 0 to make the report.
    if (channel.scaleKind == kLogScale && channel.scaleLow == channel.scaleHigh) {
      unscalable_[p] = true;
      logScale_.fkt_logvalue(0, channel.logHigh, channel.logLow, channel.scaleLow, channel.scaleHigh);
    }
  }
  samples_.start(binding_.LumoGetMeasData(source_, request));
  stopIfReported(binding_.failureReported());
  // A negative validdatacount counts as 0 records.
  return static_cast<std::size_t>(std::max(header_.validdatacount, 0));
}

std::size_t LumoReading::nextSamples() { return samples_.nextOf("LumoGetMeasData", header_.validdatacount); }

std::optional<double> LumoReading::sampleValue(std::size_t position, std::size_t r, SampleField field) const {
  // Marked channels give no value, whatever the block holds.
  if (unscalable_[position]) return std::nullopt;
  const auto& block = samples_.block();
  // Maximum reads the block's second value for the position; every other field reads the first.
  const double value = field == SampleField::Maximum ? block.secondValue(position, r) : block.value(position, r);
  const auto& channel = channels_[position];
  if (channel.scaleKind != kLogScale) return value;
  return logScale_.fkt_logvalue(value, channel.logHigh, channel.logLow, channel.scaleLow, channel.scaleHigh);
}

}  // namespace qm::engine
