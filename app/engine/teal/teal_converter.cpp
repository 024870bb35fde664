#include "app/engine/teal/teal_converter.h"

#include <algorithm>
#include <array>

#include "app/bindings/teal/teal_binding.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/message_section.h"
#include "app/engine/frame/recorder_header_rows.h"
#include "app/engine/frame/sample_walk.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

constexpr std::size_t kSignatures = 3;

// What the converter keeps of one Teal file.
struct TealConvertState {
  std::uint32_t handle = 0;
  bindings::RecorderFileInfo header;
  bindings::RecorderBatchInfo batch;
  std::int32_t intervalEighths = 0;
  std::vector<std::string> signatureCells;  // one per signature row, when asked for
  bindings::TealAlarm alarm;
  bindings::TealMessage message;
  bindings::TealChannelHead channel;
  ChannelHeads heads;
  std::vector<std::int32_t> decimals;  // per channel position
  DataLayout layout = DataLayout::None;
};

class TealFamily : public ConverterFamily {
 public:
  TealFamily(EngineContext& engine, const std::string& source)
      : context_(engine.program),
        functions_(engine.tealFunctions),
        binding_(engine.program, engine.tealFunctions, engine.sorrelFunctions.DllSorreltoDateTime),
        source_(source) {}
  ~TealFamily() override { closeSource(); }

  std::string procedureName() const override { return "fkt_TealconvertCSVXLS"; }

  void reset() override {
    closeSource();
    state_ = {};
    bindings::DllTealFileAccess::ClearTealInfo(state_.header, state_.batch);
  }

  // Header, batch, signatures and channel heads, one after the other on the
  // file opened once.
  std::optional<services::ReportedError> readHeader(ConverterFrame& frame) override {
    std::int32_t blockMask = 0;
    std::uint32_t handle = 0;
    const std::int32_t status = functions_.DllTealopenReadFile(source_.c_str(), &blockMask, &handle);
    if (status != TEAL_STATUS_OK || handle == 0) {
      return services::ReportedError{status, bindings::kTealLibraryName,
                                     "the file cannot be opened as a Teal file (status " + std::to_string(status) +
                                         ")"};
    }
    state_.handle = handle;
    if (!binding_.TealGetInfo(handle, source_, state_.header, &state_.intervalEighths) ||
        !binding_.TealGetBatchInfo(handle, source_, state_.batch)) {
      stopIfReported(binding_.failureReported());
      return services::ReportedError{services::kProgramError, bindings::kTealLibraryName,
                                     "the file cannot be read as a Teal file", 0};
    }
    state_.layout = recorderDataLayout(state_.header.filetype);
    if (auto error = kindWithoutSamples(state_.layout, context_, bindings::kTealLibraryName)) return error;
    if (context_.options.signatureinclusive) readSignatures();
    readHeads(frame);
    return std::nullopt;
  }

  void closeSource() override {
    samples_.stop();
    if (state_.handle != 0) functions_.DllTealcloseReadFile(state_.handle);
    state_.handle = 0;
  }

  bool damaged() const override { return state_.header.crcstatus > 0; }

  std::vector<HeaderRow> headerRows() const override {
    std::vector<HeaderRow> rows =
        recorderHeaderRows(state_.header, {.fileKindAfterMessage = true, .extChannels = false});
    rows.push_back({"Operating Log Count", static_cast<double>(state_.header.opelogcount), kValueInteger});
    for (std::size_t k = 0; k < state_.signatureCells.size(); ++k) {
      rows.push_back({"Signature " + std::to_string(k + 1), state_.signatureCells[k]});
    }
    return rows;
  }

  std::int32_t alarmcount() const override { return state_.header.alarmcount; }
  std::int32_t eventcount() const override { return state_.header.eventcount; }

  void writeAlarmRows(ConverterFrame& frame) override {
    static constexpr std::array<std::string_view, 14> kHeads = {
        "Channel",         "Level",        "Type",         "Date occurence",     "Time occurence",
        "Serial no. occurence", "Date release", "Time release", "Serial no. release", "Serial no. ackn.",
        "Date ackn.",      "Time ackn.",   "User ackn.",   "User flag ackn."};
    const std::int32_t c = frame.colbase();
    frame.nextRow();
    for (std::size_t k = 0; k < kHeads.size(); ++k) {
      frame.cell(c + static_cast<std::int32_t>(k), kHeads[k], kValueText, k + 1 == kHeads.size());
    }
    for (std::int32_t k = 0; k < state_.header.alarmcount; ++k) {
      bindings::TealAlarm& a = state_.alarm;
      if (!binding_.TealGetAlarmInfo(state_.handle, source_, k, a)) {
        failRead(binding_.failureReported(), "TealGetAlarmInfo", "alarm", k);
      }
      frame.nextRow();
      frame.cell(c, static_cast<double>(a.channel), kValueInteger, false);
      frame.cell(c + 1, static_cast<double>(a.level), kValueInteger, false);
      frame.cell(c + 2, a.typeText, kValueText, false);
      frame.cell(c + 3, a.onDate, kValueText, false);
      frame.cell(c + 4, a.onClock, kValueText, false);
      frame.cell(c + 5, static_cast<double>(a.onRecord), kValueInteger, false);
      frame.cell(c + 6, a.offDate, kValueText, false);
      frame.cell(c + 7, a.offClock, kValueText, false);
      // Empty, not 0, without a release: every line keeps its 14 cells.
      if (a.offRecord) {
        frame.cell(c + 8, static_cast<double>(*a.offRecord), kValueInteger, false);
      } else {
        frame.cell(c + 8, std::string_view(), kValueText, false);
      }
      frame.cell(c + 9, a.ackRecord ? std::to_string(*a.ackRecord) : std::string(), kValueText, false);
      frame.cell(c + 10, a.ackDate, kValueText, false);
      frame.cell(c + 11, a.ackClock, kValueText, false);
      frame.cell(c + 12, a.ackUser, kValueText, false);
      // The acknowledgement's user flag: no Teal file keeps one.
      frame.cell(c + 13, std::string_view("0"), kValueText, true);
    }
  }

