#include "app/engine/qn/qn_converter.h"

#include <algorithm>
#include <stdexcept>

#include "app/bindings/qn/qn_binding.h"
#include "app/bindings/qn/qn_time_texts.h"
#include "app/engine/frame/channel_selection.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/frame/sample_walk.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

constexpr std::string_view kStepHeadRows = " - Daten werden jetzt convertiert...(KanalKopfDaten schreiben *.vae,*.vse)";
constexpr std::string_view kStepDataRead = " - Daten werden jetzt convertiert...(Messwerte lesen/schreiben *.vev)";
constexpr std::string_view kDataFileKind = "DATA";
// The mark colour word: a number in CSV, no cell in a worksheet.
constexpr std::int32_t kValueColour = 48;

// What the converter keeps of one QN file.
struct QNConvertState {
  std::uint32_t handle = 0;
  bindings::QNFileInfo header;
  std::string starttext;
  std::string endtext;
  bindings::QNMark mark;
  bindings::QNChannelInfo channel;
  ChannelHeads heads;
  std::vector<std::int32_t> chdecimals;
  std::vector<std::int32_t> chkind;
};

class QNFamily : public ConverterFamily {
 public:
  QNFamily(EngineContext& engine, const std::string& source)
      : functions_(engine.qnFunctions), binding_(engine.program, engine.qnFunctions), source_(source) {}
  ~QNFamily() override { closeSource(); }

  std::string procedureName() const override { return "fkt_QNconvertCSVXLS"; }

  // ResetQNConvertState.
  void reset() override {
    samples_.stop();
    state_ = {};
  }

  std::optional<services::ReportedError> readHeader(ConverterFrame& /*frame*/) override {
    std::uint32_t handle = 0;
    const std::int32_t status = functions_.DllQNOpenReadFile(source_.c_str(), &handle);
    if (status != QN_STATUS_OK || handle == 0) {
      return services::ReportedError{status, bindings::kQNLibraryName,
                                     "the file cannot be opened as a QN data file (status " +
                                         std::to_string(status) + ")"};
    }
    state_.handle = handle;
    if (!binding_.QNGetInfo(state_.handle, source_, state_.header)) {
      stopIfReported(binding_.failureReported());
      return services::ReportedError{services::kProgramError, bindings::kQNLibraryName,
                                     "the header of the file cannot be read", 0};
    }
    state_.starttext = state_.header.startdate + " " + state_.header.startclock;
    state_.endtext = state_.header.enddate + " " + state_.header.endclock;
    return std::nullopt;
  }

  void closeSource() override {
    if (state_.handle != 0) functions_.DllQNCloseReadFile(&state_.handle);
    state_.handle = 0;
  }

  std::vector<HeaderRow> headerRows() const override {
    const auto& h = state_.header;
    return {
        {"Device", h.recordertype},
        {"Serial No.", h.serialno},
        {"File Message", h.filemessage},
        {"Start Time", state_.starttext},
        {"End Time", state_.endtext},
        {"Starting Cond.", h.startreason},
        {"Dividing Cond.", h.stopreason},
        {"Creator", h.creator},
        {"Post", h.post},
        {"Number of Mess-Channels", static_cast<double>(h.measchannelcount), kValueInteger},
        {"Number of Data", h.validdatacount},
        {"Sample Rate", h.samplerate},
        {"Group Name", h.groupname},
        {"File", h.filetype},
    };
  }

  std::int32_t alarmcount() const override { return state_.header.alarmcount; }
  std::int32_t eventcount() const override { return state_.header.eventcount; }

  void writeMessageRows(ConverterFrame& frame) override {
    const std::int32_t c = frame.colbase();
    frame.nextRow();
    const char* const heads[] = {"Serial no.", "Date", "Time", "Message No", "Message", "Group", "Color"};
    for (int k = 0; k < 7; ++k) frame.cell(c + k, std::string_view(heads[k]), kValueText, k == 6);
    for (std::int32_t k = 0; k < state_.header.eventcount; ++k) {
      frame.nextRow();
      if (!binding_.QNGetEventInfo(state_.handle, source_, k, state_.mark)) failRead(binding_.failureReported(), "QNGetEventInfo", "mark", k);
      // Marks carry no date, time or message number of their own.
      frame.cell(c, static_cast<double>(k + 1), kValueInteger, false);
      frame.cell(c + 1, std::string_view(), kValueText, false);
      frame.cell(c + 2, std::string_view(), kValueText, false);
      frame.cell(c + 3, 0.0, kValueInteger, false);
      frame.cell(c + 4, state_.mark.text, kValueText, false);
      frame.cell(c + 5, static_cast<double>(state_.mark.group), kValueText, false);
      frame.cell(c + 6, static_cast<double>(state_.mark.colour), kValueColour, true);
    }
  }

