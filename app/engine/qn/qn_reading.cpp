/*
 * Reads one QN data file through the library's function table. readHeader opens the file and fills
 * header_. mark, alarmSetting and readChannelHeads then fetch per-item details into members that
 * each call overwrites. beginSamples requests the measurement table for every channel and hands it
 * to samples_, which nextSamples steps through. closeSource stops samples_ and releases handle_,
 * and both reset and the destructor go through it.
 */
#include "app/engine/qn/qn_reading.h"

#include <algorithm>

#include "app/bindings/qn/qn_time_texts.h"
#include "app/engine/outputs/regional_number.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

constexpr std::string_view kDataFileKind = "DATA";

}  // namespace

QNReading::QNReading(EngineContext& engine, const std::string& source)
    : context_(engine.program),
      functions_(engine.qnFunctions),
      binding_(engine.program, engine.qnFunctions),
      source_(source) {}

QNReading::~QNReading() { closeSource(); }

void QNReading::reset() {
  closeSource();
  header_ = {};
  mark_ = {};
  alarm_ = {};
  channels_.clear();
}

std::optional<services::ReportedError> QNReading::readHeader() {
  std::uint32_t handle = 0;
  const std::int32_t status = functions_.DllQNOpenReadFile(source_.c_str(), &handle);
  // A zero handle counts as failure even when the status is OK, so handle_ is never set to zero
  // from an open.
  if (status != QN_STATUS_OK || handle == 0) {
    return services::ReportedError{status, bindings::kQNLibraryName,
                                   "the file cannot be opened as a QN data file (status " + std::to_string(status) +
                                       ")"};
  }
  // The handle is kept before the header is read, so a header failure still leaves it for
  // closeSource to release.
  handle_ = handle;
  if (!binding_.QNGetInfo(handle_, source_, header_)) {
    // Anything the binding already reported is handled first; the generic header error is returned
    // after.
    stopIfReported(binding_.failureReported());
    return services::ReportedError{services::kProgramError, bindings::kQNLibraryName,
                                   "the header of the file cannot be read", 0};
  }
  return std::nullopt;
}

void QNReading::closeSource() {
  samples_.stop();
  // handle_ is zeroed after the close call, so a second closeSource leaves the library alone.
  if (handle_ != 0) functions_.DllQNCloseReadFile(&handle_);
  handle_ = 0;
}

DataLayout QNReading::dataLayout() const {
  return trimmedUpper(header_.filetype) == kDataFileKind ? DataLayout::Event : DataLayout::None;
}

const bindings::QNMark& QNReading::mark(std::int32_t k) {
  // The returned reference is to mark_, which the next call overwrites.
  if (!binding_.QNGetEventInfo(handle_, source_, k, mark_)) {
    failRead(binding_.failureReported(), "QNGetEventInfo", "mark", k);
  }
  return mark_;
}

const bindings::QNAlarmSetting& QNReading::alarmSetting(std::int32_t k) {
  if (!binding_.QNGetAlarmInfo(handle_, source_, 0, k, alarm_)) {
    failRead(binding_.failureReported(), "QNGetAlarmInfo", "alarm level", k);
  }
  return alarm_;
}

void QNReading::readChannelHeads(const std::function<void()>& beforeEach) {
  // A negative channel count is clamped to zero, so no channel is read. channels_ is sized first
  // so each entry is filled in place by index.
  const auto count = static_cast<std::size_t>(std::max(header_.measchannelcount, 0));
  channels_.assign(count, {});
  for (std::size_t p = 0; p < count; ++p) {
    beforeEach();
    if (!binding_.QNGetChDataInfo(handle_, source_, static_cast<std::int32_t>(p), channels_[p])) {
      failRead(binding_.failureReported(), "QNGetChDataInfo", "channel", static_cast<std::int32_t>(p));
    }
  }
}

std::size_t QNReading::beginSamples(const std::vector<bool>& shown, const bindings::QNMeasTableChoice& tables) {
  bindings::QNMeasRequest request;
  // The request lists every channel, shown or not, in channels_ order, and Shown picks among them.
  for (const auto& channel : channels_) {
    request.ChannelNumbers.push_back(std::to_string(channel.number));
    request.Decimals.push_back(channel.decimals);
    request.Kinds.push_back(channel.kind);
  }
  request.Count = header_.maxdatacount;
  request.Shown = shown;
  request.recordertype = header_.recordertype;
  request.startMsOfDay = bindings::fkt_DateTimeToMsec(context_, header_.startclock, "");
  request.startdate = header_.startdate;
  request.tables = tables;
  samples_.start(binding_.QNGetMeasData(handle_, source_, request));
  stopIfReported(binding_.failureReported());
  // The returned count is maxdatacount with a negative value clamped to zero.
  return static_cast<std::size_t>(std::max(header_.maxdatacount, 0));
}

std::size_t QNReading::nextSamples() {
  return samples_.next(
      [](std::size_t) { return std::string("QNGetMeasData: the library refused samples of the file"); });
}

std::string_view QNReading::sampleClock(std::size_t r) const {
  const std::string_view clock = samples_.block().ClockTexts[r];
  // Cuts at the last dot: "13:05:09.000" gives "13:05:09"; with no dot rfind gives npos and the
  // whole text stays.
  return clock.substr(0, clock.rfind('.'));
}

std::optional<double> QNReading::sampleValue(std::size_t position, std::size_t r) const {
  // A position past the block's positions has no value rather than reading outside the block.
  if (position >= samples_.block().positions) return std::nullopt;
  return samples_.block().value(position, r);
}

}  // namespace qm::engine
