/*
 * Reads one Sorrel file through the binding for every output that needs it. readHeader opens the
 * reader and fills the header, numbers and batch, and the alarm, message and channel-head reads
 * then use that one handle. beginSamples builds a measurement request from the channel heads and
 * starts the sample walk. nextSamples pulls its blocks, and sampleValue turns stored values into
 * physical ones.
 */
#include "app/engine/sorrel/sorrel_reading.h"

#include <algorithm>

#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/outputs/regional_number.h"

namespace qm::engine {
namespace {

// The scaleKind that marks a logarithmic channel, whose stored values go through fkt_logvalue.
constexpr std::int32_t kLogScale = 3;

}  // namespace

SorrelReading::SorrelReading(EngineContext& engine, const std::string& source)
    : binding_(engine.program, engine.sorrelFunctions), source_(source) {}

void SorrelReading::reset() {
  // Closing first stops the sample walk before the handle it reads from is dropped.
  closeSource();
  header_ = {};
  numbers_ = {};
  batch_ = {};
  alarm_ = {};
  message_ = {};
  heads_ = {};
  channels_.clear();
  unscalable_.clear();
  layout_ = DataLayout::None;
}

std::optional<services::ReportedError> SorrelReading::readHeader() {
  std::int32_t status = SORREL_STATUS_OK;
  file_.emplace(binding_.openFile(source_, status));
  if (!file_->isOpen()) {
    return services::ReportedError{status, bindings::kSorrelLibraryName, "the file cannot be opened", 0};
  }
  if (!binding_.VelGetInfo(handle(), source_, header_, &numbers_) ||
      !binding_.VelGetBatchInfo(handle(), source_, batch_)) {
    // A failure the binding has already reported ends the run here; otherwise the generic error
    // below is returned.
    stopIfReported(binding_.failureReported());
    return services::ReportedError{services::kProgramError, bindings::kSorrelLibraryName,
                                   "the file cannot be read as a Sorrel file", 0};
  }
  // Decides in beginSamples whether each record holds one value per channel or a minimum and
  // maximum pair.
  layout_ = recorderDataLayout(header_.filetype);
  return std::nullopt;
}

void SorrelReading::closeSource() {
  samples_.stop();
  file_.reset();
}

const bindings::SorrelAlarm& SorrelReading::alarm(std::int32_t k) {
  if (!binding_.SorrelGetAlarmInfo(handle(), source_, k, alarm_)) {
    failRead(binding_.failureReported(), "SorrelGetAlarmInfo", "alarm", k);
  }
  return alarm_;
}

const bindings::SorrelMessage& SorrelReading::message(std::int32_t k) {
  if (!binding_.SorrelGetEventInfo(handle(), source_, k, message_)) {
    failRead(binding_.failureReported(), "SorrelGetEventInfo", "message", k);
  }
  return message_;
}

std::int32_t SorrelReading::alarmChannelNumber(const bindings::SorrelAlarm& alarm) const {
  const auto& numbers = heads_.numbers;
  // Channels count from 1 into the head numbers, so 2 gives numbers[1]. Any value outside 1..size,
  // such as 0 or 0xFFFF, gives 0, as does every alarm read before readChannelHeads.
  const bool named = alarm.channel >= 1 && static_cast<std::size_t>(alarm.channel) <= numbers.size();
  return named ? numbers[static_cast<std::size_t>(alarm.channel) - 1] : 0;
}

void SorrelReading::readChannelHeads(const std::function<void()>& beforeEach) {
  const std::int32_t total = header_.measchannelcount + header_.mathchannelcount + header_.extchannelcount;
  // A negative total is clamped to 0 so that the size_t cast cannot wrap to a huge count.
  const auto count = static_cast<std::size_t>(std::max(total, 0));
  heads_ = ChannelHeads::numberNameUnit(count);
  // Sized before the loop so that each head is read straight into its slot.
  channels_.assign(count, {});
  for (std::size_t p = 0; p < count; ++p) {
    beforeEach();
    bindings::SorrelChannelHead& channel = channels_[p];
    if (!binding_.SorrelGetChDataInfo(handle(), source_, static_cast<std::int32_t>(p), channel)) {
      failRead(binding_.failureReported(), "SorrelGetChDataInfo", "channel", static_cast<std::int32_t>(p));
    }
    // The tag keeps its padding; only an empty one gives way to the identifier.
    heads_.addNumberNameUnit(channel.number, trimmedBlanks(channel.tag).empty() ? channel.identifier : channel.tag,
                             channel.unit);
  }
}

std::size_t SorrelReading::beginSamples() {
  bindings::SorrelMeasRequest request;
  for (const auto& channel : channels_) {
    request.Decimals.push_back(channel.decimals);
    request.ValueTypes.push_back(channel.valueType);
  }
  request.Count = header_.validdatacount;
  // Only event files ask for single values; display files get a minimum and maximum per channel.
  request.SingleValue = layout_ == DataLayout::Event;
  request.Header = numbers_;
  // One report per logarithmic channel whose scale has no span; its cells stay empty.
  unscalable_.assign(channels_.size(), false);
  for (std::size_t p = 0; p < channels_.size(); ++p) {
    const auto& channel = channels_[p];
    if (channel.scaleKind == kLogScale && channel.scaleLow == channel.scaleHigh) {
      unscalable_[p] = true;
      // Called only for its report; the result is discarded, and sampleValue leaves these cells
      // empty.
      binding_.fkt_logvalue(0, channel.logHigh, channel.logLow, channel.scaleLow, channel.scaleHigh);
    }
  }
  samples_.start(binding_.SorrelGetMeasData(handle(), source_, request));
  // A start the binding reported as failed ends the run before any block is read.
  stopIfReported(binding_.failureReported());
  return static_cast<std::size_t>(std::max(header_.validdatacount, 0));
}

std::size_t SorrelReading::nextSamples() {
  return samples_.next(
      [](std::size_t read) { return "SorrelGetMeasData: the library refused sample " + std::to_string(read + 1); });
}

std::optional<double> SorrelReading::sampleValue(std::size_t position, std::size_t r, SampleField field) const {
  // Maximum reads the second value of a display pair; every other field reads the first.
  const std::optional<double> stored =
      field == SampleField::Maximum ? samples_.block().second(position, r) : samples_.block().value(position, r);
  // Never a 0 that was not measured.
  if (!stored || unscalable_[position]) return std::nullopt;
  const auto& channel = channels_[position];
  // A stored 50 on 0..100 over decades 0..3 gives about 31.62.
  if (channel.scaleKind != kLogScale) return *stored;
  return binding_.fkt_logvalue(*stored, channel.logHigh, channel.logLow, channel.scaleLow, channel.scaleHigh);
}

}  // namespace qm::engine
