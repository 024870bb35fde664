/*
 * Wraps the Vel library binding for one source file and keeps what it reads for the converter.
 * readHeader opens a hold on the source and fills the header and batch. Later per-item reads
 * refill a single buffer each and go through failRead when the library refuses. readChannelHeads
 * fills the channel table and heads, which beginSamples turns into the request for the sample
 * reader. closeSource stops the sample reader before releasing the hold, and reset also clears
 * every read value so the object can read again.
 */
#include "app/engine/vel/vel_reading.h"

#include <algorithm>

#include "app/engine/frame/recorder_header_rows.h"

namespace qm::engine {

VelReading::VelReading(EngineContext& engine, const std::string& source)
    : binding_(engine.program, engine.velFunctions), source_(source) {}

void VelReading::reset() {
  closeSource();
  header_ = {};
  batch_ = {};
  alarm_ = {};
  message_ = {};
  channels_.clear();
  heads_ = {};
  layout_ = DataLayout::None;
}

std::optional<services::ReportedError> VelReading::readHeader() {
  // The hold is in place before the first library call, and closeSource or the next readHeader
  // replaces it.
  hold_.emplace(binding_, source_);
  if (!binding_.VelGetInfo(source_, header_, batch_)) {
    stopIfReported(binding_.failureReported());
    return services::ReportedError{services::kProgramError, bindings::kVelLibraryName,
                                   "the file cannot be read as a Vel file", 0};
  }
  // The data layout follows from the file type and decides whether the sample request is for an
  // event file.
  layout_ = recorderDataLayout(header_.filetype);
  return std::nullopt;
}

void VelReading::closeSource() {
  samples_.stop();
  hold_.reset();
}

const bindings::VelAlarm& VelReading::alarm(std::int32_t k) {
  if (!binding_.VelGetAlarmInfo(source_, k, alarm_)) failRead(binding_.failureReported(), "VelGetAlarmInfo", "alarm", k);
  return alarm_;
}

const bindings::VelMessage& VelReading::message(std::int32_t k) {
  if (!binding_.VelGetEventInfo(source_, k, message_)) {
    failRead(binding_.failureReported(), "VelGetEventInfo", "message", k);
  }
  return message_;
}

void VelReading::readChannelHeads(const std::function<void()>& beforeEach) {
  // Extended files list their external channels in the same table.
  const std::int32_t total = header_.measchannelcount + header_.mathchannelcount + header_.extchannelcount;
  // A negative sum from the three counts gives no channels. An empty tag falls back to the
  // channel's name in the heads.
  const auto count = static_cast<std::size_t>(std::max(total, 0));
  heads_ = ChannelHeads::numberNameUnit(count);
  channels_.assign(count, {});
  for (std::size_t p = 0; p < count; ++p) {
    beforeEach();
    bindings::VelChannelHead& channel = channels_[p];
    if (!binding_.VelGetChDataInfo(source_, static_cast<std::int32_t>(p), channel)) {
      failRead(binding_.failureReported(), "VelGetChDataInfo", "channel", static_cast<std::int32_t>(p));
    }
    heads_.addNumberNameUnit(channel.number, channel.tag.empty() ? channel.name : channel.tag, channel.unit);
  }
}

std::size_t VelReading::beginSamples() {
  bindings::VelMeasRequest request;
  for (const auto& channel : channels_) {
    // Decimals and Math follow the order of channels_, so the position of each entry matches the
    // channel table.
    request.Decimals.push_back(channel.decimals);
    request.Math.push_back(channel.math);
  }
  request.Count = header_.validdatacount;
  request.EventFile = layout_ == DataLayout::Event;
  samples_.start(binding_.VelGetMeasData(source_, request));
  stopIfReported(binding_.failureReported());
  // A negative valid count is clamped to zero records.
  return static_cast<std::size_t>(std::max(header_.validdatacount, 0));
}

std::size_t VelReading::nextSamples() {
  // The message numbers records from 1, so a refusal after 11 records read names record 12.
  return samples_.next(
      [](std::size_t read) { return "VelGetMeasData: the library refused record " + std::to_string(read + 1); });
}

}  // namespace qm::engine
