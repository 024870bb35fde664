// QNGetMeasData: the samples of the listed channels, each read from its own
// FIFO, with their alarm texts, in rows at the merged sample times of the
// shown channels' FIFOs.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "app/bindings/fifo_time_merge.h"
#include "app/bindings/msec_to_time.h"
#include "app/bindings/qn_binding.h"
#include "app/bindings/qn_code_texts.h"
#include "app/bindings/qn_header.h"
#include "app/bindings/qn_time_texts.h"
#include "app/bindings/reentry_guard.h"
#include "app/services/error_report.h"
#include "app/services/program_context.h"

namespace qm::bindings {
namespace {

// Scans asked of the library in one call.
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

// Reads scans 0 to limit - 1 through `read(start, count)`, which answers
// whether the library delivered them. A block the library refuses is read
// again scan by scan, so the scans before a damaged one are kept. Returns
// the number of scans read.
template <typename Read>
std::size_t readLeadingScans(std::size_t limit, Read read) {
  std::size_t done = 0;
  while (done < limit) {
    const std::size_t count = std::min(kReadBlock, limit - done);
    if (read(done, count)) {
      done += count;
      continue;
    }
    for (std::size_t i = 0; i < count && read(done, 1); ++i) ++done;
    break;
  }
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

// What one library call delivers, kept for the next block and channel.
struct ScanBlock {
  std::vector<std::int16_t> shortValues = std::vector<std::int16_t>(kReadBlock);
  std::vector<std::int32_t> values = std::vector<std::int32_t>(kReadBlock);
  std::vector<std::uint16_t> alarmWords = std::vector<std::uint16_t>(kReadBlock);

  // The short text of an alarm word; neighbouring samples mostly share theirs.
  const std::string& alarmText(std::uint16_t word) {
    if (word != lastAlarmWord) {
      lastAlarmText = qnAlarmTypeShort(word);
      lastAlarmWord = word;
    }
    return lastAlarmText;
  }
  std::optional<std::uint16_t> lastAlarmWord;
  std::string lastAlarmText;
};

// Where the samples of one channel go: the values (scaled by `divisor`
// unless it is 1) and, with alarm data, the short alarm texts, each after
// what the column already holds.
struct SampleColumns {
  std::vector<std::optional<double>>& values;
  std::vector<std::string>* alarmTexts;  // null: the file keeps no alarm data
  double divisor = 1;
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

  // Appends the samples of up to `limit` scans to `out`; returns their number.
  std::size_t samples(const FifoPlace& at, ValueKind kind, std::size_t limit, ScanBlock& block,
                      const SampleColumns& out) const {
    return readLeadingScans(std::min(limit, at.dataCount), [&](std::size_t start, std::size_t count) {
      const auto n = static_cast<std::int32_t>(count);
      const auto from = static_cast<std::int32_t>(start);
      std::uint16_t* alarms = block.alarmWords.data();
      std::int32_t status = QN_STATUS_OK;
      if (kind == ValueKind::Short) {
        status = f_.DllQNGetFileFifoShortData(handle_, at.unit, at.fifo, at.position, n, from, nullptr, nullptr,
                                              nullptr, alarms, block.shortValues.data());
      } else if (kind == ValueKind::Long) {
        status = f_.DllQNGetFileFifoLongData(handle_, at.unit, at.fifo, at.position, n, from, nullptr, nullptr,
                                             nullptr, alarms, block.values.data());
      } else {
        status = f_.DllQNGetFileFifoFloatData(handle_, at.unit, at.fifo, at.position, n, from, nullptr, nullptr,
                                              nullptr, alarms, block.values.data());
      }
      if (status != QN_STATUS_OK) return false;
      for (std::size_t k = 0; k < count; ++k) {
        double value = kind == ValueKind::Short   ? block.shortValues[k]
                       : kind == ValueKind::Float ? widened(std::bit_cast<float>(block.values[k]))
                                                  : block.values[k];
        if (out.divisor != 1) value /= out.divisor;
        out.values.emplace_back(value);
      }
      if (out.alarmTexts != nullptr) {
        for (std::size_t k = 0; k < count; ++k) out.alarmTexts->push_back(block.alarmText(block.alarmWords[k]));
      }
      return true;
    });
  }

  // The stored times of up to `limit` scans.
  std::size_t times(const FifoPlace& at, std::size_t limit, std::vector<std::int32_t>& seconds,
                    std::vector<std::int32_t>& milliseconds) const {
    return readLeadingScans(std::min(limit, at.dataCount), [&](std::size_t start, std::size_t count) {
      seconds.resize(start + count);
      milliseconds.resize(start + count);
      const std::int32_t status = f_.DllQNGetFileFifoShortData(
          handle_, at.unit, at.fifo, at.position, static_cast<std::int32_t>(count), static_cast<std::int32_t>(start),
          nullptr, seconds.data() + start, milliseconds.data() + start, nullptr, nullptr);
      if (status == QN_STATUS_OK) return true;
      seconds.resize(start);
      milliseconds.resize(start);
      return false;
    });
  }

 private:
  const QNFunctions& f_;
  std::uint32_t handle_;
};

// A FIFO whose samples give rows.
struct RowFifo {
  explicit RowFifo(const FifoPlace& at) : place(at) {}

  FifoPlace place;  // its position: that of a listed channel of the FIFO
  std::vector<std::int32_t> seconds, milliseconds;  // stored times
  // The times rows are merged by, in ms: the stored ones, or counted from
  // the start where they are computed.
  std::vector<std::int64_t> times;
  std::optional<std::size_t> valuesRead;  // the most samples read of one of its channels
  std::vector<std::size_t> rowOf;         // per sample: its row
};

// The FIFOs that give rows, and per list position the one of its channel:
// none for a channel that is hidden or cannot be found, which reads nothing.
struct RowPlan {
  std::vector<RowFifo> fifos;
  std::vector<std::optional<std::size_t>> fifoOf;
};

RowPlan planRows(const MeasReader& meas, const std::vector<std::optional<FifoPlace>>& places,
                 const std::vector<bool>& shown) {
  RowPlan plan;
  plan.fifoOf.resize(places.size());
  for (std::size_t p = 0; p < places.size(); ++p) {
    if (!places[p] || (p < shown.size() && !shown[p])) continue;
    const auto known = std::find_if(plan.fifos.begin(), plan.fifos.end(),
                                    [&](const RowFifo& fifo) { return fifo.place.sameFifo(*places[p]); });
    plan.fifoOf[p] = static_cast<std::size_t>(known - plan.fifos.begin());
    if (known == plan.fifos.end()) plan.fifos.emplace_back(*places[p]);
  }
  if (plan.fifos.empty()) {
    // With no channel shown the rows still stand at the times of the first
    // channel's FIFO; a file without channels has its scans in unit 0, FIFO 0.
    const std::optional<FifoPlace> only = !places.empty() ? places[0] : meas.fifoPlace(0, 0, 0);
    if (only) plan.fifos.emplace_back(*only);
  }
  return plan;
}

// The FIFO's times of up to `limit` scans: read, or counted from the start
// by its interval.
void readTimes(const MeasReader& meas, std::size_t limit, bool computedTimes, RowFifo& fifo) {
  if (computedTimes) {
    fifo.times.resize(std::min(limit, fifo.place.dataCount));
    for (std::size_t k = 0; k < fifo.times.size(); ++k) {
      fifo.times[k] = static_cast<std::int64_t>(k) * fifo.place.interval;
    }
    return;
  }
  meas.times(fifo.place, limit, fifo.seconds, fifo.milliseconds);
  fifo.times.resize(fifo.seconds.size());
  for (std::size_t k = 0; k < fifo.times.size(); ++k) {
    fifo.times[k] = std::int64_t{fifo.seconds[k]} * 1000 + fifo.milliseconds[k];
  }
}

// Merges the FIFOs' times into rows and tells each sample its row.
MergedRows mergeRows(std::vector<RowFifo>& fifos) {
  std::vector<FifoTimes> times;
  for (const RowFifo& fifo : fifos) times.emplace_back(fifo.times);
  MergedRows merged = mergeFifoTimes(times);
  for (RowFifo& fifo : fifos) fifo.rowOf.resize(fifo.times.size());
  for (std::size_t r = 0; r < merged.rows(); ++r) {
    for (std::size_t f = 0; f < fifos.size(); ++f) {
      if (const auto k = merged.sample(r, f)) fifos[f].rowOf[*k] = r;
    }
  }
  return merged;
}

// Moves a column of a FIFO's samples (element k + 1: sample k) to their rows
// (element rowOf[k] + 1); the rows between are left empty.
template <typename Cell>
void spreadToRows(std::vector<Cell>& column, const std::vector<std::size_t>& rowOf, std::size_t rows) {
  const std::size_t samples = column.size() - 1;
  column.resize(rows + 1);
  // The rows keep a FIFO's order, so a sample only moves on, never back:
  // moving the last one first overwrites nothing still to be moved. Once a
  // sample stays where it is, so do all before it (always, with one FIFO).
  for (std::size_t k = samples; k-- > 0 && rowOf[k] != k;) {
    column[rowOf[k] + 1] = std::move(column[k + 1]);
    column[k + 1] = Cell();
  }
}

void appendTimes(QNMeasTables& tables, const TimeTexts& texts) {
  tables.DateTexts.push_back(texts.dateText);
  tables.ClockTexts.push_back(texts.clockMsText);
  tables.ClockTextsNoMs.push_back(texts.clockText);
  tables.MsTexts.push_back(texts.msText);
}

std::array<std::vector<std::string>*, 4> timeTables(QNMeasTables& tables) {
  return {&tables.DateTexts, &tables.ClockTexts, &tables.ClockTextsNoMs, &tables.MsTexts};
}

}  // namespace

void DllQNFileAccess::QNGetMeasData(std::uint32_t hFile, const std::string& FileName, const QNMeasRequest& request,
                                    QNMeasTables& tables) {
  tables = {};
  services::Trap trap(context_, "QNGetMeasData()");
  try {
    ReentryGuard guard(busy_);
    trap.step(10);
    const std::size_t positions = request.ChannelNumbers.size();
    tables.Values.assign(positions, {std::nullopt});
    tables.AlarmTexts.assign(positions, {std::string()});
    std::vector<double> numbers(positions);
    for (std::size_t p = 0; p < positions; ++p) {
      numbers[p] = leadingNumber(request.ChannelNumbers[p]);
      tables.Values[p][0] = numbers[p];
    }
    const ScopedReader file = reader(hFile, FileName);
    if (!file.isOpen()) return;
    const std::optional<QNHeaderValues> header = readQNHeader(functions_, file.handle());
    const bool withAlarms = header && header->alarmDataFlag > 0;
    const MeasReader meas(functions_, file.handle());
    const std::size_t limit = static_cast<std::size_t>(std::max(request.Count, 0));

    trap.step(20);
    std::vector<std::optional<FifoPlace>> places(positions);
    for (std::size_t p = 0; p < positions; ++p) places[p] = meas.place(numbers[p]);
    RowPlan plan = planRows(meas, places, request.Shown);

    trap.step(30);
    const bool computedTimes = request.recordertype.find(kComputedTimesRecorder) != std::string::npos;
    for (RowFifo& fifo : plan.fifos) readTimes(meas, limit, computedTimes, fifo);

    trap.step(40);
    ScanBlock block;
    for (std::size_t p = 0; p < positions; ++p) {
      const ValueKind kind = valueKind(p < request.Kinds.size() ? request.Kinds[p] : 0);
      if (!plan.fifoOf[p] || kind == ValueKind::None) continue;
      RowFifo& fifo = plan.fifos[*plan.fifoOf[p]];
      const std::int32_t decimals = p < request.Decimals.size() ? request.Decimals[p] : 0;
      // Integers carry their decimals; floats are already the value.
      const double divisor = kind != ValueKind::Float && decimals > 0 ? std::pow(10.0, decimals) : 1;
      tables.Values[p].reserve(1 + fifo.times.size());
      if (withAlarms) tables.AlarmTexts[p].reserve(1 + fifo.times.size());
      // Values lie behind their times in the file: none is read without one.
      const std::size_t read = meas.samples(*places[p], kind, fifo.times.size(), block,
                                            {tables.Values[p], withAlarms ? &tables.AlarmTexts[p] : nullptr, divisor});
      fifo.valuesRead = std::max(fifo.valuesRead.value_or(0), read);
    }
    // Computed times go only as far as the FIFO's values could be read.
    for (RowFifo& fifo : plan.fifos) {
      if (computedTimes && fifo.valuesRead) fifo.times.resize(*fifo.valuesRead);
    }

    trap.step(50);
    const MergedRows merged = mergeRows(plan.fifos);
    const std::size_t rows = merged.rows();
    static const std::vector<std::size_t> noSamples;
    for (std::size_t p = 0; p < positions; ++p) {
      const std::vector<std::size_t>& rowOf = plan.fifoOf[p] ? plan.fifos[*plan.fifoOf[p]].rowOf : noSamples;
      spreadToRows(tables.Values[p], rowOf, rows);
      spreadToRows(tables.AlarmTexts[p], rowOf, rows);
    }

    trap.step(60);
    for (auto* texts : timeTables(tables)) texts->reserve(rows);
    const RecorderTimeFormat format(context_.regionalSettings);
    QNScanTimeTexts scanTexts(functions_, format);
    std::int64_t msOfDay = request.startMsOfDay;
    std::int64_t sinceStart = 0;
    std::string date = request.startdate;
    TimeTexts computed;
    for (std::size_t r = 0; r < rows; ++r) {
      // Every row holds a sample of some FIFO; its time is the row's.
      std::size_t f = 0;
      while (!merged.sample(r, f)) ++f;
      const RowFifo& fifo = plan.fifos[f];
      const std::size_t k = *merged.sample(r, f);
      if (!computedTimes) {
        appendTimes(tables, scanTexts.texts(fifo.seconds[k], fifo.milliseconds[k]));
        continue;
      }
      // Computed rows run forward: the running time of day moves on by the step.
      msOfDay += fifo.times[k] - sinceStart;
      sinceStart = fifo.times[k];
      if (!fkt_MsecToTime(context_, format, msOfDay, date, computed)) break;
      appendTimes(tables, computed);
    }
    for (auto* texts : timeTables(tables)) texts->resize(rows);
  } catch (...) {
    trap.report();
  }
}

}  // namespace qm::bindings
