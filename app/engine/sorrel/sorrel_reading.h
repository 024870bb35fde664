// The reads of one Sorrel file that every output of it shares (the direct
// converter's rows and the template fillers' cells): the header and batch,
// alarms, messages, channel heads and the samples block by block, all
// through the one reader handle opened with the header and closed with the
// source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bindings/core/scoped_reader.h"
#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/sample_walk.h"

namespace qm::engine {

class SorrelReading {
 public:
  SorrelReading(EngineContext& engine, const std::string& source);

  // Clears what was read of an earlier file and closes it.
  void reset();
  // Opens the file and reads its header and batch; the error when the
  // library refuses the file or a read fails. A read the binding has
  // reported ends the run (ConversionStopped).
  std::optional<services::ReportedError> readHeader();
  // Closes the file when it is open; called on every exit.
  void closeSource();

  const bindings::RecorderFileInfo& header() const { return header_; }
  const bindings::SorrelHeaderNumbers& numbers() const { return numbers_; }
  const bindings::RecorderBatchInfo& batch() const { return batch_; }
  bool damaged() const { return header_.crcstatus > 0; }
  DataLayout dataLayout() const { return layout_; }

  // Alarm or message k (from 0); a refused read ends the run.
  const bindings::SorrelAlarm& alarm(std::int32_t k);
  const bindings::SorrelMessage& message(std::int32_t k);
  // The channel number of an alarm's channel (its position + 1); 0 for an
  // alarm of every channel or of a channel the table lacks.
  std::int32_t alarmChannelNumber(const bindings::SorrelAlarm& alarm) const;

  // Reads every channel head (measured, math, then extended), calling
  // `beforeEach` before each one; a refused read ends the run.
  void readChannelHeads(const std::function<void()>& beforeEach);
  const ChannelHeads& channelHeads() const { return heads_; }
  const std::vector<bindings::SorrelChannelHead>& channels() const { return channels_; }

  // Starts the samples of every channel; the number of records. A
  // logarithmic channel whose scale has no span is reported once here.
  std::size_t beginSamples();
  // The next block's records, 0 at the end; a failed read ends the run.
  std::size_t nextSamples();
  std::string_view sampleDate(std::size_t r) const { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const { return samples_.time(r); }
  std::string_view sampleClock(std::size_t r) const { return samples_.clock(r); }
  bool timesWithMilliseconds() const { return numbers_.intervalMs % 1000 != 0; }
  // The physical value (on its scale for a logarithmic channel); none for a
  // channel without values or a logarithmic one whose scale has no span.
  std::optional<double> sampleValue(std::size_t position, std::size_t r, SampleField field) const;
  // The alarm-level bits of the sample.
  std::uint8_t sampleAlarms(std::size_t position, std::size_t r) const { return samples_.block().alarms(position, r); }

 private:
  std::uint32_t handle() const { return file_ ? file_->handle() : 0; }

  bindings::DllSorrelFileAccess binding_;
  std::string source_;
  bindings::RecorderFileInfo header_;
  bindings::SorrelHeaderNumbers numbers_;
  bindings::RecorderBatchInfo batch_;
  bindings::SorrelAlarm alarm_;
  bindings::SorrelMessage message_;
  ChannelHeads heads_;
  std::vector<bindings::SorrelChannelHead> channels_;  // per position: decimals, width and scale
  std::vector<bool> unscalable_;  // per position: logarithmic with equal scale bounds
  DataLayout layout_ = DataLayout::None;
  // Opened once for the header and held to the last sample; closed on every exit.
  std::optional<bindings::ScopedReader> file_;
  SampleWalk<bindings::SorrelMeasBlock> samples_;
};

}  // namespace qm::engine
