// QNGetMeasData: the samples of the listed channels, each read from its own
// FIFO, with their alarm texts, in rows at the merged sample times of the
// shown channels' FIFOs. The FIFOs are read a block of scans at a time and
// the rows handed out a block at a time.
#include "app/bindings/qn/qn_meas_data.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "app/bindings/core/fifo_time_merge.h"
#include "app/bindings/core/meas_stream_open.h"
#include "app/bindings/core/time_texts/msec_to_time.h"
#include "app/bindings/qn/qn_binding.h"
#include "app/bindings/qn/qn_code_texts.h"
#include "app/bindings/qn/qn_header.h"
#include "app/bindings/qn/qn_time_texts.h"
#include "app/bindings/core/reentry_guard.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

// Scans asked of the library in one call, and read ahead per FIFO.
constexpr std::size_t kReadBlock = 4096;
constexpr std::int32_t kWidthMask = 0xFF;
constexpr std::int32_t kFloatFlag = 0x100;
constexpr std::int32_t kShortWidth = 2;
constexpr std::int32_t kLongWidth = 4;
// Recorders of this name keep no usable sample times: they are computed.
constexpr char kComputedTimesRecorder[] = "Wexa";

enum class ValueKind { None, Short, Long, Float };

ValueKind valueKind(std::int32_t kind) {
  switch (kind & kWidthMask) {
    case kShortWidth: return ValueKind::Short;
    case kLongWidth: return (kind & kFloatFlag) ? ValueKind::Float : ValueKind::Long;
    default: return ValueKind::None;
  }
}

// The number a text begins with (after blanks), or 0.
double leadingNumber(const std::string& text) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos) return 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  if (at == text.size() || !(std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) return 0;
  double value = 0;
  std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::fixed);
  return negative ? -value : value;
}

// A float as the decimal number its shortest text shows, not its binary widening.
double widened(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double result = 0;
  std::from_chars(text, written.ptr, result);
  return result;
}

// Reads `count` scans from `start` through `read(start, count)`, which answers
// whether the library delivered them. A block the library refuses is read
// again scan by scan, so the scans before a damaged one are kept. Returns the
// number of scans read from `start` on.
template <typename Read>
std::size_t readLeadingScans(std::size_t start, std::size_t count, Read read) {
  if (count == 0 || read(start, count)) return count;
  std::size_t done = 0;
  while (done < count && read(start + done, 1)) ++done;
  return done;
}

struct FifoPlace {
  std::int32_t unit = 0;
  std::int32_t fifo = 0;
  std::int32_t position = 0;
  std::size_t dataCount = 0;
  std::int64_t interval = 0;  // ms

  bool sameFifo(const FifoPlace& other) const { return unit == other.unit && fifo == other.fifo; }
};

// The samples of one listed channel in the block of scans its FIFO holds.
struct ChannelBlock {
  ValueKind kind = ValueKind::None;
  double divisor = 1;
  std::vector<double> values = std::vector<double>(kReadBlock);
  std::vector<std::uint16_t> alarmWords;  // with alarm texts only
  std::size_t read = 0;                   // samples of the block read
  bool ended = false;                     // a read failed: nothing more is read
};

class MeasReader {
 public:
  MeasReader(const QNFunctions& functions, std::uint32_t handle) : f_(functions), handle_(handle) {}

