/*
 * Writes a worksheet in the version-2 binary record format, where every record is a 16-bit code, a
 * 16-bit body length and the body, all low byte first. CreateFile opens the file, replacing a link
 * rather than writing through it, and writes the BOF, code page and built-in format records. Each
 * later call builds one record in record_ between beginRecord and endRecord and writes it at once.
 * CloseFile adds the page breaks gathered in pageBreakRows_ and the EOF record. The first failed
 * write becomes writeFault_ and stops all later records, while fail keeps the first non-Ok status
 * of the file in firstFailure_.
 */
#include "app/engine/outputs/excel_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string>

#include "app/engine/outputs/regional_number.h"
#include "app/services/helpers/windows1252.h"
#include "fileio/posix_file.h"

namespace qm::engine {
namespace {

// Outputs of no conversion: every file opened by its path.
const HeldOutputs kNoHeldOutputs;

// Record codes.
constexpr std::uint16_t kRecordInteger = 0x0002;
constexpr std::uint16_t kRecordNumber = 0x0003;
constexpr std::uint16_t kRecordLabel = 0x0004;
constexpr std::uint16_t kRecordRow = 0x0008;
constexpr std::uint16_t kRecordBof = 0x0009;
constexpr std::uint16_t kRecordEof = 0x000A;
constexpr std::uint16_t kRecordProtect = 0x0012;
constexpr std::uint16_t kRecordHeader = 0x0014;
constexpr std::uint16_t kRecordFooter = 0x0015;
constexpr std::uint16_t kRecordPageBreaks = 0x001B;
constexpr std::uint16_t kRecordFormat = 0x001E;
constexpr std::uint16_t kRecordFormatCount = 0x001F;
constexpr std::uint16_t kRecordColumnWidth = 0x0024;
constexpr std::uint16_t kRecordDefaultRowHeight = 0x0025;
constexpr std::uint16_t kRecordPrintGridLines = 0x002B;
constexpr std::uint16_t kRecordFont = 0x0031;
constexpr std::uint16_t kRecordCodePage = 0x0042;

constexpr std::uint16_t kBiffVersion = 2;
// Worksheet; 0x000A is no document type, and readers refuse or misread it.
constexpr std::uint16_t kDocumentWorksheet = 0x0010;
// Windows ANSI Latin 1 as this format version numbers it; without the
// record readers take the texts as ASCII or as their own code page.
constexpr std::uint16_t kCodePageAnsiLatin1 = 0x8001;

// Labels longer than this are cut; headers, footers and font names are refused instead.
constexpr std::size_t kMaxTextBytes = 255;  // one length byte
constexpr std::int32_t kMaxAttributeByte = 255;
// Integer kinds outside 0 to 65535 go into a NUMBER cell.
constexpr std::int32_t kMaxIntegerCell = 65535;  // the INTEGER cell is unsigned
// Heights go into 16-bit fields in twentieths of a point, widths in 1/256
// of a character; these keep the products inside a signed 16-bit value.
constexpr int kTwipsPerPoint = 20;
// 1638 * 20 = 32760, the largest multiple of 20 within 32767.
constexpr int kMaxHeightPoints = 1638;
constexpr int kWidthUnitsPerCharacter = 256;
// -128 * 256 = -32768 and 127 * 256 = 32512, both within a signed 16-bit value.
constexpr int kMinWidth = -128;
constexpr int kMaxWidth = 127;
// The page-break record holds a count word and a word per break within its
// 16-bit length.
constexpr std::size_t kMaxPageBreaks = (0xFFFF - 2) / 2;

// Records go out in many small fwrite calls, so the stream gathers them in 64 KiB before touching
// the file.
constexpr std::size_t kStreamBuffer = 64 * 1024;

// The built-in number formats; a cell's format index points into this list.
constexpr std::array<std::string_view, 24> kDefaultFormats = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    R"(#,##0\ "$";\-#,##0\ "$")",
    R"(#,##0\ "$";[Red]\-#,##0\ "$")",
    R"(#,##0.00\ "$";\-#,##0.00\ "$")",
    R"(#,##0.00\ "$";[Red]\-#,##0.00\ "$")",
    "0%",
    "0.00%",
    "0.00E+00",
    "dd/mm/yy",
    R"(dd/\ mmm\ yy)",
    R"(dd/\ mmm)",
    R"(mmm\ yy)",
    R"(h:mm\ AM/PM)",
    R"(h:mm:ss\ AM/PM)",
    "hh:mm",
    "hh:mm:ss",
    R"(dd/mm/yy\ hh:mm)",
    "##0.0E+0",
    "mm:ss",
    "@",
};

// A row or column number from 1 as its zero-based 16-bit field.
std::optional<std::uint16_t> field(std::int32_t number, std::int32_t max) {
  // Rows and columns count from 1 outside and from 0 in the file: row 1 becomes 0, while row 0 or
  // one past max is refused.
  if (number < 1 || number > max) return std::nullopt;
  return static_cast<std::uint16_t>(number - 1);
}

bool isByte(std::int64_t value) { return value >= 0 && value <= kMaxAttributeByte; }

// A height in points as its 16-bit field in twentieths of a point.
std::optional<std::uint16_t> heightField(std::int16_t points) {
  // A negative height keeps its two's complement in the field: -10 points gives -200, stored as
  // 65336; 12 points gives 240.
  if (points < -kMaxHeightPoints || points > kMaxHeightPoints) return std::nullopt;
  return static_cast<std::uint16_t>(points * kTwipsPerPoint);
}

// A double as its eight bytes, low byte first.
void appendDouble(std::vector<std::uint8_t>& out, double value) {
  // Byte order comes from the shifts, so the file is little-endian on any host.
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
}

// A text of at most 255 bytes behind its length byte.
void appendText(std::vector<std::uint8_t>& out, std::string_view bytes) {
  // Callers keep texts within 255 bytes, since the length byte holds only the low eight bits of
  // the size.
  out.push_back(static_cast<std::uint8_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The text a LABEL holds for a value: the text itself, or a number in the
// number text form of the outputs, with ".".
std::string labelText(const CellValue& value) {
  // Texts go to Windows-1252 to match the code page record written at creation.
  if (const auto* text = std::get_if<std::string_view>(&value)) return services::toWindows1252(*text);
  return regionalNumberText(std::get<double>(value), ".");
}

}  // namespace

// otherwise is the caller's status for errors with no mapping: PathFileAccess on opening, DeviceIo
// on writing and closing.
ExcelStatus statusFromErrno(int error, ExcelStatus otherwise) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ExcelStatus::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ExcelStatus::PermissionDenied;
    case EEXIST:
      return ExcelStatus::FileExists;
    case EISDIR:
      return ExcelStatus::PathFileAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ExcelStatus::DiskFull;
    default:
      return otherwise;
  }
}

