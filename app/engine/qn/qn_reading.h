// The reads of one QN file that every output of it shares (the direct
// converter's rows and the template fillers' cells): the header, marks,
// alarm settings, channel heads and the samples block by block, all through
// one open reader from the header to the close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bindings/qn/qn_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/sample_walk.h"

namespace qm::engine {

class QNReading {
 public:
  QNReading(EngineContext& engine, const std::string& source);
  ~QNReading();
  QNReading(const QNReading&) = delete;
  QNReading& operator=(const QNReading&) = delete;

  // Clears what was read of an earlier file and closes it.
  void reset();
  // DllQNOpenReadFile and QNGetInfo; the error when the library refuses the
  // file or the header read fails. A read the binding has reported ends the
  // run (ConversionStopped).
  std::optional<services::ReportedError> readHeader();
  // DllQNCloseReadFile when the file is open; called on every exit.
  void closeSource();

  const bindings::QNFileInfo& header() const { return header_; }
  // Start and end as date and clock.
  std::string starttime() const { return header_.startdate + " " + header_.startclock; }
  std::string endtime() const { return header_.enddate + " " + header_.endclock; }
  // Only a "DATA" file has samples.
  DataLayout dataLayout() const;

  // Mark k and the alarm setting of level k of the first channel; a refused
  // read ends the run.
  const bindings::QNMark& mark(std::int32_t k);
  const bindings::QNAlarmSetting& alarmSetting(std::int32_t k);

  // Reads the heads of the header's channels, calling `beforeEach` before
  // each one; a refused read ends the run.
  void readChannelHeads(const std::function<void()>& beforeEach);
  const std::vector<bindings::QNChannelInfo>& channels() const { return channels_; }

  // Starts the samples of the channels (`shown` per position) with the
  // tables asked for; the number of samples per channel the header names.
  std::size_t beginSamples(const std::vector<bool>& shown, const bindings::QNMeasTableChoice& tables);
  // One row per sample time of the shown channels' FIFOs, 0 at the end; a
  // failed read ends the run.
  std::size_t nextSamples();
  std::string_view sampleDate(std::size_t r) const { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const { return samples_.time(r); }
  // The clock with milliseconds, cut at its point.
  std::string_view sampleClock(std::size_t r) const;
  // The sample of the channel at row r; none where its FIFO has none.
  std::optional<double> sampleValue(std::size_t position, std::size_t r) const;
  const bindings::QNMeasTables& block() const { return samples_.block(); }

 private:
  services::ProgramContext& context_;
  const bindings::QNFunctions& functions_;
  bindings::DllQNFileAccess binding_;
  std::string source_;
  std::uint32_t handle_ = 0;
  bindings::QNFileInfo header_;
  bindings::QNMark mark_;
  bindings::QNAlarmSetting alarm_;
  std::vector<bindings::QNChannelInfo> channels_;
  SampleWalk<bindings::QNMeasTables> samples_;
};

}  // namespace qm::engine
