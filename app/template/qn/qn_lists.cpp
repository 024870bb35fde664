/*
 * Adapts a QNReading to the ListFamily interface. The reading holds the open file, and these
 * methods build the header key table and the alarm-setting and mark rows from it. The header keys
 * are all listed here rather than taken from the shared recorder keys, and keys the QN header has
 * no value for get empty text or a numeric zero. Each row builder returns its values in the order
 * of its column list.
 */
#include "app/template/qn/qn_lists.h"

#include "app/template/recorder_header_keys.h"

namespace qm::templates {

using platform::SheetValue;

QNLists::QNLists(engine::EngineContext& engine, const std::string& source) : reading_(engine, source) {}

void QNLists::reset() { reading_.reset(); }

std::optional<services::ReportedError> QNLists::readHeader() { return reading_.readHeader(); }

void QNLists::closeSource() { reading_.closeSource(); }

std::vector<KeyValue> QNLists::headerKeys(bool separateWorkbook) const {
  const auto& h = reading_.header();
  // timechange, startedby, stoppedby and triggertime have no QN source and stay empty texts;
  // mathchannelcount and triggerpoint are numeric zeros.
  std::vector<KeyValue> keys{{"recordertype", h.recordertype},
                             {"serialno", h.serialno},
                             {"filemessage", h.filemessage},
                             {"starttime", reading_.starttime()},
                             {"endtime", reading_.endtime()},
                             {"timechange", ""},
                             {"startedby", ""},
                             {"stoppedby", ""},
                             {"startingcond", h.startreason},
                             {"dividingcond", h.stopreason},
                             {"measchannelcount", keyNumber(h.measchannelcount)},
                             {"mathchannelcount", keyNumber(0)},
                             {"validdatacount", separateWorkbook ? keyNumber(h.maxdatacount) : h.validdatacount},
                             {"samplerate", h.samplerate},
                             {"triggertime", ""},
                             {"triggerpoint", keyNumber(0)},
                             {"groupname", h.groupname},
                             {"filetype", h.filetype}};
  const std::vector<KeyValue> qnKeys{{"filestatus", h.filestatus},
                                     {"post", h.post},
                                     {"creator", h.creator},
                                     {"unitnum", keyNumber(h.unitnum)}};
  // The separate workbook's keys end in filestatus, post, creator, unitnum and alarmcount, with no
  // eventcount. The main workbook's end in alarmcount, eventcount, filestatus, post, creator and
  // unitnum.
  if (separateWorkbook) {
    keys.insert(keys.end(), qnKeys.begin(), qnKeys.end());
    keys.push_back({"alarmcount", keyNumber(h.alarmcount)});
  } else {
    keys.push_back({"alarmcount", keyNumber(h.alarmcount)});
    keys.push_back({"eventcount", keyNumber(h.eventcount)});
    keys.insert(keys.end(), qnKeys.begin(), qnKeys.end());
  }
  return keys;
}

const std::vector<ListColumn>& QNLists::alarmColumns() const {
  // Five columns, matching alarmRow's five values in order.
  static const std::vector<ListColumn> columns{
      {"alchannelno"}, {"altype"}, {"altypeshort"}, {"alarmonvalue"}, {"alarmoffvalue"}};
  return columns;
}

const std::vector<ListColumn>& QNLists::messageColumns() const {
  // Four columns, matching messageRow in order: text, kind text, group and colour.
  static const std::vector<ListColumn> columns{{"evmessage"}, {"evtype"}, {"evgroup"}, {"evcolor"}};
  return columns;
}

std::vector<SheetValue> QNLists::alarmRow(std::int32_t k) {
  // The channel and the on and off values pass through keyNumber, and the type texts pass as they
  // stand.
  const auto& setting = reading_.alarmSetting(k);
  return {keyNumber(setting.channel), setting.typeText, setting.typeShort, keyNumber(setting.onValue),
          keyNumber(setting.offValue)};
}

std::vector<SheetValue> QNLists::messageRow(std::int32_t k) {
  const auto& mark = reading_.mark(k);
  // Group and colour become numbers; the text and kind text pass as they stand.
  return {mark.text, mark.kindText, keyNumber(mark.group), keyNumber(mark.colour)};
}

}  // namespace qm::templates
