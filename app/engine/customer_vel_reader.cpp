// The customer export's reader of Vel files (.vev, .vds).
#include <stdexcept>

#include "app/bindings/vel_binding.h"
#include "app/engine/converter_frame.h"
#include "app/engine/customer_reader.h"
#include "app/engine/regional_number.h"
#include "platform/ascii_case.h"

namespace qm::engine {
namespace {

// The extended kinds hold their samples as the standard ones do.
std::string standardKind(const std::string& kind) {
  // Blanks around the kind are ignored, and so is letter case, only for the comparison; any other
  // kind is returned exactly as the library gave it, untrimmed.
  const std::string_view text = trimmedBlanks(kind);
  if (platform::equalsIgnoringCase(text, "Event file extended")) return "Event file";
  if (platform::equalsIgnoringCase(text, "Display file extended")) return "Display file";
  return kind;
}

class VelCustomerReader : public CustomerReader {
 public:
  // Members are initialised in declaration order, so hold_ is built only after binding_ and
  // source_ exist; declaring hold_ above them would hand it unconstructed members.
  VelCustomerReader(EngineContext& engine, const std::string& source)
      : binding_(engine.program, engine.velFunctions), source_(source), hold_(binding_, source_) {}

  CustomerHeader readHeader() override {
    bindings::RecorderFileInfo info;
    bindings::RecorderBatchInfo batch;
    if (!binding_.VelGetInfo(source_, info, batch)) {
      stopIfReported(binding_.failureReported());
      throw std::runtime_error("VelGetInfo: the file cannot be read as a Vel file");
    }
    // Kept for beginSamples, which passes it as the request's Count, so readHeader has to run
    // first or the request asks for zero records.
    count_ = info.validdatacount;
    return {standardKind(info.filetype), info.measchannelcount, info.mathchannelcount, info.extchannelcount,
            info.validdatacount};
  }

  CustomerChannel readChannel(std::int32_t index) override {
    bindings::VelChannelHead head;
    if (!binding_.VelGetChDataInfo(source_, index, head)) {
      failRead(binding_.failureReported(), "VelGetChDataInfo", "channel", index);
    }
    // One entry per readChannel call, in call order; beginSamples relies on that order matching
    // the channel positions.
    decimals_.push_back(head.decimals);
    math_.push_back(head.math);
    // A tag of blanks only counts as no tag, and the channel's name is used instead.
    return {head.number, trimmedBlanks(head.tag).empty() ? head.name : head.tag};
  }

  void beginSamples(const std::vector<bool>& shown, bool oneValue) override {
    bindings::VelMeasRequest request;
    request.Decimals = decimals_;
    request.Math = math_;
    // Pads or cuts to one entry per channel position: with 3 heads read and 5 positions, positions
    // 3 and 4 get 0 decimals and no math flag.
    request.Decimals.resize(shown.size(), 0);
    request.Math.resize(shown.size(), false);
    request.Count = count_;
    request.EventFile = oneValue;
    // Replaces any stream from an earlier beginSamples call.
    samples_.emplace(binding_.VelGetMeasData(source_, request));
    stopIfReported(binding_.failureReported());
  }

  // Returns the row count of the next block, and 0 once the stream ends without failing.
  std::size_t nextSamples() override {
    if (samples_->next(block_)) {
      read_ += block_.rows;
      return block_.rows;
    }
    if (samples_->failed()) {
      stopIfReported(samples_->failureReported());
      // read_ counts rows already delivered, so after blocks of 100 and 100 rows the refused
      // record is number 201.
      throw std::runtime_error("VelGetMeasData: the library refused record " + std::to_string(read_ + 1));
    }
    return 0;
  }

  // All accessors index the block from the latest nextSamples call, which the next call
  // overwrites.
  std::string_view sampleDate(std::size_t r) const override { return block_.DateTexts[r]; }
  std::string_view sampleTime(std::size_t r) const override { return block_.ClockTexts[r]; }
  std::optional<double> sampleValue(std::size_t position, std::size_t r) const override {
    return block_.value(position, r);
  }
  std::optional<double> sampleMaximum(std::size_t position, std::size_t r) const override {
    return block_.maximum(position, r);
  }

 private:
  bindings::DllVelFileAccess binding_;
  std::string source_;
  // The file stays open from the header to the last sample.
  bindings::DllVelFileAccess::Hold hold_;
  std::int32_t count_ = 0;
  std::vector<std::int32_t> decimals_;  // per head read
  std::vector<bool> math_;
  std::optional<bindings::VelMeasData> samples_;
  bindings::VelMeasBlock block_;
  std::size_t read_ = 0;
};

}  // namespace

std::unique_ptr<CustomerReader> velCustomerReader(EngineContext& engine, const std::string& source) {
  return std::make_unique<VelCustomerReader>(engine, source);
}

}  // namespace qm::engine
