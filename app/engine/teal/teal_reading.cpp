/*
 * Keeps one reader handle open from readHeader to closeSource and holds what was read through it:
 * header, batch, the interval in eighths, the data layout, the latest alarm and message, and the
 * channel table. alarm and message fill one member each and return a reference to it, so the
 * reference holds only until the next read of the same kind. Refused reads go to failRead or
 * stopIfReported, which the header says end the run.
 */
#include "app/engine/teal/teal_reading.h"

#include <algorithm>

#include "app/engine/frame/recorder_header_rows.h"

namespace qm::engine {

TealReading::TealReading(EngineContext& engine, const std::string& source)
    : functions_(engine.tealFunctions),
      binding_(engine.program, engine.tealFunctions, engine.sorrelFunctions.DllSorreltoDateTime),
      source_(source) {
  // The constructor and reset both start from ClearTealInfo's state of header and batch.
  bindings::DllTealFileAccess::ClearTealInfo(header_, batch_);
}

TealReading::~TealReading() { closeSource(); }

void TealReading::reset() {
  closeSource();
  bindings::DllTealFileAccess::ClearTealInfo(header_, batch_);
  intervalEighths_ = 0;
  layout_ = DataLayout::None;
  alarm_ = {};
  message_ = {};
  channels_.clear();
}

std::optional<services::ReportedError> TealReading::readHeader() {
  std::int32_t blockMask = 0;
  std::uint32_t handle = 0;
  const std::int32_t status = functions_.DllTealopenReadFile(source_.c_str(), &blockMask, &handle);
  // A handle of 0 counts as a failed open even with an OK status, because closeSource treats 0 as
  // meaning no file is open.
  if (status != TEAL_STATUS_OK || handle == 0) {
    return services::ReportedError{status, bindings::kTealLibraryName,
                                   "the file cannot be opened as a Teal file (status " + std::to_string(status) +
                                       ")"};
  }
  // The handle is stored before the info reads so that closeSource still closes it when those
  // reads fail.
  handle_ = handle;
  if (!binding_.TealGetInfo(handle_, source_, header_, &intervalEighths_) ||
      !binding_.TealGetBatchInfo(handle_, source_, batch_)) {
    stopIfReported(binding_.failureReported());
    return services::ReportedError{services::kProgramError, bindings::kTealLibraryName,
                                   "the file cannot be read as a Teal file", 0};
  }
  layout_ = recorderDataLayout(header_.filetype);
  return std::nullopt;
}

void TealReading::closeSource() {
  // Sampling stops before the handle closes, and handle_ goes back to 0, so a later call (such as
  // the destructor's) closes nothing again.
  samples_.stop();
  if (handle_ != 0) functions_.DllTealcloseReadFile(handle_);
  handle_ = 0;
}

const bindings::TealAlarm& TealReading::alarm(std::int32_t k) {
  if (!binding_.TealGetAlarmInfo(handle_, source_, k, alarm_)) {
    failRead(binding_.failureReported(), "TealGetAlarmInfo", "alarm", k);
  }
  return alarm_;
}

const bindings::TealMessage& TealReading::message(std::int32_t k) {
  if (!binding_.TealGetEventInfo(handle_, source_, k, message_)) {
    failRead(binding_.failureReported(), "TealGetEventInfo", "message", k);
  }
  return message_;
}

bindings::TealSignature TealReading::signature(std::int32_t k) {
  bindings::TealSignature signature;
  if (!binding_.TealGetSignData(handle_, source_, k, signature)) {
    failRead(binding_.failureReported(), "TealGetSignData", "signature", k);
  }
  return signature;
}

std::vector<bindings::TealLogEntry> TealReading::operatingLog(std::int32_t count) {
  std::vector<bindings::TealLogEntry> log;
  if (!binding_.TealGetOperatingLogInf(handle_, source_, count, log)) {
    failRead(binding_.failureReported(), "TealGetOperatingLogInf", "operation log entry", count);
  }
  // The log ends with exactly count entries, padded or cut; a negative count, such as -2, gives
  // max(-2, 0) = 0 entries.
  log.resize(static_cast<std::size_t>(std::max(count, 0)));
  return log;
}

void TealReading::readChannelHeads(const std::function<void()>& beforeEach) {
  channels_.clear();
  for (std::int32_t index = 0;; ++index) {
    beforeEach();
    bindings::TealChannelHead channel;
    // Indexes run from 0 until the binding reports kPastEnd; a failed read ends the run instead.
    const bindings::TableRead read = binding_.TealGetChDataInfo(handle_, source_, index, channel);
    if (read == bindings::TableRead::kPastEnd) break;
    if (read == bindings::TableRead::kFailed) failRead(binding_.failureReported(), "TealGetChDataInfo", "channel", index);
    channels_.push_back(std::move(channel));
  }
}

std::size_t TealReading::beginSamples() {
  bindings::TealMeasRequest request;
  for (const auto& channel : channels_) request.Decimals.push_back(channel.decimals);
  request.Count = header_.validdatacount;
  // Event files ask for one value per record; other layouts ask for a second value, which becomes
  // the maximum.
  request.SingleValue = layout_ == DataLayout::Event;
  samples_.start(binding_.TealGetMeasData(handle_, source_, request));
  stopIfReported(binding_.failureReported());
  // A negative valid-data count is reported as 0 records.
  return static_cast<std::size_t>(std::max(header_.validdatacount, 0));
}

std::size_t TealReading::nextSamples() { return samples_.nextOf("TealGetMeasData", header_.validdatacount); }

}  // namespace qm::engine
