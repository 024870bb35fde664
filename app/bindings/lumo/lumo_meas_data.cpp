// LumoGetMeasData: the values and alarm bits of every channel and the times
// of every record, read from the library a block of records at a time.
#include <algorithm>
#include <optional>

#include "app/bindings/lumo/lumo_binding.h"
#include "app/bindings/lumo/lumo_time_texts.h"
#include "app/bindings/core/meas_stream_open.h"
#include "app/bindings/core/record_block_reader.h"
#include "app/bindings/core/scaled_values.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {

// Supplies the Lumo parts of a block read to RecordBlockReader: the shape of a block, the reading
// of its records and their time texts. The base is given kLumoMeasBlockRows as the block size and
// request.Count as the record total.
class LumoMeasReader final : public RecordBlockReader<LumoMeasBlock> {
 public:
  // divisors_ holds one entry per entry of request.Decimals, so the number of positions equals the
  // number of channels asked for.
  LumoMeasReader(services::ProgramContext& context, const LumoFunctions& functions, bool& busy,
                 const LumoMeasRequest& request)
      : RecordBlockReader(context, busy, "LumoGetMeasData of Modul DllLumoFileAccess", kLumoMeasBlockRows,
                          request.Count),
        functions_(functions),
        request_(request),
        format_(context.regionalSettings),
        timeTexts_(functions, format_),
        divisors_(decimalDivisors(request_.Decimals)) {}

 private:
  std::size_t positions() const override { return divisors_.size(); }

  // With 100 records and 3 positions, Values takes 300 cells; SecondValues is sized the same only
  // for display files, AlarmBits only when alarm states were asked for, and each time-text vector
  // gets one entry per record.
  void size(LumoMeasBlock& block, std::size_t count) override {
    const std::size_t cells = count * block.positions;
    block.Values.resize(cells);
    block.SecondValues.resize(request_.EventFile ? 0 : cells);
    block.AlarmBits.resize(request_.AlarmStates ? cells : 0);
    for (auto* texts : {&block.DateTexts, &block.ClockTexts, &block.ClockTextsNoMs}) texts->resize(count);
  }

  // Column widths are probed once, before the first block is read. rows records how many records
  // arrived, and the block counts as complete only if all count records did.
  bool fillBlock(LumoMeasBlock& block, std::size_t count, services::Trap& trap) override {
    if (wide_.empty() && !probeWidths()) return false;
    trap.step(20);
    const std::size_t done = readRecords(block, count);
    setTimeTexts(block, done, timeTexts_, seconds_, eighths_);
    block.rows = done;
    return done == count;
  }

  // An event file has one column per position; a display file has two, so position 2 maps to
  // columns 4 (first value) and 5 (second value).
  std::int32_t column(std::size_t p, bool second) const {
    return static_cast<std::int32_t>(request_.EventFile ? p : 2 * p + (second ? 1 : 0));
  }

  // Asks each column for one record at record 0 to learn which columns hold 32-bit entries,
  // filling wide_; a failing probe fails the block.
  bool probeWidths() {
    return probeWideColumns(
        divisors_.size() * (request_.EventFile ? 1 : 2),
        [&](std::int32_t c, unsigned char* probe) {
          std::int32_t written = 0;
          return functions_.DllLumogetMeasData(file_->handle(), c, 0, 1, nullptr, nullptr, probe, &written) ==
                 LUMO_STATUS_OK;
        },
        wide_);
  }

