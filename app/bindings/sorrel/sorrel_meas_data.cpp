// SorrelGetMeasData: the samples of every channel and the time of every
// sample, read from the library a block of samples at a time.
#include <optional>

#include "app/bindings/core/meas_stream_open.h"
#include "app/bindings/core/record_block_reader.h"
#include "app/bindings/core/scaled_values.h"
#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/bindings/sorrel/sorrel_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {
namespace {

constexpr char kProcedure[] = "SorrelGetMeasData of Modul DllSorrelFileAccess";
// The sample times are read through the channel of the first entry.
constexpr std::int32_t kTimeChannel = 0;

}  // namespace

class SorrelMeasReader final : public RecordBlockReader<SorrelMeasBlock> {
 public:
  SorrelMeasReader(services::ProgramContext& context, const SorrelFunctions& functions, bool& busy,
                   const SorrelMeasRequest& request)
      : RecordBlockReader(context, busy, kProcedure, kSorrelMeasBlockRows, request.Count),
        functions_(functions),
        request_(request),
        format_(context.regionalSettings),
        timeTexts_(functions.DllSorreltoDateTime, format_),
        divisors_(decimalDivisors(request_.Decimals)),
        valueless_(divisors_.size(), false) {
    for (std::size_t p = 0; p < valueless_.size() && p < request_.ValueTypes.size(); ++p) {
      valueless_[p] = request_.ValueTypes[p] == SORREL_VALUE_TYPE_NONE;
    }
  }

 private:
  void opened() override {
    if (remaining_ == 0) return;
    // Stored times only when they tell the samples apart: a single sample,
    // samples within one second or a refused time read give computed times.
    std::int32_t firstSeconds = 0, firstMs = 0, lastSeconds = 0, lastMs = 0;
    storedTimes_ = readTime(0, firstSeconds, firstMs) &&
                   readTime(static_cast<std::int32_t>(remaining_ - 1), lastSeconds, lastMs) &&
                   firstSeconds != lastSeconds;
  }

  std::size_t positions() const override { return divisors_.size(); }

  void size(SorrelMeasBlock& block, std::size_t count) override {
    const std::size_t cells = count * block.positions;
    block.Values.resize(cells);
    block.SecondValues.resize(request_.SingleValue ? 0 : cells);
    block.Alarms.resize(cells);
    block.Valueless = valueless_;
    for (auto* texts : {&block.DateTexts, &block.ClockTexts, &block.ClockTextsNoMs, &block.MsTexts}) {
      texts->resize(count);
    }
  }

  bool fillBlock(SorrelMeasBlock& block, std::size_t count, services::Trap& trap) override {
    if (!readBlock(block, count)) return false;
    trap.step(20);
    block.rows = count;
    return true;
  }

  bool readTime(std::int32_t position, std::int32_t& seconds, std::int32_t& ms) {
    std::int32_t value = 0;  // 4 bytes, whatever the channel's width
    return functions_.DllSorrelGetShortData(file_->handle(), kTimeChannel, position, 0, 1, &value, &seconds, &ms) ==
           SORREL_STATUS_OK;
  }

  bool readBlock(SorrelMeasBlock& block, std::size_t count) {
    const auto first = static_cast<std::int32_t>(start_);
    const auto n = static_cast<std::int32_t>(count);
    const std::size_t positions = block.positions;
    for (std::size_t p = 0; p < positions; ++p) {
      const auto channel = static_cast<std::int32_t>(p);
      if (!readValues(p, 0, first, n, block.Values.data() + p, positions)) return false;
      if (!request_.SingleValue && !readValues(p, 1, first, n, block.SecondValues.data() + p, positions)) {
        return false;
      }
      if (functions_.DllSorrelGetAlarmData(file_->handle(), channel, first, n, alarmBytes_.data()) !=
          SORREL_STATUS_OK) {
        return false;
      }
      for (std::size_t k = 0; k < count; ++k) block.Alarms[k * positions + p] = alarmBytes_[k];
    }
    for (std::size_t k = 0; k < count; ++k) {
      std::int32_t seconds = 0, ms = 0;
      if (!storedTimes_ || !readTime(first + static_cast<std::int32_t>(k), seconds, ms)) {
        computedTime(start_ + k, seconds, ms);
      }
      const TimeTexts& texts = timeTexts_.texts(seconds, ms);
      block.DateTexts[k] = texts.dateText;
      block.ClockTexts[k] = texts.clockMsText;
      block.ClockTextsNoMs[k] = texts.clockText;
      block.MsTexts[k] = texts.msText;
    }
    return true;
  }

  // Value index `valueIndex` of channel p into every `stride`-th cell from
  // `out`, scaled; nothing for a channel without values.
  bool readValues(std::size_t p, std::int32_t valueIndex, std::int32_t first, std::int32_t n, double* out,
                  std::size_t stride) {
    if (valueless_[p]) return true;
    const bool wide = p < request_.ValueTypes.size() && request_.ValueTypes[p] != 0;
    const auto& read = wide ? functions_.DllSorrelGetLongData : functions_.DllSorrelGetShortData;
    std::int32_t seconds = 0, ms = 0;
    if (read(file_->handle(), static_cast<std::int32_t>(p), first, valueIndex, n, raw_.data(), &seconds, &ms) !=
        SORREL_STATUS_OK) {
      return false;
    }
    putScaled(raw_.data(), wide, static_cast<std::size_t>(n), divisors_[p], out, stride);
    return true;
  }

  // Sample k at the header's start plus k intervals, exact to the millisecond.
  void computedTime(std::size_t k, std::int32_t& seconds, std::int32_t& ms) const {
    const std::int64_t total =
        request_.Header.startMs + static_cast<std::int64_t>(k) * request_.Header.intervalMs;
    seconds = static_cast<std::int32_t>(request_.Header.startSeconds + total / 1000);
    ms = static_cast<std::int32_t>(total % 1000);
  }

  const SorrelFunctions& functions_;
  SorrelMeasRequest request_;
  RecorderTimeFormat format_;
  CalendarScanTimeTexts timeTexts_;
  std::vector<double> divisors_;  // per position: 10 to the decimals, 1 for none
  std::vector<bool> valueless_;   // per position: the library hands out no values
  bool storedTimes_ = false;
  // What one library call delivers: 4 bytes per value, whatever the channel.
  std::vector<std::int32_t> raw_ = std::vector<std::int32_t>(kSorrelMeasBlockRows);
  std::vector<std::uint8_t> alarmBytes_ = std::vector<std::uint8_t>(kSorrelMeasBlockRows);
};

SorrelMeasData DllSorrelFileAccess::SorrelGetMeasData(std::uint32_t hFile, const std::string& FileName,
                                                      const SorrelMeasRequest& request) {
  return SorrelMeasData(openMeasReader<SorrelMeasReader>(context_, functions_, busy_, reported_, kProcedure, request,
                                                         SorrelMeasRequest{}, [&] { return reader(hFile, FileName); }));
}

}  // namespace qm::bindings
