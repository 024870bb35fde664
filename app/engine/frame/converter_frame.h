// The skeleton every direct converter runs (CSV or worksheet output): title
// block, header rows, alarm and message sections, channel head table and data
// rows filtered by the selected channels and the time window, then close and
// print. A family converter supplies only its reads and its own rows through
// the hooks of ConverterFamily.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/engine/frame/channel_selection.h"
#include "app/engine/outputs/csv_field.h"
#include "app/engine/frame/engine_context.h"
#include "app/services/reports/error_report.h"
#include "app/services/languages/message_ids.h"

namespace qm::engine {

// The module state the direct converters share.
struct ConvertState {
  std::string proctext;  // "<converter>(<source> <target>)"
  std::string steptext;  // proctext and the step that runs, for the error report
  std::int16_t outputkind = kOutputCsv;
  std::int32_t rowbase = 0;      // first output row
  std::int32_t colbase = 0;      // first output column
  std::int32_t userdefrows = 0;  // number of the last non-empty user text
  std::int32_t rowcount = 0;
  bool rowend = false;
  // The channel at which head and data rows end; none: every channel.
  std::optional<std::int32_t> lastchannel;
};

// A value a family hands over, owning its text.
using OwnedValue = std::variant<double, std::string>;

struct HeaderRow {
  std::string label;
  OwnedValue value;
  std::int32_t valueType = kValueText;
};

// One row of the channel head table: the label, then one value per channel.
struct ChannelHeadRow {
  std::string label;
  std::int32_t valueType = kValueText;
  std::vector<std::string> values;  // per channel position, from 0
  // The label goes into the first two CSV fields, before the channels.
  bool labelTwice = false;
};

struct ChannelHeads {
  std::vector<std::int32_t> numbers;  // the channel number per position
  std::vector<ChannelHeadRow> rows;

  // The heads of the families that show each channel's number, name and
  // unit; room for `count` channels.
  static ChannelHeads numberNameUnit(std::size_t count);
  // The next channel's head in those rows.
  void addNumberNameUnit(std::int32_t number, const std::string& name, const std::string& unit);
};

// Event layout: one value column per channel; display layout: minimum and
// maximum per channel; none: the file kind has no data table.
enum class DataLayout { None, Event, Display };
enum class SampleField { Value, Minimum, Maximum };

// A sample cell; an empty text where nothing was read.
struct SampleCell {
  CellValue value;
  std::int32_t valueType = kValueNumber;
};

// Step texts the frame sets; families name their own where they differ.
inline constexpr std::string_view kStepAlarms = " - Daten werden jetzt convertiert...(Alarme)";
inline constexpr std::string_view kStepMessages = " - Daten werden jetzt convertiert...(Meldungen)";
inline constexpr std::string_view kStepBatch = " - Daten werden jetzt convertiert...(Batchdaten)";
inline constexpr std::string_view kStepChannelHead = " - Daten werden jetzt convertiert...(Kanalheader definieren)";

// The step texts of the head rows and of the data rows, each for an event
// file and for a display file.
struct LayoutStepTexts {
  std::string_view headEvent;
  std::string_view headDisplay;
  std::string_view dataEvent;
  std::string_view dataDisplay;
  std::string_view head(DataLayout layout) const { return layout == DataLayout::Display ? headDisplay : headEvent; }
  std::string_view data(DataLayout layout) const { return layout == DataLayout::Display ? dataDisplay : dataEvent; }
};

// Those of the families that name the layouts by Vel's file kinds.
inline constexpr LayoutStepTexts kVelKindStepTexts = {
    " - Daten werden jetzt convertiert...(KanalKopfDaten schreiben *.vev)",
    " - Daten werden jetzt convertiert...(KanalKopfDaten schreiben *.vds)",
    " - Daten werden jetzt convertiert...(Messwerte lesen/schreiben *.vev)",
    " - Daten werden jetzt convertiert...(Messwerte lesen/schreiben *.vds)"};

class ConverterFrame;

// The program's file name and version, as the title blocks show them
// ("Quillmark 1.2.3").
std::string softwareText(const services::ProgramContext& context);
// [file] userdef1 to userdef4 read again from the option file into the
// options, so that a text saved since they were loaded reaches the output;
// the four texts in order.
std::array<std::string, 4> refreshUserTexts(services::ProgramContext& context);

// Ends the conversion with result 1 and no report of its own: thrown by a
// family hook whose read failed and has already been reported, or when the
// conversion was asked to end (the entry sees why).
struct ConversionStopped {};

// At the next row or block: ends the conversion when it was asked to end.
void stopIfInterrupted(const EngineContext& engine);

// For a family hook after a binding procedure: a read the binding has
// already reported ends the conversion without a second report.
void stopIfReported(bool reported);
// Ends the conversion after a read the library refused (procedure, what
// and its index name it in the report), without a second report when the
// binding reported it already.
[[noreturn]] void failRead(bool reported, const char* procedure, const char* what, std::int32_t index);

class ConverterFamily {
 public:
  virtual ~ConverterFamily() = default;

  // "fkt_<Family>convertCSVXLS".
  virtual std::string procedureName() const = 0;
  // Clears the family's state of an earlier file.
  virtual void reset() = 0;
  // Opens the reader and reads the header; the error when the file cannot
  // be read, which fails the conversion.
  virtual std::optional<services::ReportedError> readHeader(ConverterFrame& frame) = 0;
  // Closes the reader when one is open; called on every exit.
  virtual void closeSource() = 0;
  // The file failed its check; without force only a notice is written.
  virtual bool damaged() const { return false; }

