/*
 * Implements the Teal list family that serves the separate alarm and message workbook and is the
 * base of the main Teal family. Every read goes through the one TealReading member. headerKeys
 * extends the shared recorder keys with the operation log, alarm and event counts, while alarmRow
 * and messageRow build values that line up with their column tables. writeMoreLists writes the
 * operation log and the three signatures through the TemplateFill it is given.
 */
#include "app/template/teal/teal_lists.h"

#include "app/services/program/program_context.h"
#include "app/template/recorder_header_keys.h"
#include "app/template/template_fill.h"

namespace qm::templates {
namespace {

using platform::SheetValue;

// Signature keys are numbered 1 to 3, while the reading is indexed 0 to 2.
constexpr std::int32_t kSignatures = 3;

// A release or acknowledgement the binding reports as none stays empty.
SheetValue numberOrEmpty(const std::optional<std::int32_t>& value) {
  // An empty optional gives an empty cell, and 7 gives the number 7.
  return value ? keyNumber(*value) : SheetValue{};
}

}  // namespace

TealLists::TealLists(engine::EngineContext& engine, const std::string& source)
    : context_(engine.program), reading_(engine, source) {}

void TealLists::reset() { reading_.reset(); }

std::optional<services::ReportedError> TealLists::readHeader() { return reading_.readHeader(); }

void TealLists::closeSource() { reading_.closeSource(); }

// `separateWorkbook` is ignored, so both workbooks get "eventcount" here. This is why
// listsWriteEventCount returns false.
std::vector<KeyValue> TealLists::headerKeys(bool /*separateWorkbook*/) const {
  const auto& h = reading_.header();
  // No family counts are passed, so "validdatacount" directly follows "mathchannelcount".
  std::vector<KeyValue> keys = recorderHeaderKeys(h, damaged());
  keys.insert(keys.end(), {{"operatinglogcount", keyNumber(h.opelogcount)},
                           {"alarmcount", keyNumber(h.alarmcount)},
                           {"eventcount", keyNumber(h.eventcount)}});
  return keys;
}

const std::vector<ListColumn>& TealLists::alarmColumns() const {
  // There are fourteen columns, matched by alarmRow's fourteen values in the same order.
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
  const auto& a = reading_.alarm(k);
  // Only the end and acknowledgement record numbers may be absent. The other numbers are always
  // written as numbers.
  return {keyNumber(a.channel),  keyNumber(a.level), a.typeText,  a.typeShortText, a.onDate,
          a.onClock,              keyNumber(a.onRecord), a.offDate, a.offClock,     numberOrEmpty(a.offRecord),
          a.ackDate,              a.ackClock,         numberOrEmpty(a.ackRecord), a.ackUser};
}

std::vector<SheetValue> TealLists::messageRow(std::int32_t k) {
  const auto& m = reading_.message(k);
  return {keyNumber(m.record), m.date, m.clock, keyNumber(m.number), m.text, m.user, m.inputTypeText};
}

void TealLists::writeMoreLists(TemplateFill& fill) {
  const auto& options = context_.options;
  // The header's count decides both whether the log is written and how many entries are read.
  const std::int32_t count = reading_.header().opelogcount;
  // The log needs both the option and at least one entry. With a count of 0, nothing is written,
  // not even the announcement.
  if (options.operatinloginclusive && count >= 1) {
    fill.announce("insertoperationlogs");
    static const std::vector<ListColumn> columns{{"opelogno"},     {"opelognoserial"}, {"opeconfigserial"},
                                                 {"opedatano"},    {"opedate"},        {"opetime"},
                                                 {"opeinputtype"}, {"opeaction"},      {"opeactionshort"},
                                                 {"opeusername"}};
    // All entries come from a single read, and the lambda indexes that vector by `k`.
    const std::vector<bindings::TealLogEntry> log = reading_.operatingLog(count);
    fill.writeRows(columns, count, [&log](std::int32_t k) {
      const auto& e = log[static_cast<std::size_t>(k)];
      return std::vector<SheetValue>{keyNumber(e.entryNumber), keyNumber(e.serialNumber),
                                     keyNumber(e.configSerialNumber), keyNumber(e.dataNumber),
                                     e.date, e.time, e.inputType, e.message, e.action, e.user};
    });
  }
  // Signatures depend only on their own option, not on whether the operation log was written.
  if (!options.signatureinclusive) return;
  for (std::int32_t n = 1; n <= kSignatures; ++n) {
    // `n` of 2 reads signature index 1 and writes keys such as "signname2".
    const bindings::TealSignature s = reading_.signature(n - 1);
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
