// QNGetMeasData: the samples of the listed channels, each read from its own
// FIFO, with their alarm texts and sample times.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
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

    trap.step(30);
    const bool computedTimes = request.recordertype.find(kComputedTimesRecorder) != std::string::npos;
    std::vector<std::int32_t> seconds, milliseconds;
    std::size_t rows = 0;
    if (!computedTimes && positions > 0 && places[0]) rows = meas.times(*places[0], limit, seconds, milliseconds);

    trap.step(40);
    ScanBlock block;
    for (std::size_t p = 0; p < positions; ++p) {
      const ValueKind kind = valueKind(p < request.Kinds.size() ? request.Kinds[p] : 0);
      if (!places[p] || kind == ValueKind::None) continue;
      const std::int32_t decimals = p < request.Decimals.size() ? request.Decimals[p] : 0;
      // Integers carry their decimals; floats are already the value.
      const double divisor = kind != ValueKind::Float && decimals > 0 ? std::pow(10.0, decimals) : 1;
      // Channels mostly share their FIFO: room for as many samples as the
      // times and channels before delivered, which the file really holds
      // whatever a damaged count claims.
      tables.Values[p].reserve(1 + rows);
      if (withAlarms) tables.AlarmTexts[p].reserve(1 + rows);
      rows = std::max(rows, meas.samples(*places[p], kind, limit, block,
                                         {tables.Values[p], withAlarms ? &tables.AlarmTexts[p] : nullptr, divisor}));
    }
    for (std::size_t p = 0; p < positions; ++p) {
      tables.Values[p].resize(rows + 1);
      tables.AlarmTexts[p].resize(rows + 1);
    }

    trap.step(50);
    for (auto* texts : timeTables(tables)) texts->reserve(rows);
    const RecorderTimeFormat format(context_.regionalSettings);
    if (computedTimes) {
      const std::string firstInterval = request.samplerate.substr(0, request.samplerate.find(';'));
      const auto interval = static_cast<std::int64_t>(
          leadingNumber(fkt_StrFilter(context_, firstInterval, kIntervalCharacters, true, kTextCompare)));
      std::int64_t msOfDay = request.startMsOfDay;
      std::string date = request.startdate;
      TimeTexts texts;
      for (std::size_t k = 0; k < rows; ++k) {
        if (k > 0) msOfDay += interval;
        if (!fkt_MsecToTime(context_, format, msOfDay, date, texts)) break;
        appendTimes(tables, texts);
      }
    } else {
      QNScanTimeTexts texts(functions_, format);
      for (std::size_t k = 0; k < seconds.size(); ++k) appendTimes(tables, texts.texts(seconds[k], milliseconds[k]));
    }
    for (auto* texts : timeTables(tables)) texts->resize(rows);
  } catch (...) {
    trap.report();
  }
}

}  // namespace qm::bindings
