/*
 * Writes converted values one cell at a time, either to a CSV file or through ExcelFile to a
 * worksheet, as fkt_convertsetvalue chooses by file format. CSV fields gather in row_ by column
 * and go out as one CRLF line when the caller sets bNewLine. So openCsv must come before the first
 * line ends, and closeCsv tells whether every line reached the file. Worksheet cells are written
 * at once, in the kind, alignment and number format of their value type. Exceptions from either
 * path are logged with the call's arguments.
 */
#include "app/engine/cell_writer.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "app/services/error_report.h"
#include "app/services/program_context.h"

namespace qm::engine {
namespace {

// Full buffering with this size lets many short lines go out in few writes.
constexpr std::size_t kCsvBuffer = 256 * 1024;
constexpr char kLineEnd[] = "\r\n";

// The worksheet form of each value type.
struct CellForm {
  std::int32_t kind;
  std::int32_t alignment;
  std::int32_t formatIndex;
};

constexpr std::int32_t kFormatGeneral = 0;
constexpr std::int32_t kFormatThousandsTwoDecimals = 4;  // "#,##0.00"
constexpr std::int32_t kFormatShortDate = 12;             // "dd/mm/yy"

std::optional<CellForm> cellForm(std::int32_t valueType) {
  switch (valueType) {
    case kValueText: return CellForm{kKindText, kAlignLeft, kFormatGeneral};
    case kValueInteger: return CellForm{kKindInteger, kAlignRight, kFormatGeneral};
    case kValueNumber: return CellForm{kKindNumber, kAlignRight, kFormatThousandsTwoDecimals};
    // Dates go out as numbers, and only the short date format shows them as dates.
    case kValueDate: return CellForm{kKindNumber, kAlignRight, kFormatShortDate};
    default: return std::nullopt;
  }
}

std::string valueText(const CellValue& value) {
  if (const auto* text = std::get_if<std::string_view>(&value)) return std::string(*text);
  return regionalNumberText(std::get<double>(value), ".");
}

}  // namespace

CellWriter::CellWriter(services::ProgramContext& context, ExcelFile& sheet) : context_(context), sheet_(sheet) {}

CellWriter::~CellWriter() {
  // Closes without reporting anything; closeCsv is the call that returns the outcome.
  if (csv_ != nullptr) std::fclose(csv_);
}

void CellWriter::openCsv(const std::filesystem::path& path) {
  // A file already open is closed first and its outcome dropped. The fault flag then starts clear
  // for the new file.
  if (csv_ != nullptr) closeCsv();
  csvFault_ = false;
  // Binary mode keeps the CRLF line ends exactly as written.
  csv_ = std::fopen(path.c_str(), "wb");
  if (csv_ == nullptr) throw std::system_error(errno, std::generic_category(), "cannot create " + path.string());
  std::setvbuf(csv_, nullptr, _IOFBF, kCsvBuffer);
}

bool CellWriter::closeCsv() {
  if (csv_ == nullptr) return false;
  const bool closed = std::fclose(csv_) == 0;
  csv_ = nullptr;
  // Also false when any write since openCsv failed, even if the close succeeded. csv_ is cleared
  // either way, so a second call returns false.
  return closed && !csvFault_;
}

RegionalNumberFormat CellWriter::regional() const {
  return {context_.startup.DecimalSymbol, context_.startup.ThousandSeparator};
}

void CellWriter::fkt_convertsetvalue(std::int16_t iFileFormat, std::int32_t iColum, std::int32_t iRow,
                                     const CellValue& vValue, bool bNewLine, std::int32_t iValueType) {
  // Every exception from both paths is logged here instead of reaching the caller, including a
  // missing CSV file and a failed write.
  try {
    switch (iFileFormat) {
      case kOutputCsv: csvValue(iColum, iRow, vValue, bNewLine, iValueType); return;
      case kOutputWorksheet: worksheetValue(iColum, iRow, vValue, iValueType); return;
      default: services::sub_errorlog(context_, "fkt_convertsetvalue() - Dateiformat fehlerhaft", "");
    }
  } catch (...) {
    // A non-negative type gets a leading space: 3 is logged as " 3" and -1 as "-1".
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
  const auto& options = context_.options;
  const CsvFormat format{options.listseparator, options.decseparator, regional()};
  // A column or row of 0 adds no field but can still end the line. A call with 0, 0 and bNewLine
  // true writes the row gathered so far.
  if (iColum != 0 && iRow != 0) {
    std::string field = csvField(vValue, iValueType, format);
    try {
      row_.insert(iColum, std::move(field));
    } catch (const std::out_of_range&) {
      // A field that cannot be placed is logged and dropped, and the line still goes out.
      services::sub_errorlog(context_, "ArrayInsert()", "", services::currentError(0));
    }
  }
  if (!bNewLine) return;
  if (csv_ == nullptr) throw std::logic_error("bad file number: no CSV output is open");
  row_.takeLine(options.listseparator, line_);
  line_ += kLineEnd;
  // Only the first failed write throws; later failures pass silently, and closeCsv reports false
  // for all of them. line_ is cleared on both paths so the next line starts empty.
  if (std::fwrite(line_.data(), 1, line_.size(), csv_) != line_.size() && !csvFault_) {
    csvFault_ = true;
    line_.clear();
    throw std::system_error(errno, std::generic_category(), "cannot write the CSV output");
  }
  line_.clear();
}

void CellWriter::worksheetValue(std::int32_t iColum, std::int32_t iRow, const CellValue& vValue,
                                std::int32_t iValueType) {
  const auto form = cellForm(iValueType);
  // Unknown value types and zero coordinates are skipped without a log entry.
  if (iColum == 0 || iRow == 0 || !form) return;
  CellValue value = vValue;
  if (const auto* text = std::get_if<std::string_view>(&vValue); text != nullptr && form->kind != kKindText) {
    // Blank text for a numeric cell leaves the cell unwritten.
    if (trimmedBlanks(*text).empty()) return;
    // A text that is no number stays a text: the sheet refuses it as a type mismatch.
    if (const auto number = readRegionalNumber(*text, regional())) value = *number;
  }
  // WriteValue takes the row before the column.
  sheet_.WriteValue(form->kind, 0, form->alignment, 0, iRow, iColum, value, form->formatIndex);
}

}  // namespace qm::engine
