// The one call through which the converters write every cell: into the CSV
// row being gathered (output kind 0) or straight into the worksheet (kind 1).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/engine/outputs/csv_field.h"
#include "app/engine/outputs/excel_file.h"
#include "app/engine/outputs/row_buffer.h"

namespace qm::services {
struct ProgramContext;
}

namespace qm::engine {

// Output kinds (iFileFormat).
inline constexpr std::int16_t kOutputCsv = 0;
inline constexpr std::int16_t kOutputWorksheet = 1;

// A fault of the output being written: its file error number (61 no room
// left, 57 any other write or close fault, 6 a cell beyond the sheet, ...)
// and what was refused.
struct OutputFault {
  ExcelStatus number = ExcelStatus::Ok;
  std::string what;
};

class CellWriter {
 public:
  // Takes the separators and the regional format of each CSV output from
  // the context when the output opens; writes worksheet cells into `sheet`
  // and opens CSV outputs as `outputs` does.
  CellWriter(services::ProgramContext& context, ExcelFile& sheet, const HeldOutputs& outputs);
  ~CellWriter();
  CellWriter(const CellWriter&) = delete;
  CellWriter& operator=(const CellWriter&) = delete;

  // The CSV output of the running conversion, created or emptied, never
  // through a link (a held output: its held file); a file still open is closed first. Clears the fault; a file that cannot be
  // opened is the new fault. Its lines are gathered in a buffer and written
  // in large pieces.
  void openCsv(const std::filesystem::path& path);
  // Writes what the buffer still holds and closes the file. False when any
  // write of the file or its closing failed (the fault), or none was open.
  bool closeCsv();

  // The first fault of the output since openCsv or clearFault: a CSV line
  // that could not be written (later lines are dropped), a failed close, or
  // a cell the worksheet refused. Converters look at it after each cell.
  const std::optional<OutputFault>& fault() const { return fault_; }
  void clearFault() { fault_.reset(); }

  // Returns the row buffer to its empty state, dropping a row never ended.
  void resetRow() { row_.reset(); }

  // Places the value at column iColum of row iRow (both from 1; 0 places
  // nothing). CSV: the row buffer takes the prepared text at its column, and
  // with bNewLine the row is written as one line ended by CR LF. Worksheet:
  // types 0 (LABEL, left), 1 (INTEGER, right), 4 (NUMBER "#,##0.00", right)
  // and 12 (NUMBER "dd/mm/yy", right) become cells, a number text read by
  // the regional format; an empty value and the other types write nothing.
  // Run-time errors go to the error report; a failed write and a refused
  // worksheet cell become the fault.
  void fkt_convertsetvalue(std::int16_t iFileFormat, std::int32_t iColum, std::int32_t iRow,
                           const CellValue& vValue, bool bNewLine, std::int32_t iValueType);

 private:
  void csvValue(std::int32_t iColum, std::int32_t iRow, const CellValue& vValue, bool bNewLine,
                std::int32_t iValueType);
  void worksheetValue(std::int32_t iColum, std::int32_t iRow, const CellValue& vValue,
                      std::int32_t iValueType);
  RegionalNumberFormat regional() const;
  // Hands the gathered lines to the file and empties the buffer; 0, or the
  // error of a failed write.
  int writeBuffered();
  // Keeps the first fault only.
  void noteFault(ExcelStatus number, std::string what);

  services::ProgramContext& context_;
  ExcelFile& sheet_;
  const HeldOutputs& outputs_;
  RowBuffer row_;
  CsvFields fields_;
  std::string lines_;  // ended lines not yet written to the file
  std::FILE* csv_ = nullptr;
  std::filesystem::path csvPath_;
  std::optional<OutputFault> fault_;
};

}  // namespace qm::engine
