/*
 * Adapts a QN data file to the shared conversion frame. QNFamily answers each of the frame's
 * questions (header rows, marks as message rows, channel heads, samples) by asking its QNReading,
 * and fkt_QNconvertCSVXLS hands the family to convertWith, which drives the run. Steps depend on
 * earlier ones: the header accessors read what readHeader filled. beginSamples builds its channel
 * choice from the numbers readChannelHeads stored, so it chooses no channel if run first. The
 * sample accessors read the block that nextSamples last fetched.
 */
#include "app/engine/qn/qn_converter.h"

#include "app/engine/frame/channel_selection.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/qn/qn_reading.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

constexpr std::string_view kStepHeadRows = " - Daten werden jetzt convertiert...(KanalKopfDaten schreiben *.vae,*.vse)";
constexpr std::string_view kStepDataRead = " - Daten werden jetzt convertiert...(Messwerte lesen/schreiben *.vev)";
// The mark colour word: a number in CSV, no cell in a worksheet.
constexpr std::int32_t kValueColour = 48;

class QNFamily : public ConverterFamily {
 public:
  // Only the source path is kept here; nothing is opened until readHeader.
  QNFamily(EngineContext& engine, const std::string& source) : reading_(engine, source) {}

  std::string procedureName() const override { return "fkt_QNconvertCSVXLS"; }

  // ResetQNConvertState.
  void reset() override {
    // heads_ is emptied as well, so channel numbers of an earlier file cannot reach the next
    // channel selection.
    reading_.reset();
    heads_ = {};
  }

  std::optional<services::ReportedError> readHeader(ConverterFrame& /*frame*/) override {
    return reading_.readHeader();
  }

  void closeSource() override { reading_.closeSource(); }

  // The rows come in a fixed order; start and end time are the reading's texts, not raw header
  // fields, and the channel count is turned into a number cell typed as an integer.
  std::vector<HeaderRow> headerRows() const override {
    const auto& h = reading_.header();
    return {
        {"Device", h.recordertype},
        {"Serial No.", h.serialno},
        {"File Message", h.filemessage},
        {"Start Time", reading_.starttime()},
        {"End Time", reading_.endtime()},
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

  std::int32_t alarmcount() const override { return reading_.header().alarmcount; }
  std::int32_t eventcount() const override { return reading_.header().eventcount; }

  // Writes one heading row, then one row per mark for k = 0 to eventcount - 1, so a count of zero
  // or below leaves only the heading row. Only the seventh, Color, cell of each row passes true as
  // the last argument.
  void writeMessageRows(ConverterFrame& frame) override {
    const std::int32_t c = frame.colbase();
    frame.nextRow();
    const char* const heads[] = {"Serial no.", "Date", "Time", "Message No", "Message", "Group", "Color"};
    for (int k = 0; k < 7; ++k) frame.cell(c + k, std::string_view(heads[k]), kValueText, k == 6);
    for (std::int32_t k = 0; k < reading_.header().eventcount; ++k) {
      frame.nextRow();
      const auto& mark = reading_.mark(k);
      // Marks carry no date, time or message number of their own.
      frame.cell(c, static_cast<double>(k + 1), kValueInteger, false);
      frame.cell(c + 1, std::string_view(), kValueText, false);
      frame.cell(c + 2, std::string_view(), kValueText, false);
      frame.cell(c + 3, 0.0, kValueInteger, false);
      frame.cell(c + 4, mark.text, kValueText, false);
      frame.cell(c + 5, static_cast<double>(mark.group), kValueText, false);
      frame.cell(c + 6, static_cast<double>(mark.colour), kValueColour, true);
    }
  }

  void readChannelHeads(ConverterFrame& frame) override {
    // The step is set before each channel is read, so a failing channel is reported under the
    // channel-head step.
    reading_.readChannelHeads([&frame] { frame.setStep(kStepChannelHead); });
    const auto& channels = reading_.channels();
    heads_.numbers.clear();
    // Four rows, each holding one value per channel in channel order.
    heads_.rows = {{"Channel No", kValueInteger, {}}, {"Name", kValueText, {}}, {"Comment", kValueText, {}},
                   {"Unit", kValueText, {}}};
    for (auto& row : heads_.rows) row.values.reserve(channels.size());
    for (const auto& channel : channels) {
      // numbers keeps the same order as the reading's channels, which beginSamples relies on to
      // line the shown flags up with them.
      heads_.numbers.push_back(channel.number);
      heads_.rows[0].values.push_back(std::to_string(channel.number));
      // An empty tag falls back to the comment, so the comment then appears in both rows.
      heads_.rows[1].values.push_back(channel.tag.empty() ? channel.comment : channel.tag);
      heads_.rows[2].values.push_back(channel.comment);
      heads_.rows[3].values.push_back(channel.unit);
    }
  }

  const ChannelHeads& channelHeads() const override { return heads_; }

  DataLayout dataLayout() const override { return reading_.dataLayout(); }
  std::string_view headStepText() const override { return kStepHeadRows; }
  std::string_view dataStepText() const override { return kStepDataRead; }
  bool dataFollowsOption() const override { return false; }

  std::size_t beginSamples(ConverterFrame& frame) override {
    // shown[p] says whether the channel list selects the p-th channel's number.
    const ChannelSelection selection(frame.program().options.channellist);
    std::vector<bool> shown;
    for (const std::int32_t number : heads_.numbers) shown.push_back(selection.fkt_showchannel(number));
    // The rows show the date and the clock with milliseconds, nothing else.
    return reading_.beginSamples(shown, {.DateTexts = true, .ClockTexts = true, .ClockTextsNoMs = false,
                                         .MsTexts = false, .AlarmTexts = false});
  }

  std::size_t nextSamples() override { return reading_.nextSamples(); }

  std::string_view sampleDate(std::size_t r) const override { return reading_.sampleDate(r); }
  std::string_view sampleTime(std::size_t r) const override { return reading_.sampleTime(r); }
  std::string_view sampleClock(std::size_t r) const override { return reading_.sampleClock(r); }
  bool timesWithMilliseconds() const override { return true; }

  SampleCell sampleValue(std::size_t position, std::size_t r, SampleField /*field*/) const override {
    // A position the current block does not hold gives an empty cell, still typed as a number.
    if (const auto value = reading_.sampleValue(position, r)) return {*value, kValueNumber};
    return {std::string_view(), kValueNumber};
  }

 private:
  QNReading reading_;
  ChannelHeads heads_;
};

}  // namespace

std::int16_t fkt_QNconvertCSVXLS(EngineContext& engine, const std::string& sourcePath, const std::string& targetPath,
                                 bool force) {
  return convertWith<QNFamily>(engine, sourcePath, targetPath, force);
}

}  // namespace qm::engine
