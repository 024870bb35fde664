// What the sample readers of the Vel, Sorrel, Lumo and Teal bindings share: the
// file, the records left to read, and the frame of one block's read. Under
// the procedure's trap and the module's re-entry guard a failed read ends
// the stream after the records before it; a run-time error is reported once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/bindings/core/meas_stream.h"
#include "app/bindings/core/reentry_guard.h"
#include "app/bindings/core/scoped_reader.h"
#include "app/services/reports/error_report.h"

namespace qm::bindings {

template <typename Block>
class RecordBlockReader : public MeasStream<Block>::Reader {
 public:
  // A file that does not open fails a stream with records to read.
  void open(ScopedReader file) {
    file_.emplace(std::move(file));
    if (!file_->isOpen()) {
      failed_ = remaining_ > 0;
      remaining_ = 0;
      return;
    }
    opened();
  }

  bool next(Block& block) final {
    block.rows = 0;
    block.positions = positions();
    if (remaining_ == 0) return false;
    const std::size_t count = std::min(blockRows_, remaining_);
    size(block, count);
    services::Trap trap(context_, procedure_);
    try {
      ReentryGuard guard(busy_);
      trap.step(10);
      if (!fillBlock(block, count, trap)) failed_ = true;
    } catch (...) {
      failed_ = true;
      reported_ = true;
      block.rows = 0;
      trap.report();
    }
    start_ += block.rows;
    remaining_ = failed_ ? 0 : remaining_ - block.rows;
    return block.rows > 0;
  }

  bool failed() const final { return failed_; }
  bool failureReported() const final { return reported_; }

 protected:
  // `count` records (none when negative), at most `blockRows` a block; a
  // run-time error is reported under `procedure`.
  RecordBlockReader(services::ProgramContext& context, bool& busy, const char* procedure, std::size_t blockRows,
                    std::int32_t count)
      : remaining_(static_cast<std::size_t>(std::max(count, 0))),
        context_(context),
        busy_(busy),
        procedure_(procedure),
        blockRows_(blockRows) {}

  // The file is open.
  virtual void opened() {}
  // The channel positions of every block.
  virtual std::size_t positions() const = 0;
  // Sizes the block's tables for `count` records.
  virtual void size(Block& block, std::size_t count) = 0;
  // Records [start_, start_ + count) into the block, block.rows set to those
  // read; false when a read failed.
  virtual bool fillBlock(Block& block, std::size_t count, services::Trap& trap) = 0;

  // The time texts of the block's first `rows` records from the library's
  // seconds and eighths: the date and the clock with and without
  // milliseconds.
  template <typename ScanTimeTexts, typename Seconds, typename Eighths>
  static void setTimeTexts(Block& block, std::size_t rows, ScanTimeTexts& timeTexts, const Seconds& seconds,
                           const Eighths& eighths) {
    for (std::size_t r = 0; r < rows; ++r) {
      const auto& texts = timeTexts.texts(static_cast<std::int32_t>(seconds[r]), eighths[r]);
      block.DateTexts[r] = texts.dateText;
      block.ClockTexts[r] = texts.clockMsText;
      block.ClockTextsNoMs[r] = texts.clockText;
    }
  }

  std::optional<ScopedReader> file_;
  std::size_t start_ = 0;      // the first record of the next block
  std::size_t remaining_ = 0;  // records not yet read

 private:
  services::ProgramContext& context_;
  bool& busy_;
  const char* procedure_;
  std::size_t blockRows_;
  bool failed_ = false;
  bool reported_ = false;
};

}  // namespace qm::bindings
