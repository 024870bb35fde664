/*
 * Adapts a LumoReading to the ListFamily interface. The reading holds the source, and these
 * methods turn its header, alarms and messages into key tables and sheet rows. headerKeys,
 * alarmcount and eventcount all read reading_.header(), so they reflect whatever readHeader last
 * loaded. Each column list is paired with a row builder by position, so a row holds as many values
 * as its column list has keys, in the same order.
 */
#include "app/template/lumo/lumo_lists.h"

#include "app/template/recorder_header_keys.h"

namespace qm::templates {

using platform::SheetValue;

LumoLists::LumoLists(engine::EngineContext& engine, const std::string& source) : reading_(engine, source) {}

void LumoLists::reset() { reading_.reset(); }

std::optional<services::ReportedError> LumoLists::readHeader() { return reading_.readHeader(); }

void LumoLists::closeSource() { reading_.closeSource(); }

// Starts from the shared recorder keys plus the two Lumo channel counts, then appends the event
// counts in an order that depends on the workbook. The separate workbook gets ctrleventcount,
// pveventcount and alarmcount, with no eventcount. The main one gets alarmcount, eventcount,
// ctrleventcount and pveventcount. ctrleventcount takes its number from the header's
// ctrlmodecount.
std::vector<KeyValue> LumoLists::headerKeys(bool separateWorkbook) const {
  const auto& h = reading_.header();
  std::vector<KeyValue> keys = recorderHeaderKeys(h, damaged(),
                                                  {{"extchannelcount", keyNumber(h.extchannelcount)},
                                                   {"ctrlchannelcount", keyNumber(h.ctrlchannelcount)}});
  if (separateWorkbook) {
    keys.insert(keys.end(), {{"ctrleventcount", keyNumber(h.ctrlmodecount)},
                             {"pveventcount", keyNumber(h.pveventcount)},
                             {"alarmcount", keyNumber(h.alarmcount)}});
  } else {
    keys.insert(keys.end(), {{"alarmcount", keyNumber(h.alarmcount)},
                             {"eventcount", keyNumber(h.eventcount)},
                             {"ctrleventcount", keyNumber(h.ctrlmodecount)},
                             {"pveventcount", keyNumber(h.pveventcount)}});
  }
  return keys;
}

void LumoLists::readListHeads(const std::function<void()>& beforeEachChannel) {
  reading_.readChannelHeads(beforeEachChannel);
}

const std::vector<ListColumn>& LumoLists::alarmColumns() const {
  // Built once on the first call and shared by every instance; this order is the order that
  // alarmRow must fill, fifteen columns in all.
  static const std::vector<ListColumn> columns{
      {"alchannelno"}, {"allevel"},   {"altype"},  {"altypeshort"}, {"alstartdate"}, {"alstarttime"},
      {"alstartno"},   {"alenddate"}, {"alendtime"}, {"alendno"},   {"alackdate"},   {"alacktime"},
      {"alackno"},     {"alackaction"}, {"alaction"}};
  return columns;
}

const std::vector<ListColumn>& LumoLists::messageColumns() const {
  static const std::vector<ListColumn> columns{{"evscanno"}, {"evdate"}, {"evtime"}, {"evmessageno"},
                                               {"evmessage"}, {"evuser"}, {"evtype"}, {"evgroupno"}};
  return columns;
}

// Gives fifteen values, one for each alarmColumns entry in the same order: numbers pass through
// keyNumber and texts pass as they stand. The channel number is asked of the reading for this
// alarm record, not taken from a field of the record itself.
std::vector<SheetValue> LumoLists::alarmRow(std::int32_t k) {
  const auto& a = reading_.alarm(k);
  return {keyNumber(reading_.alarmChannelNumber(a)), keyNumber(a.level), a.typeText, a.typeShortText, a.onDate,
          a.onClock, keyNumber(a.onRecord), a.offDate, a.offClock, keyNumber(a.offRecord),
          a.ackDate, a.ackClock, keyNumber(a.ackRecord), a.ackAction, a.action};
}

// Gives eight values matching messageColumns in order: scan record, date, time, message number,
// text, user, kind text and group.
std::vector<SheetValue> LumoLists::messageRow(std::int32_t k) {
  const auto& m = reading_.message(k);
  return {keyNumber(m.record), m.date, m.clock, keyNumber(m.number), m.text, m.user, m.kindText, keyNumber(m.group)};
}

}  // namespace qm::templates
