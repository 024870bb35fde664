// The customer export's reader of QN data files (.qnd, .qns).
#include <optional>
#include <stdexcept>

#include "app/bindings/qn/qn_binding.h"
#include "app/bindings/qn/qn_time_texts.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/customer_export/customer_reader.h"
#include "app/engine/outputs/regional_number.h"
#include "app/engine/frame/sample_walk.h"

namespace qm::engine {
namespace {

// Reads QN data files through DllQNFileAccess. readHeader opens the file and must come first.
// readChannel gathers per-head tables that beginSamples hands to the library in one request, and
// samples_ then walks the blocks that request returns.
class QNCustomerReader : public CustomerReader {
 public:
  QNCustomerReader(EngineContext& engine, const std::string& source)
      : program_(engine.program), binding_(engine.program, engine.qnFunctions), source_(source) {}

  CustomerHeader readHeader() override {
    // openFile fills status, which is used only in the error text.
    std::int32_t status = QN_STATUS_OK;
    file_.emplace(binding_.openFile(source_, status));
    if (!file_->isOpen()) {
      throw std::runtime_error("DllQNOpenReadFile: the file cannot be opened as a QN data file (status " +
                               std::to_string(status) + ")");
    }
    // A failure the binding has already reported ends as ConversionStopped; any other failure ends
    // as the runtime_error below.
    if (!binding_.QNGetInfo(file_->handle(), source_, header_)) {
      stopIfReported(binding_.failureReported());
      throw std::runtime_error("QNGetInfo: the header of the file cannot be read");
    }
    // The header gives no math or extended channels, so positions equal the measured heads, and
    // the sample count is the header's maxdatacount.
    return {header_.filetype, header_.measchannelcount, 0, 0, header_.maxdatacount};
  }

  CustomerChannel readChannel(std::int32_t index) override {
    bindings::QNChannelInfo channel;
    if (!binding_.QNGetChDataInfo(file_->handle(), source_, index, channel)) {
      failRead(binding_.failureReported(), "QNGetChDataInfo", "channel", index);
    }
    // Each head adds one entry to each of the three tables, so their order is the order of the
    // readChannel calls, from 0 upward.
    numbers_.push_back(std::to_string(channel.number));
    decimals_.push_back(channel.decimals);
    kinds_.push_back(channel.kind);
    // An empty tag stays empty: the QN channel name does not stand in for it.
    return {channel.number, trimmedBlanks(channel.tag).empty() ? std::string() : channel.tag};
  }

  void beginSamples(const std::vector<bool>& shown, bool /*oneValue*/) override {
    bindings::QNMeasRequest request;
    request.ChannelNumbers = numbers_;
    request.Decimals = decimals_;
    request.Kinds = kinds_;
    // The request carries the heads' numbers, decimals and kinds together with the visibility of
    // every position, so the library may leave hidden channels unread.
    request.Shown = shown;
    request.Count = header_.maxdatacount;
    request.recordertype = header_.recordertype;
    // The header's start clock is converted to milliseconds of the day so that the library can
    // time the samples.
    request.startMsOfDay = bindings::fkt_DateTimeToMsec(program_, header_.startclock, "");
    request.startdate = header_.startdate;
    // Only the date and clock texts are asked for, and they are the tables that sampleDate and
    // sampleTime read.
    request.tables = {.DateTexts = true, .ClockTexts = true, .ClockTextsNoMs = false, .MsTexts = false,
                      .AlarmTexts = false};
    samples_.start(binding_.QNGetMeasData(file_->handle(), source_, request));
    stopIfReported(binding_.failureReported());
  }

  std::size_t nextSamples() override {
    return samples_.next(
        [](std::size_t) { return std::string("QNGetMeasData: the library refused samples of the file"); });
  }

  std::string_view sampleDate(std::size_t r) const override { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const override { return samples_.time(r); }
  std::optional<double> sampleValue(std::size_t position, std::size_t r) const override {
    // A position beyond the block's width gives no value, which the export writes as an empty
    // field.
    return position < samples_.block().positions ? samples_.block().value(position, r) : std::nullopt;
  }
  // QN files hold one value per sample.
  std::optional<double> sampleMaximum(std::size_t, std::size_t) const override { return std::nullopt; }

 private:
  services::ProgramContext& program_;
  bindings::DllQNFileAccess binding_;
  std::string source_;
  bindings::QNFileInfo header_;
  std::vector<std::string> numbers_;  // per head read
  std::vector<std::int32_t> decimals_;
  std::vector<std::int32_t> kinds_;
  // Opened once for the header and held to the last sample.
  std::optional<bindings::ScopedReader> file_;
  SampleWalk<bindings::QNMeasTables> samples_;
};

}  // namespace

std::unique_ptr<CustomerReader> qnCustomerReader(EngineContext& engine, const std::string& source) {
  return std::make_unique<QNCustomerReader>(engine, source);
}

}  // namespace qm::engine
