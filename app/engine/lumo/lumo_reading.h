// The reads of one Lumo file that every output of it shares (the direct
// converter's rows and the template fillers' cells): header and batch,
// alarms, messages, control-mode and PV events, the channel table and the
// samples block by block, all on the file held open from the header to the
// close. Logarithmic channels give their values on their scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bindings/lumo/lumo_binding.h"
#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/sample_walk.h"

namespace qm::engine {

class LumoReading {
 public:
  LumoReading(EngineContext& engine, const std::string& source);
  ~LumoReading();
  LumoReading(const LumoReading&) = delete;
  LumoReading& operator=(const LumoReading&) = delete;

  // Clears what was read of an earlier file and closes it.
  void reset();
  // LumoGetInfo and LumoGetBatchInfo on the file held open; the error when
  // a read fails. A read the binding has reported ends the run
  // (ConversionStopped).
  std::optional<services::ReportedError> readHeader();
  // Lets the file go; called on every exit.
  void closeSource();

  const bindings::RecorderFileInfo& header() const { return header_; }
  const bindings::RecorderBatchInfo& batch() const { return batch_; }
  bool damaged() const { return header_.crcstatus > 0; }
  DataLayout dataLayout() const { return layout_; }
  // Whole seconds show no milliseconds; eighths of a second do.
  bool timesWithMilliseconds() const { return intervalEighths_ % 8 != 0; }

  // Alarm, message, control-mode record or PV event k (from 0). A refused
  // read ends the run.
  const bindings::LumoAlarm& alarm(std::int32_t k);
  const bindings::LumoMessage& message(std::int32_t k);
  const bindings::LumoControlMode& controlMode(std::int32_t k);
  const bindings::LumoEvent& event(std::int32_t k);
  // The number of the channel at the alarm's table position; 0 for none.
  std::int32_t alarmChannelNumber(const bindings::LumoAlarm& alarm) const;

  // Reads every head of the channel table until the library says it has
  // no more, calling `beforeEach` before each read; a refused read ends the
  // run.
  void readChannelHeads(const std::function<void()>& beforeEach);
  const std::vector<bindings::LumoChannelHead>& channels() const { return channels_; }

  // Starts the samples of every channel, with their alarm states when
  // asked; the number of records. A logarithmic channel whose scale has no
  // span is reported once here.
  std::size_t beginSamples(bool alarmStates);
  // The next block's records, 0 at the end; a failed read ends the run.
  std::size_t nextSamples();
  std::string_view sampleDate(std::size_t r) const { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const { return samples_.time(r); }
  std::string_view sampleClock(std::size_t r) const { return samples_.clock(r); }
  // The value of record r at the channel position, a logarithmic channel's
  // on its scale; none where that scale has no span.
  std::optional<double> sampleValue(std::size_t position, std::size_t r, SampleField field) const;
  // The alarm-level bits of record r at the channel position (samples
  // begun with their alarm states).
  std::uint8_t sampleAlarmBits(std::size_t position, std::size_t r) const {
    return samples_.block().alarmBits(position, r);
  }

 private:
  bindings::DllLumoFileAccess binding_;
  bindings::DllSorrelFileAccess logScale_;  // fkt_logvalue
  std::string source_;
  bindings::RecorderFileInfo header_;
  bindings::RecorderBatchInfo batch_;
  std::int32_t intervalEighths_ = 0;
  DataLayout layout_ = DataLayout::None;
  bindings::LumoAlarm alarm_;
  bindings::LumoMessage message_;
  bindings::LumoControlMode mode_;
  bindings::LumoEvent event_;
  std::vector<bindings::LumoChannelHead> channels_;
  std::vector<bool> unscalable_;  // per position: logarithmic with equal scale bounds
  // Holds the file open from the header to the last read.
  std::optional<bindings::DllLumoFileAccess::Hold> hold_;
  SampleWalk<bindings::LumoMeasBlock> samples_;
};

}  // namespace qm::engine