// These are the statuses about the file itself rather than one cell; the cell writer's refusedCell
// builds its message around them.
bool isFileFault(ExcelStatus status) {
  switch (status) {
    case ExcelStatus::DeviceIo:
    case ExcelStatus::FileExists:
    case ExcelStatus::DiskFull:
    case ExcelStatus::PermissionDenied:
    case ExcelStatus::PathFileAccess:
    case ExcelStatus::PathNotFound:
      return true;
    default:
      return false;
  }
}

std::string_view faultReason(ExcelStatus status) {
  // Only a full disk has a reason appended, and the text begins with ": " so it follows the
  // message directly.
  return status == ExcelStatus::DiskFull ? ": no room left on the disk" : "";
}

// With no held outputs, CreateFile checks each path itself.
ExcelFile::ExcelFile() : outputs_(&kNoHeldOutputs) {}

// Closes the stream without page breaks or an EOF record; only CloseFile completes the file.
ExcelFile::~ExcelFile() {
  if (file_ != nullptr) std::fclose(file_);
}

ExcelStatus ExcelFile::CreateFile(const std::filesystem::path& path) {
  // An open file is completed first, and any failure it reports is then wiped by the resets below.
  if (state_ == State::Open) CloseFile();
  state_ = State::Closed;
  writeFault_ = ExcelStatus::Ok;
  firstFailure_ = ExcelStatus::Ok;
  pageBreakRows_.clear();
  path_ = path;

  // A held path belongs to the running conversion, so these checks are skipped for it.
  if (!outputs_->holds(path)) {
    std::error_code error;
    // symlink_status does not follow a link, so the link itself is seen.
    const auto existing = std::filesystem::symlink_status(path, error);
    // A missing file reports its cause as well; only other causes stop here.
    if (error && existing.type() != std::filesystem::file_type::not_found) {
      return fail(statusFromErrno(error.value(), ExcelStatus::PathFileAccess));
    }
    if (std::filesystem::is_directory(existing)) return fail(ExcelStatus::PathFileAccess);
    // A link is replaced, never written through. A file is rewritten in
    // place: the name stays with whoever claimed it.
    if (std::filesystem::is_symlink(existing) && !std::filesystem::remove(path, error) && error) {
      // Reached only when remove failed with an error; a link already gone returns false with
      // error clear, and opening goes on.
      return fail(statusFromErrno(error.value(), ExcelStatus::PathFileAccess));
    }
  }
  file_ = outputs_->openStreamForWriting(path);
  // errno is read right after the failed open, before anything can change it.
  if (file_ == nullptr) return fail(statusFromErrno(errno, ExcelStatus::PathFileAccess));
  std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
  state_ = State::Open;

  // The BOF body is the version word, then the document type word.
  beginRecord(kRecordBof);
  MKI(record_, kBiffVersion);
  MKI(record_, kDocumentWorksheet);
  auto status = endRecord();
  if (status == ExcelStatus::Ok) status = writeWordRecord(kRecordCodePage, kCodePageAnsiLatin1);
  if (status == ExcelStatus::Ok) status = WriteDefaultFormats();
  // On failure the file is closed and marked Closed, so later calls return BadFileNumber.
  if (status != ExcelStatus::Ok) {
    std::fclose(file_);
    file_ = nullptr;
    state_ = State::Closed;
  }
  // fail passes Ok through unchanged and otherwise records the first failure.
  return fail(status);
}

