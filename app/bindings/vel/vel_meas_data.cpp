// VelGetMeasData: the values of every channel and the times of every record,
// read from the library a block of records at a time.
#include <optional>

#include "app/bindings/core/meas_stream_open.h"
#include "app/bindings/core/record_block_reader.h"
#include "app/bindings/core/scaled_values.h"
#include "app/bindings/vel/vel_binding.h"
#include "app/bindings/vel/vel_time_texts.h"
#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::bindings {

class VelMeasReader final : public RecordBlockReader<VelMeasBlock> {
 public:
  VelMeasReader(services::ProgramContext& context, const VelFunctions& functions, bool& busy,
                const VelMeasRequest& request)
      : RecordBlockReader(context, busy, "VelGetMeasData()", kVelMeasBlockRows, request.Count),
        functions_(functions),
        request_(request),
        format_(context.regionalSettings),
        timeTexts_(functions, format_),
        divisors_(decimalDivisors(request_.Decimals)) {}

 private:
  std::size_t positions() const override { return divisors_.size(); }

  void size(VelMeasBlock& block, std::size_t count) override {
    const std::size_t cells = count * block.positions;
    block.Values.resize(cells);
    block.Maximum.resize(request_.EventFile ? 0 : cells);
    for (auto* texts : {&block.DateTexts, &block.ClockTexts, &block.ClockTextsNoMs}) texts->resize(count);
  }

  bool fillBlock(VelMeasBlock& block, std::size_t count, services::Trap& trap) override {
    // A block the library refuses is read again record by record, so the
    // records before the faulty one are kept.
    std::size_t done = count;
    const bool whole = readRecords(block, start_, count, 0);
    if (!whole) {
      done = 0;
      while (done < count && readRecords(block, start_ + done, 1, done)) ++done;
    }
    trap.step(20);
    setTimeTexts(block, done, timeTexts_, seconds_, eighths_);
    block.rows = done;
    return whole;
  }

  // Records [start, start + n) into the block from row `row` on.
  bool readRecords(VelMeasBlock& block, std::size_t start, std::size_t n, std::size_t row) {
    const auto first = static_cast<std::int32_t>(start);
    const auto records = static_cast<std::int32_t>(n);
    std::int32_t read = 0;
    if (functions_.DllVelgetTimesFile(file_->handle(), first, records, seconds_.data() + row, eighths_.data() + row,
                                      &read) != VEL_STATUS_OK ||
        read != records) {
      return false;
    }
    const std::size_t positions = block.positions;
    for (std::size_t p = 0; p < positions; ++p) {
      const auto column = static_cast<std::int32_t>(request_.EventFile ? p : 2 * p);
      if (!readColumn(p, column, first, records, block.Values.data() + row * positions + p, positions)) return false;
      if (!request_.EventFile &&
          !readColumn(p, column + 1, first, records, block.Maximum.data() + row * positions + p, positions)) {
        return false;
      }
    }
    return true;
  }

  // One data column into every `stride`-th cell from `out`, scaled.
  bool readColumn(std::size_t p, std::int32_t column, std::int32_t first, std::int32_t records, double* out,
                  std::size_t stride) {
    const bool math = p < request_.Math.size() && request_.Math[p];
    const auto& read = math ? functions_.DllVelgetMathDataFile : functions_.DllVelgetMeasDataFile;
    std::int32_t countRead = 0;
    if (read(file_->handle(), column, first, records, nullptr, nullptr, raw_.data(), &countRead) != VEL_STATUS_OK ||
        countRead != records) {
      return false;
    }
    // A measuring channel's values are 16-bit, a math channel's 32-bit.
    putScaled(raw_.data(), math, static_cast<std::size_t>(records), divisors_[p], out, stride);
    return true;
  }

  const VelFunctions& functions_;
  VelMeasRequest request_;
  RecorderTimeFormat format_;
  VelScanTimeTexts timeTexts_;
  std::vector<double> divisors_;  // per position: 10 to the decimals, 1 for none
  // What one library call delivers: 4 bytes per value, whatever the channel.
  std::vector<std::int32_t> raw_ = std::vector<std::int32_t>(kVelMeasBlockRows);
  std::vector<std::int32_t> seconds_ = std::vector<std::int32_t>(kVelMeasBlockRows);
  std::vector<std::int32_t> eighths_ = std::vector<std::int32_t>(kVelMeasBlockRows);
};

VelMeasData DllVelFileAccess::VelGetMeasData(const std::string& FileName, const VelMeasRequest& request) {
  VelMeasRequest none;
  none.Count = 0;
  return VelMeasData(openMeasReader<VelMeasReader>(context_, functions_, busy_, reported_, "VelGetMeasData()", request,
                                                   none, [&] { return reader(0, FileName); }));
}

}  // namespace qm::bindings