  virtual std::vector<HeaderRow> headerRows() const = 0;
  virtual std::int32_t alarmcount() const = 0;
  virtual std::int32_t eventcount() const = 0;
  // The rows between the frame's spacer and closing rows.
  virtual void writeAlarmRows(ConverterFrame& /*frame*/) {}
  virtual void writeMessageRows(ConverterFrame& /*frame*/) {}
  virtual void writeBatchSection(ConverterFrame& /*frame*/) {}

  // Reads every channel head, setting the channel-head step per channel.
  virtual void readChannelHeads(ConverterFrame& frame) = 0;
  virtual const ChannelHeads& channelHeads() const = 0;

  virtual DataLayout dataLayout() const = 0;
  virtual std::string_view headStepText() const = 0;
  virtual std::string_view dataStepText() const = 0;
  // False when the data rows are written whatever [file] measurementsinclusive says.
  virtual bool dataFollowsOption() const { return true; }
  // True when the "closefile" status line is shown also while
  // measurementsinclusive leaves the data rows out.
  virtual bool closeLineWithoutData() const { return false; }
  // False when the progress line runs the record number straight on from
  // the "insertvalue" text.
  virtual bool blankBeforeProgressCount() const { return true; }
  // True when a worksheet output shows its "not posible" print line for
  // printer 2 as well.
  virtual bool printNoticePerPrinter() const { return false; }
  // Starts reading the samples of the channels; the number of records the
  // progress line counts to.
  virtual std::size_t beginSamples(ConverterFrame& frame) = 0;
  // Reads the next block of records (a few thousand at most), so that memory
  // stays flat however long the file; their number, 0 when none is left.
  virtual std::size_t nextSamples() = 0;
  // Record r (from 0) of the current block: date, clock with milliseconds,
  // clock without them.
  virtual std::string_view sampleDate(std::size_t r) const = 0;
  virtual std::string_view sampleTime(std::size_t r) const = 0;
  virtual std::string_view sampleClock(std::size_t r) const = 0;
  // The time column shows milliseconds; families decide it from their
  // numeric sample interval.
  virtual bool timesWithMilliseconds() const = 0;
  virtual SampleCell sampleValue(std::size_t position, std::size_t r, SampleField field) const = 0;
};

class ConverterFrame {
 public:
  explicit ConverterFrame(EngineContext& engine) : engine_(engine) {}

  // One conversion of `source` into "<target>.tmp" (CSV) or "<target>.xls";
  // 0 on success, 1 on failure (file unreadable, damaged without force, a
  // run-time error, a cell or write the output refused). The first fault of
  // the output (it cannot be created, written or closed, or the sheet
  // refuses a cell) ends the conversion with one error report; an output
  // that failed is not printed. A fault of the output file (no room left, a
  // write refused) also sets engine.targetFault.
  std::int16_t run(ConverterFamily& family, const std::string& source, const std::string& target, bool force);

  // For the family hooks.
  services::ProgramContext& program() { return engine_.program; }
  EngineContext& engine() { return engine_; }
  const ConvertState& state() const { return state_; }
  std::int32_t colbase() const { return state_.colbase; }
  void setStep(std::string_view suffix);
  // Starts the next row.
  void nextRow() { ++state_.rowcount; }
  // A cell of the current row.
  void cell(std::int32_t column, const CellValue& value, std::int32_t valueType, bool lineEnd);
  // Ends the current CSV line without a cell.
  void endLine();
  // The next row: the label at colbase, the value behind it, ending the row.
  void labelRow(std::string_view label, const CellValue& value, std::int32_t valueType);

 private:
  std::int32_t currentRow() const { return state_.rowbase + state_.userdefrows + state_.rowcount; }
  void statusLine(const std::string& text);
  void statusMessage(services::MessageId id);
  void letMessagesRun();
  // Every cell goes through here, so that the first fault of the output ends the conversion.
  void write(std::int32_t column, std::int32_t row, const CellValue& value, std::int32_t valueType, bool lineEnd);
  void stopOnOutputFault() const;
  void openOutput(const std::string& target);
  void closeOutput();
  // Closes the output of a conversion that failed, whatever the close gives.
  void abandonOutput();
  void writeTitleBlock(const std::string& source);
  void writeSections(ConverterFamily& family);
  void writeTables(ConverterFamily& family, bool& dataWritten);
  // The output column of each channel position, 0 for a channel not shown.
  std::vector<std::int32_t> channelColumns(const ChannelHeads& heads, DataLayout layout) const;
  // One head or data row over the channels; `write` writes position p with the line-end flag.
  template <typename WriteChannel>
  void channelRow(const ChannelHeads& heads, const std::vector<std::int32_t>& columns, WriteChannel write);
  void writeDataRows(ConverterFamily& family, const std::vector<std::int32_t>& columns);
  void print(const ConverterFamily& family, const std::string& target);

  EngineContext& engine_;
  ConvertState state_;
  bool lineEnded_ = false;  // the last cell written ended its line
};

// A direct converter's entry: one run of the frame with a `Family` made
// for the source.
template <typename Family>
std::int16_t convertWith(EngineContext& engine, const std::string& sourcePath, const std::string& targetPath,
                         bool force) {
  Family family(engine, sourcePath);
  ConverterFrame frame(engine);
  return frame.run(family, sourcePath, targetPath, force);
}

}  // namespace qm::engine