  // Records [start_, start_ + count) into the block; the number of records
  // that every call delivered.
  std::size_t readRecords(LumoMeasBlock& block, std::size_t count) {
    // start_ is the first record of the block and comes from the base reader.
    const auto first = static_cast<std::int32_t>(start_);
    const auto records = static_cast<std::int32_t>(count);
    std::int32_t written = 0;
    if (functions_.DllLumogetTimes(file_->handle(), first, records, seconds_.data(), eighths_.data(), &written) !=
        LUMO_STATUS_OK) {
      return 0;
    }
    // The time count sets the upper bound: a negative written counts as 0, and anything above
    // count is cut to count.
    std::size_t done = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(written, 0)), 0, count);
    const std::size_t positions = block.positions;
    // done only shrinks, to the fewest records any value, second-value or alarm call delivered,
    // and the loop ends once it reaches 0.
    for (std::size_t p = 0; p < positions && done > 0; ++p) {
      done = std::min(done, readColumn(p, column(p, false), first, records, block.Values.data() + p, positions));
      if (!request_.EventFile) {
        done = std::min(done,
                        readColumn(p, column(p, true), first, records, block.SecondValues.data() + p, positions));
      }
      if (!request_.AlarmStates) continue;
      if (functions_.DllLumogetAlarm(file_->handle(), static_cast<std::int32_t>(p), first, records, alarms_.data(),
                                     &written) != LUMO_STATUS_OK) {
        // A failing alarm call makes the whole block count as empty.
        return 0;
      }
      done = std::min(done, static_cast<std::size_t>(std::max(written, 0)));
      // Alarm bits go into the cell for row k and position p, matching the row-major layout of
      // Values.
      for (std::size_t k = 0; k < done; ++k) block.AlarmBits[k * positions + p] = alarms_[k];
    }
    return done;
  }

  // One data column into every `stride`-th cell from `out`, scaled; the
  // number of values the library delivered.
  std::size_t readColumn(std::size_t p, std::int32_t c, std::int32_t first, std::int32_t records, double* out,
                         std::size_t stride) {
    // Wide columns are read with DllLumogetMathData and the others with DllLumogetMeasData;
    // putScaled is told which width the raw entries have.
    const bool wide = wide_[static_cast<std::size_t>(c)];
    const auto& read = wide ? functions_.DllLumogetMathData : functions_.DllLumogetMeasData;
    std::int32_t written = 0;
    // A failing read counts as 0 values, which then empties the block through the min in
    // readRecords.
    if (read(file_->handle(), c, first, records, nullptr, nullptr, raw_.data(), &written) != LUMO_STATUS_OK) return 0;
    // The count is kept between 0 and the number of records asked for.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(written, 0)), static_cast<std::size_t>(records));
    putScaled(raw_.data(), wide, n, divisors_[p], out, stride);
    return n;
  }

  const LumoFunctions& functions_;
  LumoMeasRequest request_;
  RecorderTimeFormat format_;
  LumoScanTimeTexts timeTexts_;
  std::vector<double> divisors_;  // per position: 10 to the decimals
  std::vector<bool> wide_;        // per column: 32-bit entries; empty until asked
  // What one library call delivers: 4 bytes per value, whatever the column.
  std::vector<std::int32_t> raw_ = std::vector<std::int32_t>(kLumoMeasBlockRows);
  // Like raw_, these buffers are sized for one full block of kLumoMeasBlockRows records, the block
  // size given to the base, and are reused for every block.
  std::vector<std::uint8_t> alarms_ = std::vector<std::uint8_t>(kLumoMeasBlockRows);
  std::vector<std::uint32_t> seconds_ = std::vector<std::uint32_t>(kLumoMeasBlockRows);
  std::vector<std::int32_t> eighths_ = std::vector<std::int32_t>(kLumoMeasBlockRows);
};

// The file is opened through reader(0, FileName) inside the lambda; none, a copy of a default
// request with Count set to 0, is passed together with the real request.
LumoMeasData DllLumoFileAccess::LumoGetMeasData(const std::string& FileName, const LumoMeasRequest& request) {
  LumoMeasRequest none;
  none.Count = 0;
  return LumoMeasData(openMeasReader<LumoMeasReader>(context_, functions_, busy_, reported_,
                                                     "LumoGetMeasData of Modul DllLumoFileAccess", request, none,
                                                     [&] { return reader(0, FileName); }));
}

}  // namespace qm::bindings
