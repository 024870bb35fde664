// TealGetMeasData: the values of every channel and the times of every
// record, read from the library a block of records at a time.
#include <algorithm>
#include <cstring>
#include <optional>

#include "app/bindings/core/meas_stream_open.h"
#include "app/bindings/core/record_block_reader.h"
#include "app/bindings/core/scaled_values.h"
#include "app/bindings/teal/teal_binding.h"
#include "app/bindings/teal/teal_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

constexpr char kProcedure[] = "TealGetMeasData()";
// What the library writes where no joined recording covers a position.
constexpr std::int16_t kNarrowPlaceholder = static_cast<std::int16_t>(0x8005);
constexpr std::int32_t kWidePlaceholder = static_cast<std::int32_t>(0x80058005u);

// The library's functions and, for the time texts, the Sorrel split.
struct TealMeasLibrary {
  const TealFunctions& functions;
  const SorrelToDateTime& toDateTime;
};

class TealMeasReader final : public RecordBlockReader<TealMeasBlock> {
 public:
  TealMeasReader(services::ProgramContext& context, const TealMeasLibrary& library, bool& busy,
                 const TealMeasRequest& request)
      : RecordBlockReader(context, busy, kProcedure, kTealMeasBlockRows, request.Count),
        functions_(library.functions),
        request_(request),
        format_(context.regionalSettings),
        timeTexts_(library.toDateTime, format_),
        divisors_(decimalDivisors(request_.Decimals)) {}

 private:
  std::size_t positions() const override { return divisors_.size(); }

  // Every cell a read delivers is written, placeholders included.
  void size(TealMeasBlock& block, std::size_t count) override {
    const std::size_t cells = count * block.positions;
    block.Values.resize(cells);
    block.SecondValues.resize(request_.SingleValue ? 0 : cells);
    for (auto* texts : {&block.DateTexts, &block.ClockTexts, &block.ClockTextsNoMs}) texts->resize(count);
  }

  bool fillBlock(TealMeasBlock& block, std::size_t count, services::Trap& trap) override {
    if (wide_.empty() && !probeWidths()) return false;
    trap.step(20);
    const std::size_t done = readRecords(block, count);
    trap.step(30);
    setTimeTexts(block, done, timeTexts_, seconds_, eighths_);
    block.rows = done;
    return done == count;
  }

  std::int32_t column(std::size_t p, bool second) const {
    return static_cast<std::int32_t>(request_.SingleValue ? p : 2 * p + (second ? 1 : 0));
  }

  // The width of every column (a measured channel can hold 32-bit values too).
  bool probeWidths() {
    return probeWideColumns(
        divisors_.size() * (request_.SingleValue ? 1 : 2),
        [&](std::int32_t c, unsigned char* probe) {
          std::uint32_t time = 0;
          std::int32_t eighths = 0, written = 0;
          return functions_.DllTealgetMeasData(file_->handle(), c, 0, 1, &time, &eighths, probe, &written) ==
                 TEAL_STATUS_OK;
        },
        wide_);
  }

  // Records [start_, start_ + count) into the block; the number of records
  // that every call delivered.
  std::size_t readRecords(TealMeasBlock& block, std::size_t count) {
    const auto first = static_cast<std::int32_t>(start_);
    const auto records = static_cast<std::int32_t>(count);
    std::int32_t written = 0;
    if (functions_.DllTealgetTimes(file_->handle(), first, records, seconds_.data(), eighths_.data(), &written) !=
        TEAL_STATUS_OK) {
      return 0;
    }
    std::size_t done = std::min(static_cast<std::size_t>(std::max(written, 0)), count);
    const std::size_t positions = block.positions;
    for (std::size_t p = 0; p < positions && done > 0; ++p) {
      done = std::min(done, readColumn(p, column(p, false), first, records, block.Values.data() + p, positions));
      if (!request_.SingleValue) {
        done = std::min(done,
                        readColumn(p, column(p, true), first, records, block.SecondValues.data() + p, positions));
      }
    }
    return done;
  }

  // One data column into every `stride`-th cell from `out`, scaled; the
  // number of values the library delivered. Placeholders stay empty.
  std::size_t readColumn(std::size_t p, std::int32_t c, std::int32_t first, std::int32_t records,
                         std::optional<double>* out, std::size_t stride) {
    const bool wide = wide_[static_cast<std::size_t>(c)];
    // Sample buffers hold 4 bytes per entry, whatever the column's width.
    std::uint32_t time = 0;
    std::int32_t eighths = 0, written = 0;
    if (functions_.DllTealgetMeasData(file_->handle(), c, first, records, &time, &eighths, raw_.data(), &written) !=
        TEAL_STATUS_OK) {
      return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(written, 0)), static_cast<std::size_t>(records));
    const double divisor = divisors_[p];
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw_.data());
    for (std::size_t k = 0; k < n; ++k) {
      std::optional<double>& cell = out[k * stride];
      if (wide) {
        cell = raw_[k] == kWidePlaceholder ? std::nullopt : std::optional<double>(raw_[k] / divisor);
        continue;
      }
      std::int16_t value = 0;
      std::memcpy(&value, bytes + k * sizeof value, sizeof value);
      cell = value == kNarrowPlaceholder ? std::nullopt : std::optional<double>(value / divisor);
    }
    return n;
  }

  const TealFunctions& functions_;
  TealMeasRequest request_;
  RecorderTimeFormat format_;
  TealScanTimeTexts timeTexts_;
  std::vector<double> divisors_;  // per position: 10 to the decimals
  std::vector<bool> wide_;        // per column: 32-bit entries; empty until asked
  std::vector<std::int32_t> raw_ = std::vector<std::int32_t>(kTealMeasBlockRows);
  std::vector<std::uint32_t> seconds_ = std::vector<std::uint32_t>(kTealMeasBlockRows);
  std::vector<std::int32_t> eighths_ = std::vector<std::int32_t>(kTealMeasBlockRows);
};

}  // namespace

TealMeasData DllTealFileAccess::TealGetMeasData(std::uint32_t hFile, const std::string& FileName,
                                                const TealMeasRequest& request) {
  TealMeasRequest none;
  none.Count = 0;
  return TealMeasData(openMeasReader<TealMeasReader>(context_, TealMeasLibrary{functions_, toDateTime_}, busy_,
                                                     reported_, kProcedure, request, none,
                                                     [&] { return reader(hFile, FileName); }));
}

}  // namespace qm::bindings