  // Where the channel with this number (record number plus 1) keeps its samples.
  std::optional<FifoPlace> place(double channelNumber) const {
    if (!(channelNumber >= 1 && channelNumber <= std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    std::uint32_t unit = 0, fifo = 0, position = 0;
    if (f_.DllQNGetFileChannelInfo(handle_, static_cast<std::int32_t>(channelNumber) - 1, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, &unit, &fifo, &position, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr) != QN_STATUS_OK) {
      return std::nullopt;
    }
    return fifoPlace(static_cast<std::int32_t>(unit), static_cast<std::int32_t>(fifo),
                     static_cast<std::int32_t>(position));
  }

  // The FIFO's scans, to be read at `position`.
  std::optional<FifoPlace> fifoPlace(std::int32_t unit, std::int32_t fifo, std::int32_t position) const {
    std::uint32_t interval = 0, dataCount = 0;
    if (f_.DllQNGetFileFifoHeader(handle_, unit, fifo, nullptr, nullptr, &interval, nullptr, &dataCount, nullptr,
                                  nullptr, nullptr, nullptr, nullptr) != QN_STATUS_OK) {
      return std::nullopt;
    }
    return FifoPlace{unit, fifo, position, dataCount, interval};
  }

  // The samples of `count` scans from `start` into the channel's block.
  void samples(const FifoPlace& at, std::size_t start, std::size_t count, ChannelBlock& out) {
    std::uint16_t* alarms = out.alarmWords.empty() ? nullptr : out.alarmWords.data();
    out.read = readLeadingScans(start, count, [&](std::size_t from, std::size_t n) {
      const auto first = static_cast<std::int32_t>(from);
      const auto scans = static_cast<std::int32_t>(n);
      const std::size_t at0 = from - start;
      std::uint16_t* alarmsAt = alarms ? alarms + at0 : nullptr;
      if (out.kind == ValueKind::Short) {
        if (f_.DllQNGetFileFifoShortData(handle_, at.unit, at.fifo, at.position, scans, first, nullptr, nullptr,
                                         nullptr, alarmsAt, shorts_.data()) != QN_STATUS_OK) {
          return false;
        }
        for (std::size_t k = 0; k < n; ++k) out.values[at0 + k] = shorts_[k];
      } else {
        const auto& read = out.kind == ValueKind::Long ? f_.DllQNGetFileFifoLongData : f_.DllQNGetFileFifoFloatData;
        if (read(handle_, at.unit, at.fifo, at.position, scans, first, nullptr, nullptr, nullptr, alarmsAt,
                 longs_.data()) != QN_STATUS_OK) {
          return false;
        }
        for (std::size_t k = 0; k < n; ++k) {
          out.values[at0 + k] = out.kind == ValueKind::Float ? widened(std::bit_cast<float>(longs_[k])) : longs_[k];
        }
      }
      if (out.divisor != 1) {
        for (std::size_t k = 0; k < n; ++k) out.values[at0 + k] /= out.divisor;
      }
      return true;
    });
    if (out.read < count) {
      out.ended = true;
      failed_ = true;
    }
  }

  bool failed() const { return failed_; }

  // The stored times of `count` scans from `start`; the number read.
  std::size_t times(const FifoPlace& at, std::size_t start, std::size_t count, std::vector<std::int32_t>& seconds,
                    std::vector<std::int32_t>& milliseconds) const {
    return readLeadingScans(start, count, [&](std::size_t from, std::size_t n) {
      return f_.DllQNGetFileFifoShortData(handle_, at.unit, at.fifo, at.position, static_cast<std::int32_t>(n),
                                          static_cast<std::int32_t>(from), nullptr, seconds.data() + (from - start),
                                          milliseconds.data() + (from - start), nullptr, nullptr) == QN_STATUS_OK;
    });
  }

 private:
  const QNFunctions& f_;
  std::uint32_t handle_;
  bool failed_ = false;  // a read of samples was refused
  // What one library call delivers before it is widened.
  mutable std::vector<std::int16_t> shorts_ = std::vector<std::int16_t>(kReadBlock);
  mutable std::vector<std::int32_t> longs_ = std::vector<std::int32_t>(kReadBlock);
};

// A FIFO whose samples give rows, with the block of its scans read last.
struct RowFifo {
  explicit RowFifo(const FifoPlace& at) : place(at) {}

  FifoPlace place;                          // its position: that of a listed channel of the FIFO
  std::vector<std::size_t> channels;        // the list positions whose values it holds
  std::size_t limit = 0;                    // the samples wanted of it
  std::size_t start = 0;                    // sample index of the block's first sample
  std::size_t length = 0;                   // samples in the block
  std::size_t head = 0;                     // the block's next sample not yet in a row
  bool lastBlock = false;                   // nothing follows the block
  std::vector<std::int32_t> seconds = std::vector<std::int32_t>(kReadBlock);  // stored times
  std::vector<std::int32_t> milliseconds = std::vector<std::int32_t>(kReadBlock);
  // The times rows are merged by, in ms: the stored ones, or counted from
  // the start where they are computed.
  std::vector<std::int64_t> times = std::vector<std::int64_t>(kReadBlock);

  std::optional<std::int64_t> headTime() const {
    return head < length ? std::optional(times[head]) : std::nullopt;
  }
};

}  // namespace

class QNMeasReader final : public QNMeasData::Reader {
 public:
  QNMeasReader(services::ProgramContext& context, const QNFunctions& functions, bool& busy,
               const QNMeasRequest& request)
      : context_(context),
        functions_(functions),
        busy_(busy),
        request_(request),
        format_(context.regionalSettings),
        scanTexts_(functions, format_),
        date_(request.startdate),
        msOfDay_(request.startMsOfDay) {}

