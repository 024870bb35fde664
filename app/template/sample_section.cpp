// The channel and sample section of the filling sequence: the channel keys,
// the scale keys and one row per sample from each time and data anchor (and
// alarm-state anchor, where the family has them).
#include <cstddef>
#include <string>
#include <vector>

#include "app/engine/frame/channel_selection.h"
#include "app/engine/outputs/regional_number.h"
#include "app/services/helpers/time_window.h"
#include "app/services/languages/language_file.h"
#include "app/services/program/program_context.h"
#include "app/template/named_cells.h"
#include "app/template/template_fill.h"

namespace qm::templates {
namespace {

using engine::DataLayout;
using engine::SampleField;
using platform::SheetValue;

constexpr std::string_view kStepAnchors =
    " - Daten werden jetzt convertiert...(Messzeitpunkt aus dem Triggerpunkt bestimmen)";
constexpr std::size_t kClockLength = 8;  // hh:mm:ss
constexpr std::size_t kProgressEvery = 10;

// The time keys, one anchor each, before the channels' data anchors.
enum TimeSlot { kMeasDate, kMeasTime, kMeasTimeEasy, kMeasTimeMsec, kMeasDateTime, kTimeSlots };
constexpr const char* kTimeKeys[kTimeSlots] = {"measdate", "meastime", "meastimeeasy", "meastimemsec",
                                               "measdatetime"};

std::string channelKey(std::int32_t number, const char* what) { return "ch" + std::to_string(number) + what; }

// The text after the last "." of a clock with milliseconds.
std::string millisecondsOf(std::string_view clock) {
  const auto point = clock.rfind('.');
  return point == std::string_view::npos ? std::string() : std::string(clock.substr(point + 1));
}

}  // namespace

void TemplateFill::writeChannelsAndSamples(TemplateFamily& family) {
  services::ProgramContext& context = engine_.program;
  const auto& options = context.options;
  family.readChannelHeads([this] { setStep(engine::kStepChannelHead); });
  const std::vector<TemplateChannel> channels = family.channelTable();

  setStep(kStepAnchors);
  std::vector<CellAnchor> anchors;
  const auto find = [&](const std::string& key) {
    const auto anchor = findAnchor(excel_, key);
    stopIfLost();
    anchors.push_back(*anchor);
  };
  for (const char* key : kTimeKeys) find(key);
  // Each channel's alarm-state anchor comes right after its data anchor.
  const bool alarmStates = family.alarmStates();
  std::vector<CellAnchor> alarmAnchors;
  for (const auto& channel : channels) {
    find(channelKey(channel.number, "data"));
    if (!alarmStates) continue;
    find(channelKey(channel.number, "al"));
    alarmAnchors.push_back(anchors.back());
    anchors.pop_back();
  }
  const std::string insertText = services::fkt_translatemsg(context, "insertvalue");

  const DataLayout layout = family.dataLayout();
  if (layout == DataLayout::None) return;
  for (const auto& channel : channels) {
    writeKeys({{channelKey(channel.number, "no"), "CH" + std::to_string(channel.number)},
               {channelKey(channel.number, "name"), channel.name},
               {channelKey(channel.number, "unit"), channel.unit}});
  }

  const engine::ChannelSelection selection(options.channellist);
  if (options.scaleinfoinclusive) {
    // Channel 0 carries the headings; an event file writes them, a display file only its selected channels.
    std::vector<TemplateChannel> rows{family.channelHeadings()};
    rows.insert(rows.end(), channels.begin(), channels.end());
    for (const auto& row : rows) {
      if (layout == DataLayout::Display && !selection.fkt_showchannel(row.number)) continue;
      writeKeys({{channelKey(row.number, "color"), row.colour},
                 {channelKey(row.number, "scaleflag"), static_cast<double>(row.scaleKind)},
                 {channelKey(row.number, "scalemin"), row.scaleMin},
                 {channelKey(row.number, "scalemax"), row.scaleMax},
                 {channelKey(row.number, "zonemin"), row.zoneMin},
                 {channelKey(row.number, "zonemax"), row.zoneMax},
                 {channelKey(row.number, "logmin"), static_cast<double>(row.logMin)},
                 {channelKey(row.number, "logmax"), static_cast<double>(row.logMax)}});
    }
  }
  if (!options.measurementsinclusive) return;

  // The data anchors that take values: every channel of an event file, the
  // selected ones of a display file (minimum, and maximum beside it).
  std::vector<std::size_t> written;
  for (std::size_t p = 0; p < channels.size(); ++p) {
    if (layout == DataLayout::Event || selection.fkt_showchannel(channels[p].number)) written.push_back(p);
  }
  const std::size_t records = family.beginSamples();
  const bool inWindowOnly = engine::wholeNumber(options.TimeSelect) == 1;
  std::size_t s = 0;        // records so far
  std::size_t skipped = 0;  // outside the time window
  struct Row {
    std::size_t r;       // in the block
    std::int32_t offset;  // from the anchor, 1 for its own row
  };
  std::vector<Row> rows;
  const auto write = [&](const CellAnchor& anchor, const SheetValue& value, std::int32_t offset, std::int32_t column) {
    writeAtAnchor(excel_, anchor, value, offset, column);
    stopIfLost();
  };
  for (std::size_t count = family.nextSamples(); count > 0; count = family.nextSamples()) {
    engine::stopIfInterrupted(engine_);
    rows.clear();
    for (std::size_t r = 0; r < count; ++r) {
      ++s;
      if (inWindowOnly) {
        bool inside = false;
        services::sub_checktimewindow(std::string(family.sampleTime(r).substr(0, kClockLength)), options.TimeStart,
                                      options.TimeStop, inside);
        if (!inside) {
          ++skipped;
          continue;
        }
      }
      rows.push_back({r, static_cast<std::int32_t>(s - skipped)});
      if (s % kProgressEvery == 0) status(insertText + " " + std::to_string(s) + "/" + std::to_string(records));
    }
    // Column by column, so that each anchor's run of rows goes as one block.
    for (const Row& row : rows) write(anchors[kMeasDate], std::string(family.sampleDate(row.r)), row.offset, 0);
    for (const Row& row : rows) write(anchors[kMeasTime], std::string(family.sampleTime(row.r)), row.offset, 0);
    for (const Row& row : rows) write(anchors[kMeasTimeEasy], std::string(family.sampleClock(row.r)), row.offset, 0);
    for (const Row& row : rows) write(anchors[kMeasTimeMsec], millisecondsOf(family.sampleTime(row.r)), row.offset, 0);
    for (const Row& row : rows) {
      write(anchors[kMeasDateTime],
            std::string(family.sampleDate(row.r)) + " " + std::string(family.sampleClock(row.r)), row.offset, 0);
    }
    for (const std::size_t p : written) {
      const CellAnchor& anchor = anchors[kTimeSlots + p];
      if (anchor.sheet > 0) {
        for (const Row& row : rows) {
          if (layout == DataLayout::Event) {
            write(anchor, family.sampleValue(p, row.r, SampleField::Value), row.offset, 0);
          } else {
            write(anchor, family.sampleValue(p, row.r, SampleField::Minimum), row.offset, 0);
            write(anchor, family.sampleValue(p, row.r, SampleField::Maximum), row.offset, 1);
          }
        }
      }
      if (alarmStates && alarmAnchors[p].sheet > 0) {
        for (const Row& row : rows) write(alarmAnchors[p], family.sampleAlarmState(p, row.r), row.offset, 0);
      }
    }
    // Each block goes to the office as one piece, so that a signal waits for
    // one block at most and the writes held never grow with the recording.
    engine::stopIfInterrupted(engine_);
    sendWrites();
    letMessagesRun();
  }
}

}  // namespace qm::templates
