/*
 * Routes every cell a converter writes to one of two outputs. For CSV, csvValue has CsvFields turn
 * the value into field text inside the row buffer. A row end appends the line and CR LF to lines_,
 * which reaches the file in one fwrite once it holds 256 KiB, or at closeCsv or destruction. For
 * the worksheet, worksheetValue picks a cell kind, alignment and format from the value type, reads
 * number texts in the regional format and hands the cell to ExcelFile::WriteValue. Failures of
 * both paths share fault_, which keeps only the first until openCsv or clearFault.
 */
#include "app/engine/outputs/cell_writer.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "app/services/reports/error_report.h"
#include "app/services/program/program_context.h"

namespace qm::engine {
namespace {

// The lines gathered before they go to the file in one write.
constexpr std::size_t kCsvChunk = 256 * 1024;
constexpr char kLineEnd[] = "\r\n";

// The worksheet form of each value type.
struct CellForm {
  // kind is the value kind WriteValue takes and alignment its alignment byte. formatIndex is a
  // position in the built-in format list ExcelFile writes when it creates a file.
  std::int32_t kind;
  std::int32_t alignment;
  std::int32_t formatIndex;
};

constexpr std::int32_t kFormatGeneral = 0;
constexpr std::int32_t kFormatThousandsTwoDecimals = 4;  // "#,##0.00"
constexpr std::int32_t kFormatShortDate = 12;             // "dd/mm/yy"

// An unknown value type gives no form, and worksheetValue then writes nothing. A date becomes a
// NUMBER cell with the date format, so it must arrive as a number or as a text that reads as one:
// type 12 gives kKindNumber, right-aligned, format 12.
std::optional<CellForm> cellForm(std::int32_t valueType) {
  switch (valueType) {
    case kValueText: return CellForm{kKindText, kAlignLeft, kFormatGeneral};
    case kValueInteger: return CellForm{kKindInteger, kAlignRight, kFormatGeneral};
    case kValueNumber: return CellForm{kKindNumber, kAlignRight, kFormatThousandsTwoDecimals};
    case kValueDate: return CellForm{kKindNumber, kAlignRight, kFormatShortDate};
    default: return std::nullopt;
  }
}

// Used only in messages: a number is shown with "." whatever the regional decimal symbol.
std::string valueText(const CellValue& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) return std::string(*text);
  return regionalNumberText(std::get<double>(value), ".");
}

std::string systemText(int error) { return std::generic_category().message(error); }

// What the sheet refused, for the error report.
std::string refusedCell(const ExcelFile& sheet, ExcelStatus status, std::int32_t row, std::int32_t column,
                        const CellValue& value) {
  const std::string rowText = std::to_string(row);
  const std::string columnText = std::to_string(column);
  if (isFileFault(status)) {
    return "the worksheet " + sheet.path().string() + " cannot be written at row " + rowText + ", column " +
           columnText + std::string(faultReason(status));
  }
  switch (status) {
    case ExcelStatus::Overflow:
      // Rows are checked before columns, so a cell beyond both is reported by its row; row 0 gives
      // "row 0 lies beyond the sheet".
      if (row < 1 || row > kSheetRows) {
        return "row " + rowText + " lies beyond the sheet (rows 1 to " + std::to_string(kSheetRows) +
               "): the cell in column " + columnText + " is not written";
      }
      if (column < 1 || column > kSheetColumns) {
        return "column " + columnText + " lies beyond the sheet (columns 1 to " + std::to_string(kSheetColumns) +
               "): the cell in row " + rowText + " is not written";
      }
      // Row and column are in range here, so one of the attribute bytes did not fit.
      return "the cell at row " + rowText + ", column " + columnText + " does not fit the sheet";
    case ExcelStatus::TypeMismatch:
      return "the cell at row " + rowText + ", column " + columnText + " is no number: \"" + valueText(value) + "\"";
    default:
      return "the cell at row " + rowText + ", column " + columnText + " cannot be written to the worksheet";
  }
}

}  // namespace

CellWriter::CellWriter(services::ProgramContext& context, ExcelFile& sheet, const HeldOutputs& outputs)
    : context_(context), sheet_(sheet), outputs_(outputs) {}

CellWriter::~CellWriter() {
  if (csv_ == nullptr) return;
  // Flushes unless a fault already ended the file. The results of the write and of fclose are
  // discarded, so only closeCsv reports a failure at the end.
  if (!fault_) writeBuffered();
  std::fclose(csv_);
}

void CellWriter::openCsv(const std::filesystem::path& path) {
  // An open file is finished first; any fault its close notes is cleared next, so the fault
  // describes the new file only.
  if (csv_ != nullptr) closeCsv();
  fault_.reset();
  csvPath_ = path;
  // The options hold still while a conversion runs.
  const auto& options = context_.options;
  // setFormat also forgets the texts remembered per column from the last output.
  fields_.setFormat({options.listseparator, options.decseparator, context_.startup.DecimalSymbol,
                     context_.startup.ThousandSeparator});
  lines_.clear();
  csv_ = outputs_.openStreamForWriting(path);
  if (csv_ == nullptr) {
    const int error = errno;
    noteFault(statusFromErrno(error, ExcelStatus::PathFileAccess),
              "the CSV output " + path.string() + " cannot be created: " + systemText(error));
    return;
  }
  // The lines are buffered here already.
  std::setvbuf(csv_, nullptr, _IONBF, 0);
  // Room for a full chunk plus the line that crosses it, so appending seldom reallocates.
  lines_.reserve(kCsvChunk * 2);
}