  // Plans the read; the file stays open (when opened here) until the reader ends.
  void open(ScopedReader file) {
    file_.emplace(std::move(file));
    if (!file_->isOpen()) return;
    meas_.emplace(functions_, file_->handle());
    const std::optional<QNHeaderValues> header = readQNHeader(functions_, file_->handle());
    alarmTexts_ = request_.tables.AlarmTexts;
    const bool alarmWords = alarmTexts_ && header && header->alarmDataFlag > 0;
    computedTimes_ = request_.recordertype.find(kComputedTimesRecorder) != std::string::npos;

    const std::size_t positions = request_.ChannelNumbers.size();
    channels_.resize(positions);
    places_.resize(positions);
    for (std::size_t p = 0; p < positions; ++p) places_[p] = meas_->place(leadingNumber(request_.ChannelNumbers[p]));
    for (std::size_t p = 0; p < positions; ++p) {
      const bool shown = p >= request_.Shown.size() || request_.Shown[p];
      if (!places_[p] || !shown) continue;
      const auto known = std::find_if(fifos_.begin(), fifos_.end(),
                                      [&](const RowFifo& fifo) { return fifo.place.sameFifo(*places_[p]); });
      const auto f = static_cast<std::size_t>(known - fifos_.begin());
      if (known == fifos_.end()) fifos_.emplace_back(*places_[p]);
      RowFifo& fifo = fifos_[f];
      ChannelBlock& channel = channels_[p];
      channel.kind = valueKind(p < request_.Kinds.size() ? request_.Kinds[p] : 0);
      if (channel.kind == ValueKind::None) continue;
      const std::int32_t decimals = p < request_.Decimals.size() ? request_.Decimals[p] : 0;
      // Integers carry their decimals; floats are already the value.
      if (channel.kind != ValueKind::Float && decimals > 0) channel.divisor = std::pow(10.0, decimals);
      if (alarmWords) channel.alarmWords.resize(kReadBlock);
      fifo.channels.push_back(p);
    }
    if (fifos_.empty()) {
      // With no channel shown the rows still stand at the times of the first
      // channel's FIFO; a file without channels has its scans in unit 0, FIFO 0.
      const std::optional<FifoPlace> only = positions > 0 ? places_[0] : meas_->fifoPlace(0, 0, 0);
      if (only) fifos_.emplace_back(*only);
    }
    const auto wanted = static_cast<std::size_t>(std::max(request_.Count, 0));
    for (RowFifo& fifo : fifos_) fifo.limit = std::min(wanted, fifo.place.dataCount);
    heads_.resize(fifos_.size());
  }

  bool failed() const override { return reported_ || timesFailed_ || (meas_ && meas_->failed()); }
  bool failureReported() const override { return reported_; }

  bool next(QNMeasTables& block) override {
    block.rows = 0;
    block.positions = channels_.size();
    const QNMeasTableChoice& choice = request_.tables;
    const std::size_t capacity = kQNMeasBlockRows;
    for (auto [table, chosen] : {std::pair{&block.DateTexts, choice.DateTexts}, {&block.ClockTexts, choice.ClockTexts},
                                 {&block.ClockTextsNoMs, choice.ClockTextsNoMs}, {&block.MsTexts, choice.MsTexts}}) {
      table->resize(chosen ? capacity : 0);
    }
    block.Values.resize(capacity * block.positions);
    block.AlarmTexts.resize(alarmTexts_ ? capacity * block.positions : 0);
    services::Trap trap(context_, "QNGetMeasData()");
    try {
      ReentryGuard guard(busy_);
      trap.step(10);
      while (!ended_ && block.rows < capacity && nextRow(block)) ++block.rows;
    } catch (...) {
      ended_ = true;
      reported_ = true;
      trap.report();
    }
    for (auto* table : {&block.DateTexts, &block.ClockTexts, &block.ClockTextsNoMs, &block.MsTexts}) {
      if (!table->empty()) table->resize(block.rows);
    }
    block.Values.resize(block.rows * block.positions);
    if (alarmTexts_) block.AlarmTexts.resize(block.rows * block.positions);
    return block.rows > 0;
  }

 private:
  // The row block.rows of the block; false when no FIFO has a sample left.
  bool nextRow(QNMeasTables& block) {
    for (std::size_t f = 0; f < fifos_.size(); ++f) {
      if (fifos_[f].head == fifos_[f].length) readBlock(fifos_[f]);
      heads_[f] = fifos_[f].headTime();
    }
    if (!nextMergedRow(heads_, taking_)) {
      ended_ = true;
      return false;
    }
    const std::size_t r = block.rows;
    const std::size_t positions = block.positions;
    std::fill_n(block.Values.begin() + static_cast<std::ptrdiff_t>(r * positions), positions, std::nullopt);
    if (alarmTexts_) {
      std::fill_n(block.AlarmTexts.begin() + static_cast<std::ptrdiff_t>(r * positions), positions,
                  std::string_view());
    }
    for (const std::size_t f : taking_) {
      const RowFifo& fifo = fifos_[f];
      for (const std::size_t p : fifo.channels) {
        const ChannelBlock& channel = channels_[p];
        if (fifo.head >= channel.read) continue;
        block.Values[r * positions + p] = channel.values[fifo.head];
        if (!channel.alarmWords.empty()) {
          block.AlarmTexts[r * positions + p] = qnAlarmTypeShort(channel.alarmWords[fifo.head]);
        }
      }
    }
    // Every row holds a sample of some FIFO; its time is the row's.
    setTimes(block, r, fifos_[taking_.front()]);
    for (const std::size_t f : taking_) ++fifos_[f].head;
    return true;
  }