  void readChannelHeads(ConverterFrame& frame) override {
    const auto count = static_cast<std::size_t>(std::max(state_.header.measchannelcount, 0));
    ChannelHeads& heads = state_.heads;
    heads.numbers.assign(count, 0);
    heads.rows = {{"Channel No", kValueInteger, {}}, {"Name", kValueText, {}}, {"Comment", kValueText, {}},
                  {"Unit", kValueText, {}}};
    for (auto& row : heads.rows) row.values.reserve(count);
    state_.chdecimals.assign(count, 0);
    state_.chkind.assign(count, 0);
    for (std::size_t p = 0; p < count; ++p) {
      frame.setStep(kStepChannelHead);
      if (!binding_.QNGetChDataInfo(state_.handle, source_, static_cast<std::int32_t>(p), state_.channel)) {
        failRead(binding_.failureReported(), "QNGetChDataInfo", "channel", static_cast<std::int32_t>(p));
      }
      const auto& channel = state_.channel;
      heads.numbers[p] = channel.number;
      heads.rows[0].values.push_back(std::to_string(channel.number));
      heads.rows[1].values.push_back(channel.tag.empty() ? channel.comment : channel.tag);
      heads.rows[2].values.push_back(channel.comment);
      heads.rows[3].values.push_back(channel.unit);
      state_.chdecimals[p] = channel.decimals;
      state_.chkind[p] = channel.kind;
    }
  }

  const ChannelHeads& channelHeads() const override { return state_.heads; }

  DataLayout dataLayout() const override {
    return trimmedUpper(state_.header.filetype) == kDataFileKind ? DataLayout::Event : DataLayout::None;
  }
  std::string_view headStepText() const override { return kStepHeadRows; }
  std::string_view dataStepText() const override { return kStepDataRead; }
  bool dataFollowsOption() const override { return false; }

  std::size_t beginSamples(ConverterFrame& frame) override {
    const auto& h = state_.header;
    bindings::QNMeasRequest request;
    request.ChannelNumbers = state_.heads.rows[0].values;
    request.Count = h.maxdatacount;
    request.Decimals = state_.chdecimals;
    request.Kinds = state_.chkind;
    const ChannelSelection selection(frame.program().options.channellist);
    for (const std::int32_t number : state_.heads.numbers) request.Shown.push_back(selection.fkt_showchannel(number));
    request.recordertype = h.recordertype;
    request.startMsOfDay = bindings::fkt_DateTimeToMsec(frame.program(), h.startclock, "");
    request.startdate = h.startdate;
    // The rows show the date and the clock with milliseconds, nothing else.
    request.tables = {.DateTexts = true, .ClockTexts = true, .ClockTextsNoMs = false, .MsTexts = false,
                      .AlarmTexts = false};
    samples_.start(binding_.QNGetMeasData(state_.handle, source_, request));
    stopIfReported(binding_.failureReported());
    return static_cast<std::size_t>(std::max(h.maxdatacount, 0));
  }

  // One row per sample time of the shown channels' FIFOs.
  std::size_t nextSamples() override {
    return samples_.next(
        [](std::size_t) { return std::string("QNGetMeasData: the library refused samples of the file"); });
  }

  std::string_view sampleDate(std::size_t r) const override { return samples_.date(r); }
  std::string_view sampleTime(std::size_t r) const override { return samples_.time(r); }
  std::string_view sampleClock(std::size_t r) const override {
    const std::string_view clock = samples_.block().ClockTexts[r];
    return clock.substr(0, clock.rfind('.'));
  }
  bool timesWithMilliseconds() const override { return true; }

  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField /*field*/) const override {
    if (position < samples_.block().positions) {
      if (const auto& value = samples_.block().value(position, r)) return {*value, kValueNumber};
    }
    return {std::string_view(), kValueNumber};
  }

 private:
  const bindings::QNFunctions& functions_;
  bindings::DllQNFileAccess binding_;
  std::string source_;
  QNConvertState state_;
  // The sample read of the file, block by block; it needs the binding.
  SampleWalk<bindings::QNMeasTables> samples_;
};

}  // namespace

std::int16_t fkt_QNconvertCSVXLS(EngineContext& engine, const std::string& sourcePath, const std::string& targetPath,
                                 bool force) {
  return convertWith<QNFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
