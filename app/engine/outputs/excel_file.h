// Writes one worksheet in the BIFF2 .xls format straight to disk, record by
// record in the order of the calls; nothing of the sheet stays in memory but
// the page-break rows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <variant>
#include <vector>

#include "app/engine/outputs/held_outputs.h"

namespace qm::engine {

// Result of every operation: 0, or the error number of the first fault.
enum class ExcelStatus : std::int16_t {
  Ok = 0,
  Overflow = 6,            // a value does not fit its field; nothing written
  TypeMismatch = 13,       // a text where a number is needed; nothing written
  BadFileNumber = 52,      // no file open (never created, closed, or creation failed)
  DeviceIo = 57,           // a write or the close failed
  FileExists = 58,         // the name is taken
  DiskFull = 61,           // no room left (or the file-size limit reached)
  PermissionDenied = 70,
  PathFileAccess = 75,     // the path names a folder, or another open fault
  PathNotFound = 76,       // a folder of the path is missing
  NotSupported = 445,
};

// The status of a failed file operation by its errno value: DiskFull when no
// room is left (a full disk, a quota, the file-size limit), PathNotFound,
// PermissionDenied, FileExists or PathFileAccess where they fit, else `otherwise`.
ExcelStatus statusFromErrno(int error, ExcelStatus otherwise);

// True for a fault of the output file itself (it cannot be made, written or
// closed: the target's fault, a full disk above all), false for a value the
// sheet refuses and for a call on no open file.
bool isFileFault(ExcelStatus status);
// ": no room left on the disk" for DiskFull, to end a fault's text; empty
// for the other statuses, whose number says enough.
std::string_view faultReason(ExcelStatus status);

// What one sheet holds.
inline constexpr std::int32_t kSheetRows = 65536;
inline constexpr std::int32_t kSheetColumns = 256;

// A cell value: a number, or a UTF-8 text that needs to live only during the call.
using CellValue = std::variant<double, std::string_view>;

// Value kinds of WriteValue.
inline constexpr std::int32_t kKindInteger = 0;
inline constexpr std::int32_t kKindNumber = 1;
inline constexpr std::int32_t kKindText = 2;
inline constexpr std::int32_t kKindIntegerToo = 3;  // the same record as kKindInteger

// Alignments of the cell attribute byte.
inline constexpr std::int32_t kAlignGeneral = 0;
inline constexpr std::int32_t kAlignLeft = 1;
inline constexpr std::int32_t kAlignCentre = 2;
inline constexpr std::int32_t kAlignRight = 3;

// Record codes that SetMargin takes.
inline constexpr std::int32_t kMarginLeft = 0x0026;
inline constexpr std::int32_t kMarginRight = 0x0027;
inline constexpr std::int32_t kMarginTop = 0x0028;
inline constexpr std::int32_t kMarginBottom = 0x0029;

// Texts are UTF-8 in and Windows-1252 in the file (declared by a CODEPAGE
// record); a character that code page lacks is written as "?".
//
// Rows and columns count from 1: rows 1 to 65536, columns 1 to 256. Every
// operation checks and converts all of its record before writing its first
// byte, so a refused call leaves the file as it was. A write fault ends the
// file: later calls return that fault and write nothing.
class ExcelFile {
 public:
  // Files are opened as `outputs` opens them: a held output's own file.
  explicit ExcelFile(const HeldOutputs& outputs) : outputs_(&outputs) {}
  // Files are opened by their paths.
  ExcelFile();
  ~ExcelFile();
  ExcelFile(const ExcelFile&) = delete;
  ExcelFile& operator=(const ExcelFile&) = delete;

  // Writes a new sheet holding the BOF, the code page and the 24 built-in
  // formats (format index 0 "General" to 23 "@") into the file at `path`,
  // emptied when there (a link there is replaced, never written through; a
  // held output is written into its held file). A sheet still open is
  // closed first. On failure no file is open.
  ExcelStatus CreateFile(const std::filesystem::path& path);
  // Writes the page breaks and the EOF record and closes the file. Returns
  // Ok on an object that never opened a file, BadFileNumber when already closed.
  ExcelStatus CloseFile();

  // Remembers a page break before `row`; CloseFile writes them sorted.
  ExcelStatus InsertHorizPageBreak(std::int32_t row);
  // One cell. Kinds 0 and 3 round the number half to even and write an
  // INTEGER cell for 0 to 65535 (all that cell holds), a NUMBER cell for any
  // other value; kind 1 a NUMBER cell; kind 2 a LABEL cell (a number as its
  // shortest text), cut to 255 bytes; other kinds write nothing and give Ok.
  // The three attribute bytes (protection bits; format index plus font bits;
  // alignment) must each lie in 0 to 255.
  ExcelStatus WriteValue(std::int32_t valueKind, std::int32_t fontBits, std::int32_t alignment,
                         std::int32_t protectionBits, std::int32_t row, std::int32_t column,
                         const CellValue& value, std::int32_t formatIndex);
  ExcelStatus SetMargin(std::int32_t marginRecordCode, double inches);
  // Columns 1 to 255, width in characters -128 to 127.
  ExcelStatus SetColumnWidth(std::uint8_t firstColumn, std::uint8_t lastColumn,
                             std::int16_t width);
  // Height in points (-1638 to 1638); attributes 1 bold, 2 italic,
  // 4 underlined, 8 struck out. Cells name fonts by the order of these calls from 0.
  ExcelStatus SetFont(std::string_view name, std::int16_t height, std::int32_t attributes);
  // Page header and footer texts, at most 255 bytes.
  ExcelStatus SetHeader(std::string_view text);
  ExcelStatus SetFooter(std::string_view text);
  // Always NotSupported: the only password form of this format is a
  // reversible obfuscation, which would pass for protection without being one.
  ExcelStatus SetFilePassword(std::string_view password);
  // Faults of these two are kept for firstFailure() only.
  void PrintGridLines(bool on);
  void ProtectSpreadsheet(bool on);
  ExcelStatus SetDefaultRowHeight(std::int16_t height);
  ExcelStatus SetRowHeight(std::int32_t row, std::int16_t height);

  // The first fault of any operation since CreateFile (a refused cell, a
  // failed write), Ok when there was none: a converter that sees anything
  // else has lost part of its sheet.
  ExcelStatus firstFailure() const { return firstFailure_; }
  // The file of the last CreateFile, for reports.
  const std::filesystem::path& path() const { return path_; }

 private:
  enum class State { NeverOpened, Open, Closed };

  ExcelStatus WriteDefaultFormats();
  static void MKI(std::vector<std::uint8_t>& out, std::uint16_t value);

  ExcelStatus writable() const;
  ExcelStatus fail(ExcelStatus status);
  ExcelStatus writeTextRecord(std::uint16_t code, std::string_view utf8);
  ExcelStatus writeWordRecord(std::uint16_t code, std::uint16_t value);
  void beginRecord(std::uint16_t code);
  ExcelStatus endRecord();

  const HeldOutputs* outputs_;
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  State state_ = State::NeverOpened;
  ExcelStatus writeFault_ = ExcelStatus::Ok;
  ExcelStatus firstFailure_ = ExcelStatus::Ok;
  std::vector<std::uint16_t> pageBreakRows_;
  std::vector<std::uint8_t> record_;  // the record being built, reused
};

}  // namespace qm::engine