ExcelStatus ExcelFile::WriteDefaultFormats() {
  // The count is the highest format index.
  auto status = writeWordRecord(kRecordFormatCount, kDefaultFormats.size() - 1);
  for (const auto format : kDefaultFormats) {
    if (status != ExcelStatus::Ok) break;
    status = writeTextRecord(kRecordFormat, format);
  }
  return status;
}

ExcelStatus ExcelFile::CloseFile() {
  // A never-opened file closes quietly, while a second close is BadFileNumber.
  if (state_ == State::NeverOpened) return ExcelStatus::Ok;
  if (state_ == State::Closed) return fail(ExcelStatus::BadFileNumber);

  // After a write fault no more records go out, but the stream is still closed.
  auto status = writeFault_;
  if (status == ExcelStatus::Ok && !pageBreakRows_.empty()) {
    // Breaks are written in ascending row order, duplicates kept, whatever order they were
    // inserted in.
    std::sort(pageBreakRows_.begin(), pageBreakRows_.end());
    beginRecord(kRecordPageBreaks);
    // The count fits: at most 32766 breaks give a body of 2 + 2 * 32766 = 65534 bytes.
    MKI(record_, static_cast<std::uint16_t>(pageBreakRows_.size()));
    for (const auto row : pageBreakRows_) MKI(record_, row);
    status = endRecord();
  }
  if (status == ExcelStatus::Ok) {
    beginRecord(kRecordEof);
    status = endRecord();
  }
  // Closing flushes the stream buffer, so a full disk may show only here.
  if (std::fclose(file_) != 0 && status == ExcelStatus::Ok) {
    status = statusFromErrno(errno, ExcelStatus::DeviceIo);
  }
  file_ = nullptr;
  state_ = State::Closed;
  return fail(status);
}

ExcelStatus ExcelFile::InsertHorizPageBreak(std::int32_t row) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return fail(status);
  const auto rowField = field(row, kSheetRows);
  // Breaks are only gathered here; they reach the file at CloseFile.
  if (!rowField || pageBreakRows_.size() >= kMaxPageBreaks) return fail(ExcelStatus::Overflow);
  pageBreakRows_.push_back(*rowField);
  return ExcelStatus::Ok;
}