  void writeMessageRows(ConverterFrame& frame) override {
    writeMessageHeading(frame);
    for (std::int32_t k = 0; k < state_.header.eventcount; ++k) {
      bindings::TealMessage& m = state_.message;
      if (!binding_.TealGetEventInfo(state_.handle, source_, k, m)) {
        failRead(binding_.failureReported(), "TealGetEventInfo", "message", k);
      }
      writeMessageRow(frame, {m.record, m.date, m.clock, m.number, m.text, m.user, m.inputTypeText});
    }
    const auto& h = state_.header;
    writeTriggerRow(frame, h.triggerpoint, h.triggerdate, h.triggerclock);
  }

  void writeBatchSection(ConverterFrame& frame) override {
    const auto& b = state_.batch;
    if (!beginBatchRows(frame, b)) return;
    writeBatchCommentRows(frame, b);
    frame.labelRow("Header 1", b.batchapplication, kValueText);
    frame.labelRow("Header 2", b.batchsupervisor, kValueText);
    frame.labelRow("Header 3", b.batchmanager, kValueText);
  }

  // Read with the header, before anything else is written.
  void readChannelHeads(ConverterFrame& /*frame*/) override {}
  const ChannelHeads& channelHeads() const override { return state_.heads; }

  DataLayout dataLayout() const override { return state_.layout; }
  std::string_view headStepText() const override { return kVelKindStepTexts.head(state_.layout); }
  std::string_view dataStepText() const override { return kVelKindStepTexts.data(state_.layout); }

  std::size_t beginSamples(ConverterFrame& /*frame*/) override {
    bindings::TealMeasRequest request;
    request.Decimals = state_.decimals;
    request.Count = state_.header.validdatacount;
    request.SingleValue = state_.layout == DataLayout::Event;
    samples_.start(binding_.TealGetMeasData(state_.handle, source_, request));
    stopIfReported(binding_.failureReported());
    return static_cast<std::size_t>(std::max(state_.header.validdatacount, 0));
  }

  std::size_t nextSamples() override {
    return samples_.nextOf("TealGetMeasData", state_.header.validdatacount);
  }

  std::string_view sampleDate(std::size_t r) const override { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const override { return samples_.time(r); }
  std::string_view sampleClock(std::size_t r) const override { return samples_.clock(r); }

  // Whole seconds show no milliseconds; eighths of a second do.
  bool timesWithMilliseconds() const override { return state_.intervalEighths % 8 != 0; }

  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField field) const override {
    const std::optional<double>& value =
        field == SampleField::Maximum ? samples_.block().secondValue(position, r) : samples_.block().value(position, r);
    // A position no joined recording covers stays empty.
    if (!value) return {std::string_view(), kValueText};
    return {*value, kValueText};
  }

 private:
  // The three signature cells: date and time, signer, status, comment and
  // hardware id, joined by " / ".
  void readSignatures() {
    for (std::size_t k = 0; k < kSignatures; ++k) {
      bindings::TealSignature s;
      if (!binding_.TealGetSignData(state_.handle, source_, static_cast<std::int32_t>(k), s)) {
        failRead(binding_.failureReported(), "TealGetSignData", "signature", static_cast<std::int32_t>(k));
      }
      state_.signatureCells.push_back(s.date + " " + s.time + " / " + s.signer + " / " + s.status + " / " +
                                      s.comment + " / " + s.hardwareId);
    }
  }

  // Every record of the channel table, until the library says it has no more.
  void readHeads(ConverterFrame& frame) {
    ChannelHeads& heads = state_.heads;
    heads = ChannelHeads::numberNameUnit(0);
    for (std::int32_t index = 0;; ++index) {
      frame.setStep(kStepChannelHead);
      bindings::TealChannelHead& channel = state_.channel;
      const bindings::TableRead read = binding_.TealGetChDataInfo(state_.handle, source_, index, channel);
      if (read == bindings::TableRead::kPastEnd) break;
      if (read == bindings::TableRead::kFailed) {
        failRead(binding_.failureReported(), "TealGetChDataInfo", "channel", index);
      }
      heads.addNumberNameUnit(channel.number, channel.tag.empty() ? channel.name : channel.tag, channel.unit);
      state_.decimals.push_back(channel.decimals);
    }
  }

  const services::ProgramContext& context_;
  const bindings::TealFunctions& functions_;
  bindings::DllTealFileAccess binding_;
  std::string source_;
  TealConvertState state_;
  SampleWalk<bindings::TealMeasBlock> samples_;
};

}  // namespace

std::int16_t fkt_TealconvertCSVXLS(EngineContext& engine, const std::string& sourcePath,
                                   const std::string& targetPath, bool force) {
  return convertWith<TealFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
