#include "app/template/teal/teal_lists.h"

#include "app/services/program/program_context.h"
#include "app/template/recorder_header_keys.h"
#include "app/template/template_fill.h"

namespace qm::templates {
namespace {

using platform::SheetValue;

constexpr std::int32_t kSignatures = 3;

// A release or acknowledgement the binding reports as none stays empty.
SheetValue numberOrEmpty(const std::optional<std::int32_t>& value) {
  return value ? keyNumber(*value) : SheetValue{};
}

}  // namespace

TealLists::TealLists(engine::EngineContext& engine, const std::string& source)
    : context_(engine.program),
      functions_(engine.tealFunctions),
      binding_(engine.program, engine.tealFunctions, engine.sorrelFunctions.DllSorreltoDateTime),
      source_(source) {}

TealLists::~TealLists() { closeSource(); }

void TealLists::reset() {
  closeSource();
  alarm_ = {};
  message_ = {};
  bindings::DllTealFileAccess::ClearTealInfo(header_, batch_);
}

bool TealLists::readHeader() {
  std::int32_t blockMask = 0;
  std::uint32_t handle = 0;
  const std::int32_t status = functions_.DllTealopenReadFile(source_.c_str(), &blockMask, &handle);
  if (status != TEAL_STATUS_OK || handle == 0) return false;
  handle_ = handle;
  if (binding_.TealGetInfo(handle_, source_, header_)) return true;
  engine::stopIfReported(binding_.failureReported());
  return false;
}

void TealLists::closeSource() {
  if (handle_ != 0) functions_.DllTealcloseReadFile(handle_);
  handle_ = 0;
}

std::vector<KeyValue> TealLists::headerKeys(bool /*separateWorkbook*/) const {
  const auto& h = header_;
  std::vector<KeyValue> keys = recorderHeaderKeys(h, damaged());
  keys.insert(keys.end(), {{"operatinglogcount", keyNumber(h.opelogcount)},
                           {"alarmcount", keyNumber(h.alarmcount)},
                           {"eventcount", keyNumber(h.eventcount)}});
  return keys;
}

const std::vector<ListColumn>& TealLists::alarmColumns() const {
  static const std::vector<ListColumn> columns{
      {"alchannelno"}, {"allevel"},   {"altype"}, {"altypeshort"}, {"alstartdate"}, {"alstarttime"}, {"alstartno"},
      {"alenddate"},   {"alendtime"}, {"alendno"}, {"alackdate"},  {"alacktime"},   {"alackno"},     {"alackuser"}};
  return columns;
}

const std::vector<ListColumn>& TealLists::messageColumns() const {
  static const std::vector<ListColumn> columns{{"evscanno"},  {"evdate"}, {"evtime"}, {"evmessageno"},
                                               {"evmessage"}, {"evuser"}, {"evtype"}};
  return columns;
}

std::vector<SheetValue> TealLists::alarmRow(std::int32_t k) {
  if (!binding_.TealGetAlarmInfo(handle_, source_, k, alarm_)) {
    engine::failRead(binding_.failureReported(), "TealGetAlarmInfo", "alarm", k);
  }
  const auto& a = alarm_;
  return {keyNumber(a.channel),  keyNumber(a.level), a.typeText,  a.typeShortText, a.onDate,
          a.onClock,              keyNumber(a.onRecord), a.offDate, a.offClock,     numberOrEmpty(a.offRecord),
          a.ackDate,              a.ackClock,         numberOrEmpty(a.ackRecord), a.ackUser};
}

std::vector<SheetValue> TealLists::messageRow(std::int32_t k) {
  if (!binding_.TealGetEventInfo(handle_, source_, k, message_)) {
    engine::failRead(binding_.failureReported(), "TealGetEventInfo", "message", k);
  }
  const auto& m = message_;
  return {keyNumber(m.record), m.date, m.clock, keyNumber(m.number), m.text, m.user, m.inputTypeText};
}

void TealLists::writeMoreLists(TemplateFill& fill) {
  const auto& options = context_.options;
  const std::int32_t count = header_.opelogcount;
  if (options.operatinloginclusive && count >= 1) {
    fill.announce("insertoperationlogs");
    static const std::vector<ListColumn> columns{{"opelogno"},     {"opelognoserial"}, {"opeconfigserial"},
                                                 {"opedatano"},    {"opedate"},        {"opetime"},
                                                 {"opeinputtype"}, {"opeaction"},      {"opeactionshort"},
                                                 {"opeusername"}};
    std::vector<bindings::TealLogEntry> log;
    if (!binding_.TealGetOperatingLogInf(handle_, source_, count, log)) {
      engine::failRead(binding_.failureReported(), "TealGetOperatingLogInf", "operation log entry", count);
    }
    log.resize(static_cast<std::size_t>(count));
    fill.writeRows(columns, count, [&log](std::int32_t k) {
      const auto& e = log[static_cast<std::size_t>(k)];
      return std::vector<SheetValue>{keyNumber(e.entryNumber), keyNumber(e.serialNumber),
                                     keyNumber(e.configSerialNumber), keyNumber(e.dataNumber),
                                     e.date, e.time, e.inputType, e.message, e.action, e.user};
    });
  }
  if (!options.signatureinclusive) return;
  for (std::int32_t n = 1; n <= kSignatures; ++n) {
    bindings::TealSignature s;
    if (!binding_.TealGetSignData(handle_, source_, n - 1, s)) {
      engine::failRead(binding_.failureReported(), "TealGetSignData", "signature", n - 1);
    }
    const std::string digit = std::to_string(n);
    fill.writeKeys({{"signname" + digit, s.signer},
                    {"signdate" + digit, s.date},
                    {"signtime" + digit, s.time},
                    {"signcomment" + digit, s.comment},
                    {"signhardw" + digit, s.hardwareId},
                    {"signsts" + digit, s.status}});
  }
}

}  // namespace qm::templates