ExcelStatus ExcelFile::WriteValue(std::int32_t valueKind, std::int32_t fontBits,
                                  std::int32_t alignment, std::int32_t protectionBits,
                                  std::int32_t row, std::int32_t column, const CellValue& value,
                                  std::int32_t formatIndex) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return fail(status);
  // Kinds outside this range return Ok and write nothing.
  if (valueKind < kKindInteger || valueKind > kKindIntegerToo) return ExcelStatus::Ok;

  const auto rowField = field(row, kSheetRows);
  const auto columnField = field(column, kSheetColumns);
  // Format index and font bits share one byte by addition: format 12 with font bits 0 gives 12,
  // and a sum above 255 is an overflow.
  const std::int64_t formatAndFont = std::int64_t{formatIndex} + fontBits;
  if (!rowField || !columnField || !isByte(protectionBits) || !isByte(formatAndFont) ||
      !isByte(alignment)) {
    return fail(ExcelStatus::Overflow);
  }
  // The head every cell record shares: row and column words, then the protection, format-and-font
  // and alignment bytes.
  const auto cellHead = [&](std::uint16_t code) {
    beginRecord(code);
    MKI(record_, *rowField);
    MKI(record_, *columnField);
    record_.push_back(static_cast<std::uint8_t>(protectionBits));
    record_.push_back(static_cast<std::uint8_t>(formatAndFont));
    record_.push_back(static_cast<std::uint8_t>(alignment));
  };
  const auto writeNumber = [&](double number) {
    cellHead(kRecordNumber);
    appendDouble(record_, number);
    return fail(endRecord());
  };

  if (valueKind == kKindText) {
    std::string text = labelText(value);
    // Windows-1252 has one byte per character, so the cut never splits a character.
    if (text.size() > kMaxTextBytes) text.resize(kMaxTextBytes);
    cellHead(kRecordLabel);
    appendText(record_, text);
    return fail(endRecord());
  }
  const auto* number = std::get_if<double>(&value);
  // A text for a number kind is refused rather than read as a number.
  if (number == nullptr) return fail(ExcelStatus::TypeMismatch);
  if (valueKind == kKindNumber) return writeNumber(*number);

  // Integer kinds: rounded half to even (the default rounding mode); what
  // the unsigned INTEGER cell cannot hold goes into a NUMBER cell whole.
  const double whole = std::isfinite(*number) ? std::nearbyint(*number) : *number;
  // The test is false for NaN, so NaN also goes to a NUMBER cell; -1 and 70000 become NUMBER
  // cells, and 65535 an INTEGER cell.
  if (!(whole >= 0 && whole <= kMaxIntegerCell)) return writeNumber(whole);
  cellHead(kRecordInteger);
  MKI(record_, static_cast<std::uint16_t>(whole));
  return fail(endRecord());
}

// The record code comes from the caller, and the body is the margin as a double.
ExcelStatus ExcelFile::SetMargin(std::int32_t marginRecordCode, double inches) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return fail(status);
  if (marginRecordCode < 0 || marginRecordCode > 0xFFFF) return fail(ExcelStatus::Overflow);
  beginRecord(static_cast<std::uint16_t>(marginRecordCode));
  appendDouble(record_, inches);
  return fail(endRecord());
}

ExcelStatus ExcelFile::SetColumnWidth(std::uint8_t firstColumn, std::uint8_t lastColumn,
                                      std::int16_t width) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return fail(status);
  // Column bytes count from 1 outside, so 0 is refused.
  if (firstColumn < 1 || lastColumn < 1 || width < kMinWidth || width > kMaxWidth) {
    return fail(ExcelStatus::Overflow);
  }
  beginRecord(kRecordColumnWidth);
  record_.push_back(static_cast<std::uint8_t>(firstColumn - 1));
  record_.push_back(static_cast<std::uint8_t>(lastColumn - 1));
  // Width is stored in 1/256 of a character: 10 gives 2560, and a negative width is stored as its
  // two's complement.
  MKI(record_, static_cast<std::uint16_t>(width * kWidthUnitsPerCharacter));
  return fail(endRecord());
}

ExcelStatus ExcelFile::SetFont(std::string_view name, std::int16_t height,
                               std::int32_t attributes) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return fail(status);
  const auto heightTwips = heightField(height);
  const std::string encoded = services::toWindows1252(name);
  // The limit applies to the encoded name, since the record holds Windows-1252 bytes.
  if (!heightTwips || !isByte(attributes) || encoded.size() > kMaxTextBytes) {
    return fail(ExcelStatus::Overflow);
  }
  beginRecord(kRecordFont);
  MKI(record_, *heightTwips);
  record_.push_back(static_cast<std::uint8_t>(attributes));
  record_.push_back(0);
  appendText(record_, encoded);
  return fail(endRecord());
}