bool CellWriter::closeCsv() {
  if (csv_ == nullptr) return false;
  // Closing writes what the buffer still holds: a full disk often shows only here.
  int error = fault_ ? 0 : writeBuffered();
  lines_.clear();  // after a lost line nothing more goes out
  // A close error counts only when the write itself succeeded, so the first cause is kept.
  if (std::fclose(csv_) != 0 && error == 0) error = errno;
  csv_ = nullptr;
  if (error != 0) {
    noteFault(statusFromErrno(error, ExcelStatus::DeviceIo),
              "the CSV output " + csvPath_.string() + " cannot be closed: " + systemText(error));
  }
  // The fault is shared with the worksheet path, so a refused worksheet cell since openCsv also
  // makes this false.
  return error == 0 && !fault_;
}

int CellWriter::writeBuffered() {
  int error = 0;
  // A short write counts as a failure; if errno is left at 0, it is reported as EIO.
  if (!lines_.empty() && std::fwrite(lines_.data(), 1, lines_.size(), csv_) != lines_.size()) {
    error = errno != 0 ? errno : EIO;
  }
  // The buffer is cleared even after a failed write, so those lines are lost rather than retried.
  lines_.clear();
  return error;
}

void CellWriter::noteFault(ExcelStatus number, std::string what) {
  if (!fault_) fault_ = OutputFault{number, std::move(what)};
}

RegionalNumberFormat CellWriter::regional() const {
  return {context_.startup.DecimalSymbol, context_.startup.ThousandSeparator};
}

void CellWriter::fkt_convertsetvalue(std::int16_t iFileFormat, std::int32_t iColum, std::int32_t iRow,
                                     const CellValue& vValue, bool bNewLine, std::int32_t iValueType) {
  try {
    // An unknown format is logged and writes nothing. The catch turns every exception, including
    // the one thrown when a row ends with no CSV open, into an error-log entry with the call's
    // arguments.
    switch (iFileFormat) {
      case kOutputCsv: csvValue(iColum, iRow, vValue, bNewLine, iValueType); return;
      case kOutputWorksheet: worksheetValue(iColum, iRow, vValue, iValueType); return;
      default: services::sub_errorlog(context_, "fkt_convertsetvalue() - Dateiformat fehlerhaft", "");
    }
  } catch (...) {
    // A non-negative type gets a leading blank: 4 gives " 4", -1 gives "-1".
    const std::string typeText = (iValueType >= 0 ? " " : "") + std::to_string(iValueType);
    services::sub_errorlog(context_,
                           "fkt_convertsetvalue(iFileFormat:" + std::to_string(iFileFormat) +
                               ",iColum:" + std::to_string(iColum) + ",iRow:" + std::to_string(iRow) +
                               ",vValue:" + valueText(vValue) + ",iValueType:" + typeText,
                           "", services::currentError(0));
  }
}

void CellWriter::csvValue(std::int32_t iColum, std::int32_t iRow, const CellValue& vValue, bool bNewLine,
                          std::int32_t iValueType) {
  // A row or column of 0 places nothing, but a row end in the same call still goes through.
  if (iColum != 0 && iRow != 0) {
    try {
      // An out_of_range from the row buffer is logged, and the row carries on without this cell.
      row_.insert(iColum, [&](std::string& text) { fields_.append(text, iColum, vValue, iValueType); });
    } catch (const std::out_of_range&) {
      services::sub_errorlog(context_, "ArrayInsert()", "", services::currentError(0));
    }
  }
  if (!bNewLine) return;
  if (csv_ == nullptr) throw std::logic_error("bad file number: no CSV output is open");
  // After a lost line the file ends: later lines would hide the gap.
  if (fault_) {
    // The row is emptied so that its cells do not spill into the next one.
    row_.reset();
    return;
  }
  row_.appendLine(fields_.format().listSeparator, lines_);
  lines_ += kLineEnd;
  // The line that brings lines_ to 262144 bytes triggers one write of everything gathered.
  if (lines_.size() < kCsvChunk) return;
  if (const int error = writeBuffered(); error != 0) {
    noteFault(statusFromErrno(error, ExcelStatus::DeviceIo),
              "the CSV output " + csvPath_.string() + " cannot be written: " + systemText(error));
  }
}

void CellWriter::worksheetValue(std::int32_t iColum, std::int32_t iRow, const CellValue& vValue,
                                std::int32_t iValueType) {
  const auto form = cellForm(iValueType);
  if (iColum == 0 || iRow == 0 || !form) return;
  CellValue value = vValue;
  // Only texts bound for a number kind are converted; a blank one means an empty cell and no
  // fault.
  if (const auto* text = std::get_if<std::string_view>(&vValue); text != nullptr && form->kind != kKindText) {
    if (trimmedBlanks(*text).empty()) return;
    // A text that is no number stays a text: the sheet refuses it as a type mismatch.
    if (const auto number = readRegionalNumber(*text, regional())) value = *number;
  }
  const ExcelStatus status = sheet_.WriteValue(form->kind, 0, form->alignment, 0, iRow, iColum, value, form->formatIndex);
  // The original value is passed, so the message shows the text as the converter gave it.
  if (status != ExcelStatus::Ok) noteFault(status, refusedCell(sheet_, status, iRow, iColum, vValue));
}

}  // namespace qm::engine
