// The reads of one Teal file that every output of it shares (the direct
// converter's rows and the template fillers' cells): header and batch,
// alarms, messages, signatures, the operation log, the channel table and
// the samples block by block, all through one open reader from the header
// to the close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bindings/teal/teal_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/sample_walk.h"

namespace qm::engine {

class TealReading {
 public:
  TealReading(EngineContext& engine, const std::string& source);
  ~TealReading();
  TealReading(const TealReading&) = delete;
  TealReading& operator=(const TealReading&) = delete;

  // Clears what was read of an earlier file (ClearTealInfo) and closes it.
  void reset();
  // DllTealopenReadFile, TealGetInfo and TealGetBatchInfo; the error when
  // the library refuses the file or a read fails. A read the binding has
  // reported ends the run (ConversionStopped).
  std::optional<services::ReportedError> readHeader();
  // DllTealcloseReadFile when the file is open; called on every exit.
  void closeSource();

  const bindings::RecorderFileInfo& header() const { return header_; }
  const bindings::RecorderBatchInfo& batch() const { return batch_; }
  bool damaged() const { return header_.crcstatus > 0; }
  DataLayout dataLayout() const { return layout_; }
  // Whole seconds show no milliseconds; eighths of a second do.
  bool timesWithMilliseconds() const { return intervalEighths_ % 8 != 0; }

  // Alarm, message or signature k (from 0); the first `count` entries of
  // the operation log. A refused read ends the run.
  const bindings::TealAlarm& alarm(std::int32_t k);
  const bindings::TealMessage& message(std::int32_t k);
  bindings::TealSignature signature(std::int32_t k);
  std::vector<bindings::TealLogEntry> operatingLog(std::int32_t count);

  // Reads every head of the channel table until the library says it has
  // no more, calling `beforeEach` before each read; a refused read ends the
  // run.
  void readChannelHeads(const std::function<void()>& beforeEach);
  const std::vector<bindings::TealChannelHead>& channels() const { return channels_; }

  // Starts the samples of every channel; the number of records.
  std::size_t beginSamples();
  // The next block's records, 0 at the end; a failed read ends the run.
  std::size_t nextSamples();
  std::string_view sampleDate(std::size_t r) const { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const { return samples_.time(r); }
  std::string_view sampleClock(std::size_t r) const { return samples_.clock(r); }
  const bindings::TealMeasBlock& block() const { return samples_.block(); }

 private:
  const bindings::TealFunctions& functions_;
  bindings::DllTealFileAccess binding_;
  std::string source_;
  std::uint32_t handle_ = 0;
  bindings::RecorderFileInfo header_;
  bindings::RecorderBatchInfo batch_;
  std::int32_t intervalEighths_ = 0;
  DataLayout layout_ = DataLayout::None;
  bindings::TealAlarm alarm_;
  bindings::TealMessage message_;
  std::vector<bindings::TealChannelHead> channels_;
  SampleWalk<bindings::TealMeasBlock> samples_;
};

}  // namespace qm::engine
