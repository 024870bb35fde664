#include "app/template/lumo/lumo_lists.h"

#include "app/engine/frame/converter_frame.h"
#include "app/template/recorder_header_keys.h"

namespace qm::templates {

using platform::SheetValue;

LumoLists::LumoLists(engine::EngineContext& engine, const std::string& source)
    : binding_(engine.program, engine.lumoFunctions), source_(source) {}

void LumoLists::reset() {
  closeSource();
  header_ = {};
  batch_ = {};
  numbers_.clear();
  alarm_ = {};
  message_ = {};
}

bool LumoLists::readHeader() {
  hold_.emplace(binding_, source_);
  std::int32_t commentCount = 0;
  if (binding_.LumoGetInfo(source_, header_) && binding_.LumoGetBatchInfo(source_, header_, batch_, commentCount)) {
    return true;
  }
  engine::stopIfReported(binding_.failureReported());
  return false;
}

std::vector<KeyValue> LumoLists::headerKeys(bool /*separateWorkbook*/) const {
  const auto& h = header_;
  std::vector<KeyValue> keys = recorderHeaderKeys(h, damaged(),
                                                  {{"extchannelcount", keyNumber(h.extchannelcount)},
                                                   {"ctrlchannelcount", keyNumber(h.ctrlchannelcount)}});
  keys.insert(keys.end(), {{"ctrleventcount", keyNumber(h.ctrlmodecount)},
                           {"pveventcount", keyNumber(h.pveventcount)},
                           {"alarmcount", keyNumber(h.alarmcount)}});
  return keys;
}

void LumoLists::readListHeads(const std::function<void()>& beforeEachChannel) {
  numbers_.clear();
  for (std::int32_t index = 0;; ++index) {
    beforeEachChannel();
    bindings::LumoChannelHead channel;
    const bindings::LumoTableRead read = binding_.LumoGetChDataInfo(source_, index, channel);
    if (read == bindings::LumoTableRead::kPastEnd) return;
    if (read == bindings::LumoTableRead::kFailed) {
      engine::failRead(binding_.failureReported(), "LumoGetChDataInfo", "channel", index);
    }
    numbers_.push_back(channel.number);
  }
}

const std::vector<ListColumn>& LumoLists::alarmColumns() const {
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

std::vector<SheetValue> LumoLists::alarmRow(std::int32_t k) {
  if (!binding_.LumoGetAlarmInfo(source_, k, alarm_)) {
    engine::failRead(binding_.failureReported(), "LumoGetAlarmInfo", "alarm", k);
  }
  const auto& a = alarm_;
  // The number of the channel at the alarm's table position; 0 for none.
  const bool named = a.channel >= 1 && static_cast<std::size_t>(a.channel) <= numbers_.size();
  const std::int32_t channel = named ? numbers_[static_cast<std::size_t>(a.channel) - 1] : 0;
  return {keyNumber(channel),    keyNumber(a.level),     a.typeText, a.typeShortText, a.onDate,
          a.onClock,             keyNumber(a.onRecord),  a.offDate,  a.offClock,      keyNumber(a.offRecord),
          a.ackDate,             a.ackClock,             keyNumber(a.ackRecord), a.ackAction, a.action};
}

std::vector<SheetValue> LumoLists::messageRow(std::int32_t k) {
  if (!binding_.LumoGetEventInfo(source_, k, message_)) {
    engine::failRead(binding_.failureReported(), "LumoGetEventInfo", "message", k);
  }
  const auto& m = message_;
  return {keyNumber(m.record), m.date, m.clock, keyNumber(m.number), m.text, m.user, m.kindText, keyNumber(m.group)};
}

}  // namespace qm::templates
