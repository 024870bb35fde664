#include "app/template/qn/qn_lists.h"

#include "app/engine/frame/converter_frame.h"

namespace qm::templates {
namespace {

using platform::SheetValue;

SheetValue number(double value) { return value; }

}  // namespace

QNLists::QNLists(engine::EngineContext& engine, const std::string& source)
    : functions_(engine.qnFunctions), binding_(engine.program, engine.qnFunctions), source_(source) {}

QNLists::~QNLists() { closeSource(); }

void QNLists::reset() {
  closeSource();
  info_ = {};
}

bool QNLists::readHeader() {
  std::uint32_t handle = 0;
  const std::int32_t status = functions_.DllQNOpenReadFile(source_.c_str(), &handle);
  if (status != 0 || handle == 0) return false;
  handle_ = handle;
  if (binding_.QNGetInfo(handle_, source_, info_)) return true;
  engine::stopIfReported(binding_.failureReported());
  return false;
}

void QNLists::closeSource() {
  if (handle_ != 0) functions_.DllQNCloseReadFile(&handle_);
  handle_ = 0;
}

std::vector<KeyValue> QNLists::headerKeys(bool /*separateWorkbook*/) const {
  const auto& h = info_;
  return {{"recordertype", h.recordertype},
          {"serialno", h.serialno},
          {"filemessage", h.filemessage},
          {"starttime", h.startdate + " " + h.startclock},
          {"endtime", h.enddate + " " + h.endclock},
          {"timechange", ""},
          {"startedby", ""},
          {"stoppedby", ""},
          {"startingcond", h.startreason},
          {"dividingcond", h.stopreason},
          {"measchannelcount", number(h.measchannelcount)},
          {"mathchannelcount", number(0)},
          {"validdatacount", number(h.maxdatacount)},
          {"samplerate", h.samplerate},
          {"triggertime", ""},
          {"triggerpoint", number(0)},
          {"groupname", h.groupname},
          {"filetype", h.filetype},
          {"filestatus", h.filestatus},
          {"post", h.post},
          {"creator", h.creator},
          {"unitnum", number(h.unitnum)},
          {"alarmcount", number(h.alarmcount)}};
}

const std::vector<ListColumn>& QNLists::alarmColumns() const {
  static const std::vector<ListColumn> columns{
      {"alchannelno"}, {"altype"}, {"altypeshort"}, {"alarmonvalue"}, {"alarmoffvalue"}};
  return columns;
}

const std::vector<ListColumn>& QNLists::messageColumns() const {
  static const std::vector<ListColumn> columns{{"evmessage"}, {"evtype"}, {"evgroup"}, {"evcolor"}};
  return columns;
}

std::vector<SheetValue> QNLists::alarmRow(std::int32_t k) {
  bindings::QNAlarmSetting setting;
  if (!binding_.QNGetAlarmInfo(handle_, source_, 0, k, setting)) {
    engine::failRead(binding_.failureReported(), "QNGetAlarmInfo", "alarm level", k);
  }
  return {number(setting.channel), setting.typeText, setting.typeShort, number(setting.onValue),
          number(setting.offValue)};
}

std::vector<SheetValue> QNLists::messageRow(std::int32_t k) {
  bindings::QNMark mark;
  if (!binding_.QNGetEventInfo(handle_, source_, k, mark)) {
    engine::failRead(binding_.failureReported(), "QNGetEventInfo", "mark", k);
  }
  return {mark.text, mark.kindText, number(mark.group), number(mark.colour)};
}

}  // namespace qm::templates
