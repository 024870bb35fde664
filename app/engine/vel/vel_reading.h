// The reads of one Vel file that every output of it shares (the direct
// converter's rows and the template fillers' cells): the header, alarms,
// messages, channel heads and the samples block by block, all through one
// hold of the file from the header to the close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bindings/vel/vel_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/sample_walk.h"

namespace qm::engine {

class VelReading {
 public:
  VelReading(EngineContext& engine, const std::string& source);

  // Clears what was read of an earlier file and closes it.
  void reset();
  // Opens the file and reads its header; the error when it cannot be read
  // as a Vel file. A read the binding has reported ends the run
  // (ConversionStopped).
  std::optional<services::ReportedError> readHeader();
  // Closes the file when it is open; called on every exit.
  void closeSource();

  const bindings::RecorderFileInfo& header() const { return header_; }
  const bindings::RecorderBatchInfo& batch() const { return batch_; }
  bool damaged() const { return header_.crcstatus > 0; }
  // Extended kinds take the layouts of their plain kinds.
  DataLayout dataLayout() const { return layout_; }

  // Alarm or message k (from 0); a refused read ends the run.
  const bindings::VelAlarm& alarm(std::int32_t k);
  const bindings::VelMessage& message(std::int32_t k);

  // Reads every channel head of the file's table, calling `beforeEach`
  // before each one; a refused read ends the run.
  void readChannelHeads(const std::function<void()>& beforeEach);
  const ChannelHeads& channelHeads() const { return heads_; }
  // The heads as the library gave them, per channel position.
  const std::vector<bindings::VelChannelHead>& channels() const { return channels_; }

  // Starts the samples of every channel; the number of records.
  std::size_t beginSamples();
  // The next block's records, 0 at the end; a failed read ends the run.
  std::size_t nextSamples();
  std::string_view sampleDate(std::size_t r) const { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const { return samples_.time(r); }
  std::string_view sampleClock(std::size_t r) const { return samples_.clock(r); }
  const bindings::VelMeasBlock& block() const { return samples_.block(); }

 private:
  bindings::DllVelFileAccess binding_;
  std::string source_;
  bindings::RecorderFileInfo header_;
  bindings::RecorderBatchInfo batch_;
  bindings::VelAlarm alarm_;
  bindings::VelMessage message_;
  std::vector<bindings::VelChannelHead> channels_;
  ChannelHeads heads_;
  DataLayout layout_ = DataLayout::None;
  // The file stays open from the header to the last sample, so that it is
  // opened (and its checksum computed) once, not once per record read.
  std::optional<bindings::DllVelFileAccess::Hold> hold_;
  SampleWalk<bindings::VelMeasBlock> samples_;
};

}  // namespace qm::engine
