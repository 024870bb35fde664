// The customer export's reader of Teal files (.vbd, .vbe).
#include <optional>
#include <stdexcept>

#include "app/bindings/teal/teal_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/customer_export/customer_reader.h"
#include "app/engine/outputs/regional_number.h"
#include "app/engine/frame/sample_walk.h"

namespace qm::engine {
namespace {

// Reads Teal containers. readHeader opens the file and keeps the sample count, readChannel gathers
// the decimals of the table's heads, and beginSamples asks for the table's channels only.
class TealCustomerReader : public CustomerReader {
 public:
  TealCustomerReader(EngineContext& engine, const std::string& source)
      : binding_(engine.program, engine.tealFunctions, engine.sorrelFunctions.DllSorreltoDateTime),
        source_(source) {}

  CustomerHeader readHeader() override {
    std::int32_t status = TEAL_STATUS_OK;
    file_.emplace(binding_.openFile(source_, status));
    if (!file_->isOpen()) {
      throw std::runtime_error("DllTealopenReadFile: the file cannot be opened as a Teal file (status " +
                               std::to_string(status) + ")");
    }
    bindings::RecorderFileInfo info;
    bindings::RecorderBatchInfo batch;
    bindings::DllTealFileAccess::ClearTealInfo(info, batch);
    if (!binding_.TealGetInfo(file_->handle(), source_, info)) {
      stopIfReported(binding_.failureReported());
      throw std::runtime_error("TealGetInfo: the file cannot be read as a Teal file");
    }
    // count_ sizes the sample request and also appears in the error of a short read.
    count_ = info.validdatacount;
    // No extended count is passed on, so positions equal the measured and math heads.
    return {info.filetype, info.measchannelcount, info.mathchannelcount, 0, info.validdatacount};
  }

  // A position past the end of the file's channel table has no head.
  CustomerChannel readChannel(std::int32_t index) override {
    bindings::TealChannelHead head;
    const bindings::TableRead read = binding_.TealGetChDataInfo(file_->handle(), source_, index, head);
    if (read == bindings::TableRead::kFailed) {
      failRead(binding_.failureReported(), "TealGetChDataInfo", "channel", index);
    }
    // A head past the end gives a default channel with number 0 and an empty tag, and it adds no
    // decimals entry, so decimals_ can be shorter than the positions.
    if (read == bindings::TableRead::kPastEnd) return {};
    decimals_.push_back(head.decimals);
    // An empty tag falls back to the head's name.
    return {head.number, trimmedBlanks(head.tag).empty() ? head.name : head.tag};
  }

  // The library reads the channels of the table only: the positions behind
  // them stay without values.
  void beginSamples(const std::vector<bool>& /*shown*/, bool oneValue) override {
    bindings::TealMeasRequest request;
    request.Decimals = decimals_;
    request.Count = count_;
    request.SingleValue = oneValue;
    samples_.start(binding_.TealGetMeasData(file_->handle(), source_, request));
    stopIfReported(binding_.failureReported());
  }

  std::size_t nextSamples() override {
    return samples_.next([this](std::size_t read) {
      return "TealGetMeasData: the library delivered " + std::to_string(read) + " of " + std::to_string(count_) +
             " records";
    });
  }

  std::string_view sampleDate(std::size_t r) const override { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const override { return samples_.time(r); }
  std::optional<double> sampleValue(std::size_t position, std::size_t r) const override {
    // Positions beyond the width the library read, such as those past the table, give no value and
    // so empty fields.
    return position < samples_.block().positions ? samples_.block().value(position, r) : std::nullopt;
  }
  std::optional<double> sampleMaximum(std::size_t position, std::size_t r) const override {
    return position < samples_.block().positions ? samples_.block().secondValue(position, r) : std::nullopt;
  }

 private:
  bindings::DllTealFileAccess binding_;
  std::string source_;
  std::int32_t count_ = 0;
  std::vector<std::int32_t> decimals_;  // per head read
  // Opened once for the header and held to the last sample.
  std::optional<bindings::ScopedReader> file_;
  SampleWalk<bindings::TealMeasBlock> samples_;
};

}  // namespace

std::unique_ptr<CustomerReader> tealCustomerReader(EngineContext& engine, const std::string& source) {
  return std::make_unique<TealCustomerReader>(engine, source);
}

}  // namespace qm::engine
