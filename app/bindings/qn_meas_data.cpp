// QNGetMeasData: the samples of the listed channels, each read from its own
// FIFO, with their alarm texts and sample times.
#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "app/bindings/msec_to_time.h"
#include "app/bindings/qn_binding.h"
#include "app/bindings/qn_code_texts.h"
#include "app/bindings/qn_header.h"
#include "app/bindings/qn_time_texts.h"
#include "app/bindings/reentry_guard.h"
#include "app/bindings/text_filters.h"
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
constexpr char kIntervalCharacters[] = "0123456789-+.,";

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
std::size_t readLeadingScans(std::size_t limit, const std::function<bool(std::size_t, std::size_t)>& read) {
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
};

struct ChannelSamples {
  std::vector<double> values;
  std::vector<std::uint16_t> alarmWords;
};

class MeasReader {
 public:
  MeasReader(const QNFunctions& functions, std::uint32_t handle) : f_(functions), handle_(handle) {}

  // Where the channel with this number (record number plus 1) keeps its samples.
  std::optional<FifoPlace> place(double channelNumber) const {
    if (!(channelNumber >= 1 && channelNumber <= std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    std::uint32_t unit = 0, fifo = 0, position = 0, dataCount = 0;
    if (f_.DllQNGetFileChannelInfo(handle_, static_cast<std::int32_t>(channelNumber) - 1, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, &unit, &fifo, &position, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr) != QN_STATUS_OK ||
        f_.DllQNGetFileFifoHeader(handle_, static_cast<std::int32_t>(unit), static_cast<std::int32_t>(fifo), nullptr,
                                  nullptr, nullptr, nullptr, &dataCount, nullptr, nullptr, nullptr, nullptr,
                                  nullptr) != QN_STATUS_OK) {
      return std::nullopt;
    }
    return FifoPlace{static_cast<std::int32_t>(unit), static_cast<std::int32_t>(fifo),
                     static_cast<std::int32_t>(position), dataCount};
  }

  // The raw values and alarm words of up to `limit` scans.
  ChannelSamples samples(const FifoPlace& at, ValueKind kind, std::size_t limit) const {
    ChannelSamples out;
    std::vector<std::int32_t> raw;
    std::vector<std::int16_t> shortValues;
    readLeadingScans(std::min(limit, at.dataCount), [&](std::size_t start, std::size_t count) {
      raw.resize(start + count);
      out.alarmWords.resize(start + count);
      const auto n = static_cast<std::int32_t>(count);
      const auto from = static_cast<std::int32_t>(start);
      std::uint16_t* alarms = out.alarmWords.data() + start;
      std::int32_t status = QN_STATUS_OK;
      if (kind == ValueKind::Short) {
        shortValues.assign(count, 0);
        status = f_.DllQNGetFileFifoShortData(handle_, at.unit, at.fifo, at.position, n, from, nullptr, nullptr,
                                              nullptr, alarms, shortValues.data());
        std::copy(shortValues.begin(), shortValues.end(), raw.begin() + static_cast<std::ptrdiff_t>(start));
      } else if (kind == ValueKind::Long) {
        status = f_.DllQNGetFileFifoLongData(handle_, at.unit, at.fifo, at.position, n, from, nullptr, nullptr,
                                             nullptr, alarms, raw.data() + start);
      } else {
        status = f_.DllQNGetFileFifoFloatData(handle_, at.unit, at.fifo, at.position, n, from, nullptr, nullptr,
                                              nullptr, alarms, raw.data() + start);
      }
      if (status == QN_STATUS_OK) return true;
      raw.resize(start);
      out.alarmWords.resize(start);
      return false;
    });
    out.values.reserve(raw.size());
    for (const std::int32_t value : raw) {
      out.values.push_back(kind == ValueKind::Float ? widened(std::bit_cast<float>(value)) : value);
    }
    return out;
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

void putTimes(QNMeasTables& tables, std::size_t k, const TimeTexts& texts) {
  tables.DateTexts[k] = texts.dateText;
  tables.ClockTexts[k] = texts.clockMsText;
  tables.ClockTextsNoMs[k] = texts.clockText;
  tables.MsTexts[k] = texts.msText;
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
    std::vector<ChannelSamples> samples(positions);
    std::vector<std::optional<FifoPlace>> places(positions);
    std::size_t rows = 0;
    for (std::size_t p = 0; p < positions; ++p) {
      places[p] = meas.place(numbers[p]);
      const ValueKind kind = valueKind(p < request.Kinds.size() ? request.Kinds[p] : 0);
      if (!places[p] || kind == ValueKind::None) continue;
      samples[p] = meas.samples(*places[p], kind, limit);
      const std::int32_t decimals = p < request.Decimals.size() ? request.Decimals[p] : 0;
      // Integers carry their decimals; floats are already the value.
      if (kind != ValueKind::Float && decimals > 0) {
        const double divisor = std::pow(10.0, decimals);
        for (double& value : samples[p].values) value /= divisor;
      }
      rows = std::max(rows, samples[p].values.size());
    }

    trap.step(30);
    const bool computedTimes = request.recordertype.find(kComputedTimesRecorder) != std::string::npos;
    std::vector<std::int32_t> seconds, milliseconds;
    if (!computedTimes && positions > 0 && places[0]) {
      rows = std::max(rows, meas.times(*places[0], limit, seconds, milliseconds));
    }

    trap.step(40);
    tables.DateTexts.resize(rows);
    tables.ClockTexts.resize(rows);
    tables.ClockTextsNoMs.resize(rows);
    tables.MsTexts.resize(rows);
    for (std::size_t p = 0; p < positions; ++p) {
      tables.Values[p].resize(rows + 1);
      tables.AlarmTexts[p].resize(rows + 1);
      const ChannelSamples& s = samples[p];
      for (std::size_t k = 0; k < s.values.size(); ++k) {
        tables.Values[p][k + 1] = s.values[k];
        if (withAlarms) tables.AlarmTexts[p][k + 1] = qnAlarmTypeShort(s.alarmWords[k]);
      }
    }

    trap.step(50);
    if (computedTimes) {
      const std::string firstInterval = request.samplerate.substr(0, request.samplerate.find(';'));
      const auto interval = static_cast<std::int64_t>(
          leadingNumber(fkt_StrFilter(context_, firstInterval, kIntervalCharacters, true, kTextCompare)));
      std::int64_t msOfDay = request.startMsOfDay;
      std::string date = request.startdate;
      for (std::size_t k = 0; k < rows; ++k) {
        if (k > 0) msOfDay += interval;
        TimeTexts texts;
        if (!fkt_MsecToTime(context_, msOfDay, date, texts)) break;
        putTimes(tables, k, texts);
      }
    } else {
      const RecorderTimeFormat format(context_.regionalSettings);
      for (std::size_t k = 0; k < seconds.size(); ++k) {
        putTimes(tables, k, QNTimeText(functions_, format, seconds[k], milliseconds[k]));
      }
    }
  } catch (...) {
    trap.report();
  }
}

}  // namespace qm::bindings
