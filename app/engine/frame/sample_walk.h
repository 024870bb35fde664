// The sample stream a converter walks block by block, with the number of
// records it has handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "app/bindings/core/meas_stream.h"
#include "app/engine/frame/converter_frame.h"

namespace qm::engine {

template <typename Block>
class SampleWalk {
 public:
  void start(bindings::MeasStream<Block> stream) { stream_.emplace(std::move(stream)); }
  // Ends the stream, closing a file it opened.
  void stop() { stream_.reset(); }

  // The records of the next block; 0 when none is left. A failed read ends
  // the conversion: without a second report when the binding has reported
  // it, else with the text `refused(records handed out before)` gives.
  template <typename Refused>
  std::size_t next(Refused refused) {
    if (stream_->next(block_)) {
      read_ += block_.rows;
      return block_.rows;
    }
    if (stream_->failed()) {
      if (stream_->failureReported()) throw ConversionStopped{};
      throw std::runtime_error(refused(read_));
    }
    return 0;
  }

  // As next(), a failed read told as how many of the `expected` records the
  // library behind `procedure` delivered.
  std::size_t nextOf(std::string_view procedure, std::int32_t expected) {
    return next([&](std::size_t read) {
      return std::string(procedure) + ": the library delivered " + std::to_string(read) + " of " +
             std::to_string(expected) + " records";
    });
  }

  const Block& block() const { return block_; }
  std::string_view date(std::size_t r) const { return block_.DateTexts[r]; }
  std::string_view time(std::size_t r) const { return block_.ClockTexts[r]; }
  std::string_view clock(std::size_t r) const { return block_.ClockTextsNoMs[r]; }

 private:
  std::optional<bindings::MeasStream<Block>> stream_;
  Block block_;
  std::size_t read_ = 0;
};

}  // namespace qm::engine
