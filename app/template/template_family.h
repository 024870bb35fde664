// What the template filling sequence asks of a recorder family: its reads,
// its damage state, its key tables, its channel table, its data layout and
// samples, and its alarm and message lists. A family adds these hooks; the
// sequence, the sample section and the list writer are the same for all. A
// family with only its separate workbook so far has the list hooks alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/frame/converter_frame.h"
#include "app/services/reports/error_report.h"
#include "platform/spreadsheet/spreadsheet_session.h"

namespace qm::templates {

// A single value and the key whose names take it.
struct KeyValue {
  std::string key;
  platform::SheetValue value;
};

// One channel of the file's table, as its keys show it.
struct TemplateChannel {
  std::int32_t number = 0;
  std::string name;
  std::string unit;
  std::string colour;
  std::int32_t scaleKind = 0;
  platform::SheetValue scaleMin;
  platform::SheetValue scaleMax;
  std::string zoneMin;
  std::string zoneMax;
  std::int32_t logMin = 0;
  std::int32_t logMax = 0;
};

// A list column: its key, and whether every anchor of it (one per sheet
// that carries it) takes the column rather than the first one alone. A
// column looked up only has its anchor found (its comment goes) and takes
// no value.
struct ListColumn {
  std::string key;
  bool everyAnchor = false;
  bool lookupOnly = false;
};

class TemplateFill;

// What the separate alarm and message workbook asks of a family: its reads,
// damage state, header keys and lists.
class ListFamily {
 public:
  virtual ~ListFamily() = default;

  // The procedure names the step texts and reports carry.
  virtual std::string separateProcedure() const = 0;
  virtual std::string listProcedure() const = 0;

  // Clears the state of an earlier file.
  virtual void reset() = 0;
  // Opens the file and reads its header; the reading's error when it cannot
  // be read.
  virtual std::optional<services::ReportedError> readHeader() = 0;
  // Closes the file when one is open; called on every exit.
  virtual void closeSource() = 0;
  virtual bool damaged() const = 0;
  // Reports a damaged file that is not forced, as the family's workbook does.
  virtual void reportDamaged(bool separateWorkbook, const std::string& source, const std::string& steptext) = 0;

  // The header keys in write order, a forced damaged file marked in them;
  // those of the separate workbook leave out what its list writer writes.
  virtual std::vector<KeyValue> headerKeys(bool separateWorkbook) const = 0;
  // Reads what the separate workbook's lists need before its header keys,
  // calling `beforeEachChannel` before each channel head read.
  virtual void readListHeads(const std::function<void()>& /*beforeEachChannel*/) {}

  virtual std::int32_t alarmcount() const = 0;
  virtual std::int32_t eventcount() const = 0;
  // Whether the list writer writes "eventcount" (else the header does).
  virtual bool listsWriteEventCount() const { return true; }
  virtual const std::vector<ListColumn>& alarmColumns() const = 0;
  virtual const std::vector<ListColumn>& messageColumns() const = 0;
  // Whether the message anchors are looked up (their comments go) also
  // when no message row follows.
  virtual bool messageAnchorsAlways() const { return false; }
  // Alarm or message k (from 0), one value per column.
  virtual std::vector<platform::SheetValue> alarmRow(std::int32_t k) = 0;
  virtual std::vector<platform::SheetValue> messageRow(std::int32_t k) = 0;
  // The family's sections after the messages.
  virtual void writeMoreLists(TemplateFill& /*fill*/) {}
};

// What the main workbook asks besides: its batch keys, channel table, data
// layout and samples.
class TemplateFamily : public virtual ListFamily {
 public:
  virtual std::string mainProcedure() const = 0;
  // What the main workbook's error reports put before the step text.
  virtual std::string reportPrefix() const { return {}; }

  // The error of a file read in full that still fails the main workbook (a
  // kind without samples while they are asked for); none else.
  virtual std::optional<services::ReportedError> fileError() const { return std::nullopt; }

  // The batch keys; none when the file has no batch.
  virtual std::vector<KeyValue> batchKeys() const = 0;

  // Reads every channel head, calling `beforeEach` before each one.
  virtual void readChannelHeads(const std::function<void()>& beforeEach) = 0;
  virtual std::vector<TemplateChannel> channelTable() const = 0;
  // The scale keys of channel number 0 (the headings of an event file).
  virtual TemplateChannel channelHeadings() const = 0;
  // Whether each channel has its alarm states under `ch<n>al`, beside its values.
  virtual bool alarmStates() const { return false; }
  virtual engine::DataLayout dataLayout() const = 0;
  // Starts the samples; the number of records.
  virtual std::size_t beginSamples() = 0;
  // The next block's records, 0 at the end.
  virtual std::size_t nextSamples() = 0;
  // Record r of the current block: date, clock with milliseconds, clock.
  virtual std::string_view sampleDate(std::size_t r) const = 0;
  virtual std::string_view sampleTime(std::size_t r) const = 0;
  virtual std::string_view sampleClock(std::size_t r) const = 0;
  virtual platform::SheetValue sampleValue(std::size_t position, std::size_t r, engine::SampleField field) const = 0;
  // The alarm state of record r of the channel (with alarmStates()).
  virtual platform::SheetValue sampleAlarmState(std::size_t /*position*/, std::size_t /*r*/) const { return {}; }
};

}  // namespace qm::templates
