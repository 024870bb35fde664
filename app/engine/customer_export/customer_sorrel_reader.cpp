// The customer export's reader of Sorrel files (.vse, .vsd, .vae, .vad).
#include <optional>
#include <stdexcept>

#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/customer_export/customer_reader.h"
#include "app/engine/outputs/regional_number.h"
#include "app/engine/frame/sample_walk.h"

namespace qm::engine {
namespace {

// Reads Sorrel files. readHeader opens the file and fills numbers_, the header numbers that are
// passed back whole in the sample request. readChannel gathers the decimals and value type of each
// head, and samples_ walks the blocks that SorrelGetMeasData returns.
class SorrelCustomerReader : public CustomerReader {
 public:
  SorrelCustomerReader(EngineContext& engine, const std::string& source)
      : binding_(engine.program, engine.sorrelFunctions), source_(source) {}

  CustomerHeader readHeader() override {
    std::int32_t status = SORREL_STATUS_OK;
    file_.emplace(binding_.openFile(source_, status));
    if (!file_->isOpen()) {
      throw std::runtime_error("DllSorrelOpenReadFile: the file cannot be opened (status " + std::to_string(status) +
                               ")");
    }
    bindings::RecorderFileInfo info;
    // The header read also fills numbers_, whose dataCount and time values beginSamples reuses
    // later.
    if (!binding_.VelGetInfo(file_->handle(), source_, info, &numbers_)) {
      stopIfReported(binding_.failureReported());
      throw std::runtime_error("VelGetInfo: the file cannot be read as a Sorrel file");
    }
    // The math and extended counts come from the header, and the valid data count serves as the
    // sample count.
    return {info.filetype, info.measchannelcount, info.mathchannelcount, info.extchannelcount, info.validdatacount};
  }

  CustomerChannel readChannel(std::int32_t index) override {
    bindings::SorrelChannelHead head;
    if (!binding_.SorrelGetChDataInfo(file_->handle(), source_, index, head)) {
      failRead(binding_.failureReported(), "SorrelGetChDataInfo", "channel", index);
    }
    // Each head adds one entry to decimals_ and valueTypes_, in the order of the readChannel
    // calls.
    decimals_.push_back(head.decimals);
    valueTypes_.push_back(head.valueType);
    // The tag keeps its padding; only an empty one gives way to the identifier.
    return {head.number, trimmedBlanks(head.tag).empty() ? head.identifier : head.tag};
  }

  void beginSamples(const std::vector<bool>& shown, bool oneValue) override {
    bindings::SorrelMeasRequest request;
    request.Decimals = decimals_;
    request.ValueTypes = valueTypes_;
    // Positions without a head: 16-bit samples without decimals.
    request.Decimals.resize(shown.size(), 0);
    request.ValueTypes.resize(shown.size(), 0);
    // The request asks for every position up to shown.size(), whatever its visibility, and for
    // dataCount samples.
    request.Count = numbers_.dataCount;
    // With SingleValue off, as for display files, the block also holds second values, which
    // sampleMaximum reads.
    request.SingleValue = oneValue;
    request.Header = numbers_;  // the start and interval of computed sample times
    samples_.start(binding_.SorrelGetMeasData(file_->handle(), source_, request));
    stopIfReported(binding_.failureReported());
  }

  std::size_t nextSamples() override {
    return samples_.next(
        [](std::size_t read) { return "SorrelGetMeasData: the library refused sample " + std::to_string(read + 1); });
  }

  std::string_view sampleDate(std::size_t r) const override { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const override { return samples_.time(r); }
  std::optional<double> sampleValue(std::size_t position, std::size_t r) const override {
    // There is no width check here, unlike in the QN and Teal readers; the request tables were
    // padded to shown.size().
    return samples_.block().value(position, r);
  }
  std::optional<double> sampleMaximum(std::size_t position, std::size_t r) const override {
    return samples_.block().second(position, r);
  }

 private:
  bindings::DllSorrelFileAccess binding_;
  std::string source_;
  bindings::SorrelHeaderNumbers numbers_;
  std::vector<std::int32_t> decimals_;  // per head read
  std::vector<std::int32_t> valueTypes_;
  // Opened once for the header and held to the last sample.
  std::optional<bindings::ScopedReader> file_;
  SampleWalk<bindings::SorrelMeasBlock> samples_;
};

}  // namespace

std::unique_ptr<CustomerReader> sorrelCustomerReader(EngineContext& engine, const std::string& source) {
  return std::make_unique<SorrelCustomerReader>(engine, source);
}

}  // namespace qm::engine