  void setTimes(QNMeasTables& block, std::size_t r, const RowFifo& fifo) {
    const TimeTexts* texts = &noTexts_;
    if (!computedTimes_) {
      texts = &scanTexts_.texts(fifo.seconds[fifo.head], fifo.milliseconds[fifo.head]);
    } else if (!computedFailed_) {
      // Computed rows run forward: the running time of day moves on by the step.
      const std::int64_t sinceStart = fifo.times[fifo.head];
      msOfDay_ += sinceStart - sinceStart_;
      sinceStart_ = sinceStart;
      computedFailed_ = !fkt_MsecToTime(context_, format_, msOfDay_, date_, computed_);
      if (!computedFailed_) texts = &computed_;
    }
    if (!block.DateTexts.empty()) block.DateTexts[r] = texts->dateText;
    if (!block.ClockTexts.empty()) block.ClockTexts[r] = texts->clockMsText;
    if (!block.ClockTextsNoMs.empty()) block.ClockTextsNoMs[r] = texts->clockText;
    if (!block.MsTexts.empty()) block.MsTexts[r] = texts->msText;
  }

  // The FIFO's next block of scans: times, then its channels' samples.
  void readBlock(RowFifo& fifo) {
    fifo.start += fifo.length;
    fifo.head = 0;
    fifo.length = 0;
    if (fifo.lastBlock) return;
    const std::size_t count = std::min(kReadBlock, fifo.limit - fifo.start);
    std::size_t n = count;
    if (computedTimes_) {
      for (std::size_t k = 0; k < n; ++k) fifo.times[k] = static_cast<std::int64_t>(fifo.start + k) * fifo.place.interval;
    } else {
      n = meas_->times(fifo.place, fifo.start, count, fifo.seconds, fifo.milliseconds);
      if (n < count) timesFailed_ = true;
      for (std::size_t k = 0; k < n; ++k) fifo.times[k] = std::int64_t{fifo.seconds[k]} * 1000 + fifo.milliseconds[k];
    }
    // Values lie behind their times in the file: none is read without one.
    std::optional<std::size_t> valuesRead;
    for (const std::size_t p : fifo.channels) {
      ChannelBlock& channel = channels_[p];
      if (channel.ended) {
        channel.read = 0;
      } else {
        meas_->samples(*places_[p], fifo.start, n, channel);
      }
      valuesRead = std::max(valuesRead.value_or(0), channel.read);
    }
    // Computed times go only as far as the FIFO's values could be read.
    if (computedTimes_ && valuesRead) n = std::min(n, *valuesRead);
    fifo.length = n;
    fifo.lastBlock = n < kReadBlock || fifo.start + n >= fifo.limit;
  }

  services::ProgramContext& context_;
  const QNFunctions& functions_;
  bool& busy_;
  QNMeasRequest request_;
  RecorderTimeFormat format_;
  QNScanTimeTexts scanTexts_;
  std::optional<ScopedReader> file_;
  std::optional<MeasReader> meas_;
  bool alarmTexts_ = false;
  bool computedTimes_ = false;
  std::vector<ChannelBlock> channels_;                  // per list position
  std::vector<std::optional<FifoPlace>> places_;        // per list position
  std::vector<RowFifo> fifos_;
  std::vector<std::optional<std::int64_t>> heads_;
  std::vector<std::size_t> taking_;
  bool ended_ = false;
  bool timesFailed_ = false;  // a read of sample times was refused
  bool reported_ = false;     // a run-time error ended the read
  // Computed times: the running time of day and its date.
  std::string date_;
  std::int64_t msOfDay_ = 0;
  std::int64_t sinceStart_ = 0;
  bool computedFailed_ = false;
  TimeTexts computed_;
  const TimeTexts noTexts_;
};

QNMeasData DllQNFileAccess::QNGetMeasData(std::uint32_t hFile, const std::string& FileName,
                                          const QNMeasRequest& request) {
  return QNMeasData(openMeasReader<QNMeasReader>(context_, functions_, busy_, reported_, "QNGetMeasData()", request,
                                                 QNMeasRequest{}, [&] { return reader(hFile, FileName); }));
}

}  // namespace qm::bindings
