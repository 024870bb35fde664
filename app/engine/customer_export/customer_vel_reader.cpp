// The customer export's reader of Vel files (.vev, .vds).
#include <stdexcept>

#include "app/bindings/vel/vel_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/customer_export/customer_reader.h"
#include "app/engine/outputs/regional_number.h"
#include "app/engine/frame/sample_walk.h"
#include "platform/text/ascii_case.h"

namespace qm::engine {
namespace {

// The extended kinds hold their samples as the standard ones do.
std::string standardKind(const std::string& kind) {
  // The test trims blanks and ignores case; any other kind is returned unchanged for the export's
  // own kind test.
  const std::string_view text = trimmedBlanks(kind);
  if (platform::equalsIgnoringCase(text, "Event file extended")) return "Event file";
  if (platform::equalsIgnoringCase(text, "Display file extended")) return "Display file";
  return kind;
}

// Reads Vel files by path rather than by handle. hold_ keeps the file open for every binding call
// from construction to destruction.
class VelCustomerReader : public CustomerReader {
 public:
  VelCustomerReader(EngineContext& engine, const std::string& source)
      : binding_(engine.program, engine.velFunctions), source_(source), hold_(binding_, source_) {}

  CustomerHeader readHeader() override {
    bindings::RecorderFileInfo info;
    bindings::RecorderBatchInfo batch;
    if (!binding_.VelGetInfo(source_, info, batch)) {
      stopIfReported(binding_.failureReported());
      throw std::runtime_error("VelGetInfo: the file cannot be read as a Vel file");
    }
    count_ = info.validdatacount;
    // Extended kinds are mapped to the standard ones so that the export's kind test recognises
    // them.
    return {standardKind(info.filetype), info.measchannelcount, info.mathchannelcount, info.extchannelcount,
            info.validdatacount};
  }

  CustomerChannel readChannel(std::int32_t index) override {
    bindings::VelChannelHead head;
    if (!binding_.VelGetChDataInfo(source_, index, head)) {
      failRead(binding_.failureReported(), "VelGetChDataInfo", "channel", index);
    }
    decimals_.push_back(head.decimals);
    // math_ records, for each head, the flag that the sample request takes along with the
    // decimals.
    math_.push_back(head.math);
    return {head.number, trimmedBlanks(head.tag).empty() ? head.name : head.tag};
  }

  void beginSamples(const std::vector<bool>& shown, bool oneValue) override {
    bindings::VelMeasRequest request;
    request.Decimals = decimals_;
    request.Math = math_;
    // Positions without a head are padded with no decimals and a false math flag.
    request.Decimals.resize(shown.size(), 0);
    request.Math.resize(shown.size(), false);
    request.Count = count_;
    // EventFile true asks for single values; false asks for the display file's minimum and
    // maximum.
    request.EventFile = oneValue;
    samples_.start(binding_.VelGetMeasData(source_, request));
    stopIfReported(binding_.failureReported());
  }

  std::size_t nextSamples() override {
    return samples_.next(
        [](std::size_t read) { return "VelGetMeasData: the library refused record " + std::to_string(read + 1); });
  }

  std::string_view sampleDate(std::size_t r) const override { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const override { return samples_.time(r); }
  std::optional<double> sampleValue(std::size_t position, std::size_t r) const override {
    return samples_.block().value(position, r);
  }
  std::optional<double> sampleMaximum(std::size_t position, std::size_t r) const override {
    // The block's maximum is the display file's second value, and it is empty where the sample
    // holds none.
    return samples_.block().maximum(position, r);
  }

 private:
  bindings::DllVelFileAccess binding_;
  std::string source_;
  // The file stays open from the header to the last sample.
  bindings::DllVelFileAccess::Hold hold_;
  std::int32_t count_ = 0;
  std::vector<std::int32_t> decimals_;  // per head read
  std::vector<bool> math_;
  SampleWalk<bindings::VelMeasBlock> samples_;
};

}  // namespace

std::unique_ptr<CustomerReader> velCustomerReader(EngineContext& engine, const std::string& source) {
  return std::make_unique<VelCustomerReader>(engine, source);
}

}  // namespace qm::engine
