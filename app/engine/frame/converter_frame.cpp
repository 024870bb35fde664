/*
 * run drives one conversion in a fixed order: open the output under target plus ".tmp", write the
 * title block, the family's header rows and sections, the channel head table and the data rows,
 * then close the output and print it. Every cell goes through write, which checks the cell writer
 * for a fault right after each cell and throws OutputFailure, so the first fault ends the run.
 * run's catch blocks each close the source and abandon the output, reporting at most once. Rows
 * are numbered as rowbase + userdefrows + rowcount, and nextRow only raises rowcount.
 */
#include "app/engine/frame/converter_frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "app/engine/frame/message_loop.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/languages/language_file.h"
#include "app/services/program/program_context.h"
#include "app/services/program/program_name.h"
#include "app/services/program/program_version.h"
#include "app/services/reports/status_list.h"
#include "app/services/helpers/time_window.h"
#include "fileio/file_descriptor.h"

namespace qm::engine {

// Position p of every row's values belongs to numbers[p]; channelColumns and channelRow index both
// by the same p, so addNumberNameUnit must be called once per channel in position order.
ChannelHeads ChannelHeads::numberNameUnit(std::size_t count) {
  ChannelHeads heads;
  heads.numbers.reserve(count);
  heads.rows = {{"Channel No", kValueInteger, {}}, {"Name", kValueText, {}}, {"Unit", kValueText, {}}};
  for (auto& row : heads.rows) row.values.reserve(count);
  return heads;
}

// Only for heads made by numberNameUnit: rows 0 to 2 are filled by index as number, name and unit.
void ChannelHeads::addNumberNameUnit(std::int32_t number, const std::string& name, const std::string& unit) {
  numbers.push_back(number);
  rows[0].values.push_back(std::to_string(number));
  rows[1].values.push_back(name);
  rows[2].values.push_back(unit);
}

namespace {

constexpr std::string_view kStepOutputOpen = " - Datei erstellen abgeschlossen/Daten werden jetzt convertiert...";
constexpr std::string_view kStepTriggerPoint =
    " - Daten werden jetzt convertiert...(Messzeitpunkt aus dem Triggerpunkt bestimmen)";
constexpr std::string_view kStepRecord = " - Daten werden jetzt convertiert...(Messwerte)";
constexpr char kDamagedNotice[] = "File damaged [CRC Error]";
constexpr char kVersionPrefix[] = "Version: ";
constexpr int kUserTexts = 4;
constexpr std::size_t kClockLength = 8;  // hh:mm:ss
constexpr std::size_t kProgressEvery = 10;
constexpr std::int32_t kPortrait = 1;
constexpr std::int32_t kLandscape = 2;

// The text case is a view into `value`, valid only while `value` lives; in writeSections the
// range-for keeps headerRows()'s vector alive for the whole loop.
CellValue view(const OwnedValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return std::string_view(*text);
  return std::get<double>(value);
}

// Major, minor and revision of the program, joined by ".".
std::string versionNumbers() {
  std::string text = services::versionText();
  // sizeof counts the terminating null, so the erase takes the 9 characters of "Version: " and
  // leaves e.g. "1.2.3".
  if (text.starts_with(kVersionPrefix)) text.erase(0, sizeof kVersionPrefix - 1);
  return text;
}

// Ends a conversion whose output failed; run() reports it once.
struct OutputFailure {
  OutputFault fault;
};

}  // namespace

// The exe name from fkt_exename and the version numbers, joined by one blank.
std::string softwareText(const services::ProgramContext& context) {
  return services::fkt_exename(context.program, false) + " " + versionNumbers();
}

// Each [file] userdefN key is read with an empty default, written back into the matching options
// member through `stored`, and returned in order 1 to 4.
std::array<std::string, kUserTexts> refreshUserTexts(services::ProgramContext& context) {
  auto& options = context.options;
  const services::clsINI ini(context.program);
  std::string* stored[kUserTexts] = {&options.userdef1, &options.userdef2, &options.userdef3, &options.userdef4};
  std::array<std::string, kUserTexts> texts;
  for (int k = 1; k <= kUserTexts; ++k) {
    *stored[k - 1] = ini.GetKeyValue("file", "userdef" + std::to_string(k), context.startup.optionfilepath, "");
    texts[k - 1] = *stored[k - 1];
  }
  return texts;
}

void stopIfReported(bool reported) {
  if (reported) throw ConversionStopped{};
}

void stopIfInterrupted(const EngineContext& engine) {
  if (engine.interruptSignal() != 0) throw ConversionStopped{};
}

// With `reported` set, ConversionStopped ends the run silently; otherwise the runtime_error
// reaches run's catch-all, which logs it, e.g. "proc: the library refused channel 3".
void failRead(bool reported, const char* procedure, const char* what, std::int32_t index) {
  stopIfReported(reported);
  throw std::runtime_error(std::string(procedure) + ": the library refused " + what + " " + std::to_string(index));
}

std::int16_t ConverterFrame::run(ConverterFamily& family, const std::string& source, const std::string& target,
                                 bool force) {
  services::ProgramContext& context = engine_.program;
  // Family and frame state are cleared before anything else, so nothing of the previous file
  // reaches this one's rows or step texts.
  family.reset();
  state_ = {};
  state_.proctext = family.procedureName() + "(" + source + " " + target + ")";
  state_.steptext = state_.proctext;
  state_.outputkind = static_cast<std::int16_t>(context.options.targetformat);
  if (state_.outputkind != kOutputCsv && state_.outputkind != kOutputWorksheet) {
    // No output can be made: fail at once rather than report every cell.
    services::sub_errorlog(context, state_.proctext + " - Datei öffnen fehlgeschlagen", "");
    // No output was opened yet, so there is nothing to abandon.
    return 1;
  }
  try {
    statusMessage("createfile");
    letMessagesRun();
    openOutput(target);
    setStep(kStepOutputOpen);
    statusMessage("startconverting");
    letMessagesRun();
    writeTitleBlock(source);

    // A header that cannot be read is logged with the step text of the moment, after the title
    // block is already written.
    if (const auto error = family.readHeader(*this)) {
      services::sub_errorlog(context, state_.steptext, "", *error);
      family.closeSource();
      abandonOutput();
      return 1;
    }
    // A damaged file without force keeps its output, title block and the notice closed normally,
    // but still returns 1.
    if (!force && family.damaged()) {
      nextRow();
      cell(state_.colbase, std::string_view(kDamagedNotice), kValueText, true);
      closeOutput();
      family.closeSource();
      return 1;
    }
    writeSections(family);
    // Only writeTables clears this, when the data rows are left out by option.
    bool dataWritten = true;
    writeTables(family, dataWritten);
    if (dataWritten || family.closeLineWithoutData()) {
      statusMessage("closefile");
      letMessagesRun();
    }
    family.closeSource();
    closeOutput();
    statusMessage("finished");
    letMessagesRun();
    // Printing comes after closeOutput, so it reads the finished ".tmp" file.
    print(family, target);
    return 0;
  } catch (const OutputFailure& failure) {
    // One report for the output, whatever else it would have refused.
    services::sub_errorlog(context, state_.steptext, "",
                           {static_cast<std::int32_t>(failure.fault.number), services::kProgramErrorSource,
                            failure.fault.what, 0});
    // A full disk under the output is no fault of the source: the entry
    // removes the output and leaves the source as it was.
    if (isFileFault(failure.fault.number)) engine_.targetFault = true;
    family.closeSource();
    abandonOutput();
    return 1;
  } catch (const ConversionStopped&) {
    family.closeSource();
    abandonOutput();
    return 1;
  } catch (...) {
    // Catches the runtime_error of failRead and every other exception, logged under the step text
    // of the step that threw.
    services::sub_errorlog(context, state_.steptext, "", services::currentError(0));
    family.closeSource();
    abandonOutput();
    return 1;
  }
}

// Rebuilt from proctext each time, so suffixes never pile up.
void ConverterFrame::setStep(std::string_view suffix) {
  state_.steptext = state_.proctext;
  state_.steptext += suffix;
}

// lineEnded_ lets channelRow know whether the row's last cell already ended the line.
void ConverterFrame::cell(std::int32_t column, const CellValue& value, std::int32_t valueType, bool lineEnd) {
  write(column, currentRow(), value, valueType, lineEnd);
  lineEnded_ = lineEnd;
}

// An empty cell at column and row 0 that only ends the line; it bypasses cell(), so lineEnded_ is
// left as it was.
void ConverterFrame::endLine() { write(0, 0, std::string_view(), kValueText, true); }

void ConverterFrame::write(std::int32_t column, std::int32_t row, const CellValue& value, std::int32_t valueType,
                           bool lineEnd) {
  engine_.cells.fkt_convertsetvalue(state_.outputkind, column, row, value, lineEnd, valueType);
  stopOnOutputFault();
}

void ConverterFrame::stopOnOutputFault() const {
  // The fault stays set until clearFault in openOutput, so only the first throw is reached before
  // run's catch takes over.
  if (const auto& fault = engine_.cells.fault()) throw OutputFailure{*fault};
}

void ConverterFrame::labelRow(std::string_view label, const CellValue& value, std::int32_t valueType) {
  nextRow();
  cell(state_.colbase, label, kValueText, false);
  cell(state_.colbase + 1, value, valueType, true);
}

void ConverterFrame::statusLine(const std::string& text) {
  if (engine_.program.runtime.runpageactive) services::fkt_lststatus(engine_.program, text);
}

void ConverterFrame::statusMessage(services::MessageId id) {
  if (engine_.program.runtime.runpageactive) statusLine(services::fkt_translatemsg(engine_.program, id));
}

void ConverterFrame::letMessagesRun() { engine::letMessagesRun(engine_.program.runtime); }

void ConverterFrame::openOutput(const std::string& target) {
  // No cell of an earlier, broken-off file may reach this one.
  engine_.cells.resetRow();
  engine_.cells.clearFault();
  // Both kinds are written under the temporary name; the conversion entry
  // renames the whole output into place.
  const std::string written = target + ".tmp";
  if (state_.outputkind == kOutputCsv) {
    engine_.cells.openCsv(written);
    stopOnOutputFault();
    return;
  }
  const std::string& sheet = written;
  // The worksheet reports its status directly rather than through the cell writer's fault, so each
  // failure is turned into OutputFailure here.
  if (const ExcelStatus created = engine_.excelFile.CreateFile(sheet); created != ExcelStatus::Ok) {
    throw OutputFailure{{created, "the worksheet " + sheet + " cannot be created" + std::string(faultReason(created))}};
  }
  // A font refused right after creation counts as a write fault of the sheet.
  if (const ExcelStatus font = engine_.excelFile.SetFont("Arial", 10, 0); font != ExcelStatus::Ok) {
    throw OutputFailure{{font, "the worksheet " + sheet + " cannot be written" + std::string(faultReason(font))}};
  }
}

void ConverterFrame::closeOutput() {
  engine_.cells.resetRow();
  if (state_.outputkind == kOutputCsv) {
    engine_.cells.closeCsv();
    stopOnOutputFault();
    return;
  }
  if (const ExcelStatus closed = engine_.excelFile.CloseFile(); closed != ExcelStatus::Ok) {
    throw OutputFailure{{closed, "the worksheet " + engine_.excelFile.path().string() + " cannot be closed" +
                                     std::string(faultReason(closed))}};
  }
}

// Neither close result is checked and stopOnOutputFault is not called, so this never throws out of
// run's catch blocks.
void ConverterFrame::abandonOutput() {
  engine_.cells.resetRow();
  if (state_.outputkind == kOutputCsv) {
    engine_.cells.closeCsv();
  } else {
    engine_.excelFile.CloseFile();
  }
}

void ConverterFrame::writeTitleBlock(const std::string& source) {
  services::ProgramContext& context = engine_.program;
  auto& options = context.options;
  // With rowcount 0 and userdefrows 0, "Filename" lands on row rowbase.
  state_.rowcount = 0;
  state_.rowbase = wholeNumber(options.row);
  state_.colbase = wholeNumber(options.col);
  cell(state_.colbase, std::string_view("Filename"), kValueText, false);
  cell(state_.colbase + 1, services::Cls_APIFile::GetFileName(source), kValueText, true);

  // The user texts may have changed since the options were loaded.
  const auto userTexts = refreshUserTexts(context);
  state_.userdefrows = 0;
  for (int k = 1; k <= kUserTexts; ++k) {
    const std::string& text = userTexts[k - 1];
    if (text.empty()) continue;
    // User texts go straight to rows rowbase+1 to rowbase+4 and userdefrows ends as the highest
    // non-empty one: with texts 1 and 3 set they fill rows rowbase+1 and rowbase+3, and "Software"
    // (rowcount 1) lands on rowbase+4.
    write(state_.colbase, state_.rowbase + k, text, kValueText, true);
    state_.userdefrows = k;
  }

  state_.rowcount = 1;
  cell(state_.colbase, std::string_view("Software"), kValueText, false);
  cell(state_.colbase + 1, softwareText(context), kValueText, true);
}

void ConverterFrame::writeSections(ConverterFamily& family) {
  const auto& options = engine_.program.options;
  for (const auto& row : family.headerRows()) labelRow(row.label, view(row.value), row.valueType);

  const std::int32_t alarms = family.alarmcount();
  labelRow("Alarms", static_cast<double>(alarms), kValueInteger);
  // Both sections need a nonzero count and their option; each opens with a spacer cell at
  // colbase+3 and closes with a blank row.
  if (alarms > 0 && options.alarminclusive) {
    setStep(kStepAlarms);
    nextRow();
    cell(state_.colbase + 3, std::string_view(" "), kValueText, true);
    family.writeAlarmRows(*this);
    nextRow();
    cell(state_.colbase, std::string_view(" "), kValueText, true);
  }

  const std::int32_t messages = family.eventcount();
  labelRow("Messages", static_cast<double>(messages), kValueInteger);
  if (messages > 0 && options.messageinclusive) {
    setStep(kStepMessages);
    nextRow();
    cell(state_.colbase + 3, std::string_view(), kValueText, true);
    family.writeMessageRows(*this);
    nextRow();
    cell(state_.colbase, std::string_view(" "), kValueText, true);
  }
  // Called for every family; the default hook writes nothing.
  family.writeBatchSection(*this);
}

std::vector<std::int32_t> ConverterFrame::channelColumns(const ChannelHeads& heads, DataLayout layout) const {
  // Built from the options at each call. Under "ALL" fkt_colpos falls back to p+1, so channels
  // then take columns by position.
  const ChannelSelection selection(engine_.program.options.channellist);
  std::vector<std::int32_t> columns(heads.numbers.size(), 0);
  for (std::size_t p = 0; p < columns.size(); ++p) {
    const std::int32_t number = heads.numbers[p];
    if (!selection.fkt_showchannel(number)) continue;
    const std::int32_t place = selection.fkt_colpos(number, static_cast<std::int32_t>(p + 1));
    // Date and time fill colbase and colbase+1; display needs two columns (min, max) per place.
    // With colbase 0 and place 2, event gives column 3, display gives columns 4 and 5.
    columns[p] = layout == DataLayout::Display ? state_.colbase + 2 * place : state_.colbase + 1 + place;
  }
  return columns;
}

template <typename WriteChannel>
void ConverterFrame::channelRow(const ChannelHeads& heads, const std::vector<std::int32_t>& columns,
                                WriteChannel write) {
  state_.rowend = false;
  for (std::size_t p = 0; p < columns.size(); ++p) {
    // Positions after the one holding lastchannel are never written, even if selected; with list
    // {"7","3"} a row stops at channel 7's position. Without lastchannel ("ALL") every position is
    // visited.
    if (state_.lastchannel && heads.numbers[p] == *state_.lastchannel) state_.rowend = true;
    if (columns[p] != 0) write(p, columns[p], state_.rowend);
    if (state_.rowend) break;
  }
  // Also when the row's last channel is not shown, so no row runs into the next.
  if (!lineEnded_) endLine();
}

void ConverterFrame::writeTables(ConverterFamily& family, bool& dataWritten) {
  // The channel heads are read before the layout is known, also for a file kind without a data
  // table.
  family.readChannelHeads(*this);
  setStep(kStepTriggerPoint);
  state_.lastchannel = ChannelSelection(engine_.program.options.channellist).lastchannel();
  engine_.cells.resetRow();

  const DataLayout layout = family.dataLayout();
  // No data table: dataWritten stays true, so the "closefile" line still shows.
  if (layout == DataLayout::None) return;
  setStep(family.headStepText());
  const ChannelHeads& heads = family.channelHeads();
  const std::vector<std::int32_t> columns = channelColumns(heads, layout);
  const std::int32_t c = state_.colbase;
  for (const auto& headRow : heads.rows) {
    nextRow();
    cell(c, headRow.label, kValueText, false);
    // The row buffer inserts the second label before the first; in a
    // worksheet it would only fall on the same cell again.
    if (headRow.labelTwice && state_.outputkind == kOutputCsv) cell(c, headRow.label, kValueText, false);
    // Each head row writes values[p] in the column chosen for position p, ending at lastchannel as
    // the data rows do.
    channelRow(heads, columns, [&](std::size_t p, std::int32_t column, bool end) {
      cell(column, headRow.values[p], headRow.valueType, end);
    });
  }

  // The head table is written either way; only the data head and rows are left out.
  if (family.dataFollowsOption() && !engine_.program.options.measurementsinclusive) {
    dataWritten = false;
    return;
  }
  nextRow();
  cell(c, std::string_view("date"), kValueText, false);
  cell(c + 1, std::string_view("time"), kValueText, false);
  // The data head's columns follow channelColumns' spacing: one "value" per event channel, "min"
  // and "max" side by side per display channel.
  channelRow(heads, columns, [&](std::size_t, std::int32_t column, bool end) {
    if (layout == DataLayout::Event) {
      cell(column, std::string_view("value"), kValueText, end);
    } else {
      cell(column, std::string_view("min"), kValueText, false);
      cell(column + 1, std::string_view("max"), kValueText, end);
    }
  });
  writeDataRows(family, columns);
}

void ConverterFrame::writeDataRows(ConverterFamily& family, const std::vector<std::int32_t>& columns) {
  services::ProgramContext& context = engine_.program;
  const auto& options = context.options;
  setStep(family.dataStepText());
  // The returned count only feeds the progress line's "r/records"; the loop runs until nextSamples
  // gives 0.
  const std::size_t records = family.beginSamples(*this);
  const ChannelHeads& heads = family.channelHeads();
  const DataLayout layout = family.dataLayout();
  // TimeSelect 1 keeps only records whose clock lies in the window from TimeStart to TimeStop.
  const bool inWindowOnly = wholeNumber(options.TimeSelect) == 1;
  const bool withMilliseconds = family.timesWithMilliseconds();
  const std::string insertText =
      context.runtime.runpageactive ? services::fkt_translatemsg(context, "insertvalue") : std::string();
  const std::int32_t c = state_.colbase;

  setStep(kStepRecord);
  std::size_t r = 0;  // records so far
  // r counts every record read, also those the window drops, so the progress count follows the
  // position in the file; it shows at records 10, 20 and so on when they pass the window.
  for (std::size_t count = family.nextSamples(); count > 0; count = family.nextSamples()) {
    stopIfInterrupted(engine_);
    for (std::size_t b = 0; b < count; ++b) {
      ++r;
      if (inWindowOnly) {
        bool inside = false;
        // Only the first 8 characters, hh:mm:ss, are checked, so milliseconds never affect the
        // window.
        services::sub_checktimewindow(std::string(family.sampleTime(b).substr(0, kClockLength)), options.TimeStart,
                                      options.TimeStop, inside);
        if (!inside) continue;
      }
      // The progress text is built only for a run page that shows it.
      if (r % kProgressEvery == 0 && context.runtime.runpageactive) {
        const char* blank = family.blankBeforeProgressCount() ? " " : "";
        statusLine(insertText + blank + std::to_string(r) + "/" + std::to_string(records));
      }
      nextRow();
      cell(c, family.sampleDate(b), kValueText, false);
      // The family's timesWithMilliseconds decides between the clock with and without
      // milliseconds.
      cell(c + 1, withMilliseconds ? family.sampleTime(b) : family.sampleClock(b), kValueText, false);
      channelRow(heads, columns, [&](std::size_t p, std::int32_t column, bool end) {
        if (layout == DataLayout::Event) {
          const SampleCell value = family.sampleValue(p, b, SampleField::Value);
          cell(column, value.value, value.valueType, end);
        } else {
          const SampleCell minimum = family.sampleValue(p, b, SampleField::Minimum);
          const SampleCell maximum = family.sampleValue(p, b, SampleField::Maximum);
          cell(column, minimum.value, minimum.valueType, false);
          cell(column + 1, maximum.value, maximum.valueType, end);
        }
      });
    }
  }
}

void ConverterFrame::print(const ConverterFamily& family, const std::string& target) {
  services::ProgramContext& context = engine_.program;
  const auto& options = context.options;
  if (!options.printfile) return;
  const std::string printText = context.runtime.runpageactive ? services::fkt_translatemsg(context, "printfile") : "";
  // A worksheet is never printed here; only the notice goes to the status list, a second time for
  // printer 2 where the family asks.
  if (state_.outputkind == kOutputWorksheet) {
    const std::string notice = printText + target + " not posible, only csv-format or Excel with template posible.";
    statusLine(notice);
    if (options.printfile2 && family.printNoticePerPrinter()) statusLine(notice);
    return;
  }
  // A nonzero printerorientationland gives landscape (2), anything else portrait (1).
  const std::int32_t orientation = options.printerorientationland != 0 ? kLandscape : kPortrait;
  const auto printOn = [&](const PrintTextFile& printer) {
    statusLine(printText + target + "...");
    letMessagesRun();
    // An unset printer still gets both status lines, but nothing is printed.
    if (printer) {
      // The output as this run wrote it, whatever stands at its name by now.
      const std::string written = target + ".tmp";
      const fileio::FileDescriptor output(engine_.outputs.openForReading(written));
      printer(written, output.get(), orientation);
    }
    statusLine(printText + target + " finished");
    letMessagesRun();
  };
  printOn(engine_.printing.PrintFile);
  // The second printer runs only with printfile2, after the first has finished.
  if (options.printfile2) printOn(engine_.printing.PrintFile2);
}

}  // namespace qm::engine