ExcelStatus ExcelFile::SetHeader(std::string_view text) {
  // A text over 255 bytes after encoding is refused with Overflow, not cut as labels are.
  return fail(writeTextRecord(kRecordHeader, text));
}

ExcelStatus ExcelFile::SetFooter(std::string_view text) {
  return fail(writeTextRecord(kRecordFooter, text));
}

// The password is never used. An open file answers NotSupported, which becomes the file's first
// failure if none came before.
ExcelStatus ExcelFile::SetFilePassword(std::string_view /*password*/) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return fail(status);
  return fail(ExcelStatus::NotSupported);
}

// No status is returned; a failure shows only through firstFailure_ and writeFault_.
void ExcelFile::PrintGridLines(bool on) {
  fail(writeWordRecord(kRecordPrintGridLines, on ? 1 : 0));
}

void ExcelFile::ProtectSpreadsheet(bool on) {
  fail(writeWordRecord(kRecordProtect, on ? 1 : 0));
}

ExcelStatus ExcelFile::SetDefaultRowHeight(std::int16_t height) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return fail(status);
  const auto heightTwips = heightField(height);
  if (!heightTwips) return fail(ExcelStatus::Overflow);
  return fail(writeWordRecord(kRecordDefaultRowHeight, *heightTwips));
}

ExcelStatus ExcelFile::SetRowHeight(std::int32_t row, std::int16_t height) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return fail(status);
  const auto rowField = field(row, kSheetRows);
  const auto heightTwips = heightField(height);
  if (!rowField || !heightTwips) return fail(ExcelStatus::Overflow);
  // Row record layout: row, first column, last column + 1, height, then fixed zero fields.
  beginRecord(kRecordRow);
  MKI(record_, *rowField);
  MKI(record_, 0);                                         // first column
  MKI(record_, static_cast<std::uint16_t>(kSheetColumns));  // last column + 1
  MKI(record_, *heightTwips);
  MKI(record_, 0);                      // reserved
  record_.push_back(0);                 // no default attributes
  MKI(record_, 0);                      // cell offset
  record_.insert(record_.end(), 3, 0);  // attribute bytes
  return fail(endRecord());
}

void ExcelFile::MKI(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A failed write stays the answer for every later call until the next CreateFile.
ExcelStatus ExcelFile::writable() const {
  if (state_ != State::Open) return ExcelStatus::BadFileNumber;
  return writeFault_;
}

// Returns its argument so that callers can write return fail(x).
ExcelStatus ExcelFile::fail(ExcelStatus status) {
  if (status != ExcelStatus::Ok && firstFailure_ == ExcelStatus::Ok) firstFailure_ = status;
  return status;
}

ExcelStatus ExcelFile::writeTextRecord(std::uint16_t code, std::string_view utf8) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return status;
  const std::string encoded = services::toWindows1252(utf8);
  if (encoded.size() > kMaxTextBytes) return ExcelStatus::Overflow;
  beginRecord(code);
  appendText(record_, encoded);
  return endRecord();
}

ExcelStatus ExcelFile::writeWordRecord(std::uint16_t code, std::uint16_t value) {
  if (const auto status = writable(); status != ExcelStatus::Ok) return status;
  beginRecord(code);
  MKI(record_, value);
  return endRecord();
}

void ExcelFile::beginRecord(std::uint16_t code) {
  record_.clear();
  MKI(record_, code);
  MKI(record_, 0);  // length, set by endRecord
}

ExcelStatus ExcelFile::endRecord() {
  constexpr std::size_t kHeadSize = 4;
  // The length excludes the 4-byte head, so beginRecord must have run first.
  const std::size_t length = record_.size() - kHeadSize;
  record_[2] = static_cast<std::uint8_t>(length & 0xFF);
  record_[3] = static_cast<std::uint8_t>(length >> 8);
  // Each record goes out in one fwrite; a short write sets writeFault_, which stops all later
  // records.
  if (std::fwrite(record_.data(), 1, record_.size(), file_) != record_.size()) {
    writeFault_ = statusFromErrno(errno, ExcelStatus::DeviceIo);
    return writeFault_;
  }
  return ExcelStatus::Ok;
}

}  // namespace qm::engine
