/*
 * Tests ExcelFile, which writes a worksheet as a chain of records, each a 2-byte code, a 2-byte
 * body length and the body, with little-endian fields. The helpers split a written file back into
 * records, drop the fixed head of 27 records and the closing EOF record (code 0x000A), and compare
 * record bodies with bytes built by ByteWriter. Every test keeps the order CreateFile, then the
 * writes and settings, then CloseFile; a refused call returns its status and writes nothing, and
 * firstFailure keeps the first status that was not Ok. The last tests check that xlrd and
 * LibreOffice read the written cells back.
 */
#include "app/engine/outputs/excel_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/engine/tests/xls_readers.h"
#include "readers/common/byte_view.h"
#include "testsupport/byte_writer.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/temp_dir.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testsupport::ByteWriter;
using testsupport::FileSizeLimit;
using testsupport::TempDir;

// One record as read from a file: its code and its body without the four header bytes.
struct Record {
  std::uint16_t code;
  Bytes body;
};

Bytes fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable or missing file gives an empty vector.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The records of a written file; a record cut short fails the test.
std::vector<Record> records(const fs::path& path) {
  const Bytes bytes = fileBytes(path);
  const readers::ByteView view(bytes);
  std::vector<Record> result;
  std::size_t offset = 0;
  while (offset < view.size()) {
    const std::uint16_t code = view.u16(offset);
    const std::uint16_t length = view.u16(offset + 2);
    const auto body = view.bytes(offset + 4, length);
    result.push_back({code, Bytes(body.begin(), body.end())});
    // The next record starts after the four header bytes and the body.
    offset += 4 + length;
  }
  return result;
}

// The records between the fixed head (BOF, code page, formats) and EOF.
std::vector<Record> sheetRecords(const fs::path& path) {
  // BOF, CODEPAGE, FORMATCOUNT and the 24 FORMAT records, which CreateFile is expected to write
  // before any other record.
  constexpr std::size_t kHeadRecords = 1 + 1 + 1 + 24;
  auto all = records(path);
  EXPECT_GE(all.size(), kHeadRecords + 1);
  EXPECT_EQ(0x000A, all.back().code);
  // A font record written by SetFont lies after the head, so sheetRecords counts it as a sheet
  // record.
  return std::vector<Record>(all.begin() + kHeadRecords, all.end() - 1);
}

// The cell head: the zero-based row and column fields, followed by the three attribute bytes.
Bytes cellHead(std::uint16_t rowField, std::uint16_t columnField, Bytes attributes) {
  ByteWriter w;
  w.u16(rowField).u16(columnField).raw(attributes);
  return w.take();
}

Bytes numberBody(std::uint16_t rowField, double value) {
  ByteWriter w;
  // Column field 0 and zero attributes match writeCell, which always writes to column 1.
  w.raw(cellHead(rowField, 0, {0, 0, 0})).f64(value);
  return w.take();
}

Bytes integerBody(std::uint16_t rowField, std::uint16_t value) {
  ByteWriter w;
  w.raw(cellHead(rowField, 0, {0, 0, 0})).u16(value);
  return w.take();
}

Bytes labelBody(std::uint16_t rowField, const std::string& cp1252) {
  ByteWriter w;
  // The length byte is the size cast to 8 bits, so expected strings must not be longer than 255
  // bytes.
  w.raw(cellHead(rowField, 0, {0, 0, 0})).u8(static_cast<std::uint8_t>(cp1252.size()));
  w.raw(Bytes(cp1252.begin(), cp1252.end()));
  return w.take();
}

// A cell at column 1 with all attribute bytes 0.
ExcelStatus writeCell(ExcelFile& sheet, std::int32_t kind, std::int32_t row,
                      const CellValue& value) {
  return sheet.WriteValue(kind, 0, 0, 0, row, 1, value, 0);
}

class ExcelFileTest : public ::testing::Test {
 protected:
  // Every test of the fixture starts with an open file, so each CloseFile in these tests is the
  // first for that file.
  void SetUp() override { ASSERT_EQ(ExcelStatus::Ok, sheet.CreateFile(path)); }

  TempDir dir;
  fs::path path = dir / "sheet.xls";
  ExcelFile sheet;
};

TEST_F(ExcelFileTest, EmptySheetHoldsHeadFontAndEof) {
  ASSERT_EQ(ExcelStatus::Ok, sheet.SetFont("Arial", 10, 0));
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());

  // The classic 408 bytes (BOF 8, FORMATCOUNT 6, formats 376, font 14,
  // EOF 4) and the 6-byte CODEPAGE record that lets readers decode labels.
  EXPECT_EQ(414u, fs::file_size(path));
  const auto all = records(path);
  // Three head records, 24 formats, the font and EOF.
  ASSERT_EQ(29u, all.size());
  EXPECT_EQ(0x0009, all[0].code);
  EXPECT_EQ((Bytes{0x02, 0x00, 0x10, 0x00}), all[0].body);  // version 2, worksheet
  EXPECT_EQ(0x0042, all[1].code);
  EXPECT_EQ((Bytes{0x01, 0x80}), all[1].body);  // Windows ANSI Latin 1
  EXPECT_EQ(0x001F, all[2].code);
  EXPECT_EQ((Bytes{23, 0}), all[2].body);
  const std::string expectedFormats[24] = {
      "General", "0", "0.00", "#,##0", "#,##0.00",
      R"(#,##0\ "$";\-#,##0\ "$")", R"(#,##0\ "$";[Red]\-#,##0\ "$")",
      R"(#,##0.00\ "$";\-#,##0.00\ "$")", R"(#,##0.00\ "$";[Red]\-#,##0.00\ "$")",
      "0%", "0.00%", "0.00E+00", "dd/mm/yy", R"(dd/\ mmm\ yy)", R"(dd/\ mmm)", R"(mmm\ yy)",
      R"(h:mm\ AM/PM)", R"(h:mm:ss\ AM/PM)", "hh:mm", "hh:mm:ss", R"(dd/mm/yy\ hh:mm)",
      "##0.0E+0", "mm:ss", "@"};
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE("format index " + std::to_string(i));
    const auto& format = all[3 + i];
    EXPECT_EQ(0x001E, format.code);
    ASSERT_FALSE(format.body.empty());
    // The first body byte holds the length of the format text that follows.
    EXPECT_EQ(format.body.size() - 1, format.body[0]);
    EXPECT_EQ(expectedFormats[i], std::string(format.body.begin() + 1, format.body.end()));
  }
  EXPECT_EQ(0x0031, all[27].code);  // 200 twentieths, attributes 0, "Arial"
  EXPECT_EQ((Bytes{0xC8, 0x00, 0x00, 0x00, 5, 'A', 'r', 'i', 'a', 'l'}), all[27].body);
  EXPECT_EQ(0x000A, all[28].code);
  EXPECT_TRUE(all[28].body.empty());
}

// Up to 65535, and after rounding halves to even, an integer kind gives an INTEGER cell (0x0002);
// values that do not fit an unsigned 16-bit field after rounding go to a NUMBER cell (0x0003).
TEST_F(ExcelFileTest, IntegerKindsWriteTheCellThatHoldsTheValue) {
  const struct {
    std::int32_t kind;
    double value;
    std::uint16_t expectedCode;
    double expectedValue;
  } cases[] = {
      {kKindInteger, 0, 0x0002, 0},
      {kKindInteger, 32767, 0x0002, 32767},
      {kKindInteger, 32768, 0x0002, 32768},
      {kKindInteger, 65535, 0x0002, 65535},
      {kKindIntegerToo, 65535, 0x0002, 65535},
      {kKindInteger, 2.5, 0x0002, 2},  // halves to the even neighbour
      {kKindInteger, 3.5, 0x0002, 4},
      {kKindInteger, -0.4, 0x0002, 0},
      {kKindInteger, 65536, 0x0003, 65536},  // beyond the unsigned INTEGER cell
      {kKindInteger, -1, 0x0003, -1},        // would read back as 65535
      {kKindInteger, -2.5, 0x0003, -2},
      {kKindInteger, 1e10, 0x0003, 1e10},
      {kKindNumber, 7, 0x0003, 7},
      {kKindNumber, 0.1, 0x0003, 0.1},
  };
  std::uint16_t row = 0;
  for (const auto& c : cases) {
    // Row i + 1 is written, so record i carries row field i.
    ASSERT_EQ(ExcelStatus::Ok, writeCell(sheet, c.kind, row + 1, c.value));
    ++row;
  }
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());

  const auto cells = sheetRecords(path);
  ASSERT_EQ(std::size(cases), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " value " + std::to_string(c.value));
    const auto rowField = static_cast<std::uint16_t>(i);
    EXPECT_EQ(c.expectedCode, cells[i].code);
    // The expected body is built from the expected value, so each case checks the rounded value as
    // well as the record kind.
    EXPECT_EQ(c.expectedCode == 0x0002
                  ? integerBody(rowField, static_cast<std::uint16_t>(c.expectedValue))
                  : numberBody(rowField, c.expectedValue),
              cells[i].body);
  }
}

TEST_F(ExcelFileTest, LabelsAreWindows1252CutTo255Bytes) {
  std::string umlauts;
  // Each "ä" takes two bytes in UTF-8, so 300 of them become 300 single Windows-1252 bytes, and
  // only then is the text cut to 255.
  for (int i = 0; i < 300; ++i) umlauts += "ä";
  const struct {
    const char* label;
    std::string text;
    std::string expected;
  } cases[] = {
      {"empty", "", ""},
      {"255 characters whole", std::string(255, 'x'), std::string(255, 'x')},
      {"longer text cut", std::string(300, 'y'), std::string(255, 'y')},
      {"cut after encoding", umlauts, std::string(255, '\xE4')},
      {"code page text", "Größe °C €", "Gr\xF6\xDF" "e \xB0" "C \x80"},
  };
  std::int32_t row = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(ExcelStatus::Ok, writeCell(sheet, kKindText, ++row, std::string_view(c.text)));
  }
  // A number passed with the text kind becomes a label in the outputs' number text form.
  ASSERT_EQ(ExcelStatus::Ok, writeCell(sheet, kKindText, ++row, -2.5));
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());

  const auto cells = sheetRecords(path);
  ASSERT_EQ(std::size(cases) + 1, cells.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(0x0004, cells[i].code);
    EXPECT_EQ(labelBody(static_cast<std::uint16_t>(i), cases[i].expected), cells[i].body);
  }
  EXPECT_EQ(labelBody(5, "-2.5"), cells[5].body);  // a number in the text form of the outputs
}

// Row and column fields are the one-based arguments minus one, so row 65536 and column 256 become
// 0xFFFF and 0x00FF.
TEST_F(ExcelFileTest, CellFieldsHoldZeroBasedRowColumnAndAttributeBytes) {
  const struct {
    std::int32_t row;
    std::int32_t column;
    std::uint16_t expectedRow;
    std::uint16_t expectedColumn;
  } cases[] = {
      {1, 1, 0x0000, 0x0000},
      {32768, 2, 0x7FFF, 0x0001},
      {32769, 255, 0x8000, 0x00FE},
      {65536, 256, 0xFFFF, 0x00FF},
  };
  for (const auto& c : cases) {
    // protection 1; format index 4 plus font bits 64; alignment right
    ASSERT_EQ(ExcelStatus::Ok, sheet.WriteValue(kKindNumber, 64, kAlignRight, 1, c.row, c.column,
                                                1.0, 4));
  }
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());

  const auto cells = sheetRecords(path);
  ASSERT_EQ(std::size(cases), cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(cases[i].row));
    ByteWriter expected;
    expected.raw(cellHead(cases[i].expectedRow, cases[i].expectedColumn, {1, 68, 3})).f64(1.0);
    EXPECT_EQ(expected.bytes(), cells[i].body);
  }
}

// Every call is made on the open sheet, and none may leave a record behind; 64 plus 200 gives 264,
// which no longer fits the single format-and-font byte.
TEST_F(ExcelFileTest, RefusedCallsWriteNothing) {
  const std::string longText(256, 'h');
  const struct {
    const char* label;
    std::function<ExcelStatus()> call;
    ExcelStatus expected;
  } cases[] = {
      {"row 0", [&] { return writeCell(sheet, kKindNumber, 0, 1.0); }, ExcelStatus::Overflow},
      {"row 65537", [&] { return writeCell(sheet, kKindText, 65537, "a"); },
       ExcelStatus::Overflow},
      {"column 0", [&] { return sheet.WriteValue(kKindNumber, 0, 0, 0, 1, 0, 1.0, 0); },
       ExcelStatus::Overflow},
      {"column 257", [&] { return sheet.WriteValue(kKindInteger, 0, 0, 0, 1, 257, 1.0, 0); },
       ExcelStatus::Overflow},
      {"format plus font beyond a byte",
       [&] { return sheet.WriteValue(kKindNumber, 64, 0, 0, 1, 1, 1.0, 200); },
       ExcelStatus::Overflow},
      {"alignment 256", [&] { return sheet.WriteValue(kKindNumber, 0, 256, 0, 1, 1, 1.0, 0); },
       ExcelStatus::Overflow},
      {"protection -1", [&] { return sheet.WriteValue(kKindNumber, 0, 0, -1, 1, 1, 1.0, 0); },
       ExcelStatus::Overflow},
      {"text for a number", [&] { return writeCell(sheet, kKindNumber, 1, "12"); },
       ExcelStatus::TypeMismatch},
      {"text for an integer", [&] { return writeCell(sheet, kKindInteger, 1, "12"); },
       ExcelStatus::TypeMismatch},
      {"column width column 0", [&] { return sheet.SetColumnWidth(0, 2, 10); },
       ExcelStatus::Overflow},
      {"column width 128", [&] { return sheet.SetColumnWidth(1, 2, 128); },
       ExcelStatus::Overflow},
      {"font height 1639", [&] { return sheet.SetFont("Arial", 1639, 0); },
       ExcelStatus::Overflow},
      {"font attributes 256", [&] { return sheet.SetFont("Arial", 10, 256); },
       ExcelStatus::Overflow},
      {"header of 256 characters", [&] { return sheet.SetHeader(longText); },
       ExcelStatus::Overflow},
      {"row height of row 65537", [&] { return sheet.SetRowHeight(65537, 10); },
       ExcelStatus::Overflow},
      {"default row height -1639", [&] { return sheet.SetDefaultRowHeight(-1639); },
       ExcelStatus::Overflow},
      {"margin code beyond a word", [&] { return sheet.SetMargin(0x10000, 1.0); },
       ExcelStatus::Overflow},
      {"page break before row 0", [&] { return sheet.InsertHorizPageBreak(0); },
       ExcelStatus::Overflow},
      {"file password", [&] { return sheet.SetFilePassword("secret"); },
       ExcelStatus::NotSupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, c.call());
  }
  // Row 0 was refused first, so firstFailure reports Overflow even though later calls failed with
  // other statuses.
  EXPECT_EQ(ExcelStatus::Overflow, sheet.firstFailure());
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());
  EXPECT_TRUE(sheetRecords(path).empty());
}

// Kinds outside the known ones return Ok, write no record and leave firstFailure at Ok.
TEST_F(ExcelFileTest, ValueKindsBeyondThreeWriteNothing) {
  EXPECT_EQ(ExcelStatus::Ok, writeCell(sheet, 4, 1, 1.0));
  EXPECT_EQ(ExcelStatus::Ok, writeCell(sheet, -1, 1, 1.0));
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());
  EXPECT_TRUE(sheetRecords(path).empty());
  EXPECT_EQ(ExcelStatus::Ok, sheet.firstFailure());
}

TEST_F(ExcelFileTest, SettingsRecordsHoldTheirFields) {
  const struct {
    const char* label;
    std::function<void()> call;
    // Each expected entry spells out the code, the body length and the body, so a wrong length
    // fails as well as a wrong field.
    Bytes expected;  // code, length, body
  } cases[] = {
      {"left margin", [&] { sheet.SetMargin(kMarginLeft, 0.75); },
       ByteWriter().u16(0x0026).u16(8).f64(0.75).take()},
      {"column width", [&] { sheet.SetColumnWidth(1, 3, 12); },
       Bytes{0x24, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x0C}},
      {"negative column width", [&] { sheet.SetColumnWidth(255, 255, -128); },
       Bytes{0x24, 0x00, 0x04, 0x00, 0xFE, 0xFE, 0x00, 0x80}},
      {"header", [&] { sheet.SetHeader("Seite &P"); },
       Bytes{0x14, 0x00, 0x09, 0x00, 8, 'S', 'e', 'i', 't', 'e', ' ', '&', 'P'}},
      {"empty footer", [&] { sheet.SetFooter(""); }, Bytes{0x15, 0x00, 0x01, 0x00, 0}},
      {"grid lines on", [&] { sheet.PrintGridLines(true); },
       Bytes{0x2B, 0x00, 0x02, 0x00, 0x01, 0x00}},
      {"protection off", [&] { sheet.ProtectSpreadsheet(false); },
       Bytes{0x12, 0x00, 0x02, 0x00, 0x00, 0x00}},
      {"default row height", [&] { sheet.SetDefaultRowHeight(12); },
       Bytes{0x25, 0x00, 0x02, 0x00, 0xF0, 0x00}},
      {"row height", [&] { sheet.SetRowHeight(3, 15); },
       Bytes{0x08, 0x00, 0x10, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x2C, 0x01,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"bold font with a code page name", [&] { sheet.SetFont("Ärial", 12, 1); },
       Bytes{0x31, 0x00, 0x0A, 0x00, 0xF0, 0x00, 0x01, 0x00, 5, 0xC4, 'r', 'i', 'a', 'l'}},
  };
  // The calls run in table order, and the records are expected in that same order after the head.
  for (const auto& c : cases) c.call();
  EXPECT_EQ(ExcelStatus::Ok, sheet.firstFailure());
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());

  const auto written = sheetRecords(path);
  ASSERT_EQ(std::size(cases), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    ByteWriter actual;
    actual.u16(written[i].code).u16(static_cast<std::uint16_t>(written[i].body.size()));
    actual.raw(written[i].body);
    EXPECT_EQ(cases[i].expected, actual.bytes());
  }
}

// Breaks are kept until CloseFile and then written as one record, sorted, with the duplicate kept.
TEST_F(ExcelFileTest, PageBreaksGoSortedBeforeEof) {
  ASSERT_EQ(ExcelStatus::Ok, sheet.InsertHorizPageBreak(10));
  ASSERT_EQ(ExcelStatus::Ok, sheet.InsertHorizPageBreak(5));
  ASSERT_EQ(ExcelStatus::Ok, sheet.InsertHorizPageBreak(10));  // duplicates stay
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());

  const auto written = sheetRecords(path);
  ASSERT_EQ(1u, written.size());
  EXPECT_EQ(0x001B, written[0].code);
  EXPECT_EQ((Bytes{3, 0, 4, 0, 9, 0, 9, 0}), written[0].body);
}

TEST(ExcelFileLifecycle, WritingNeedsAnOpenFile) {
  TempDir dir;
  const fs::path path = dir / "sheet.xls";
  ExcelFile sheet;
  // CloseFile on a sheet that was never opened returns Ok and creates nothing.
  EXPECT_EQ(ExcelStatus::Ok, sheet.CloseFile());  // never opened: nothing to close
  EXPECT_EQ(ExcelStatus::BadFileNumber, writeCell(sheet, kKindNumber, 1, 1.0));
  EXPECT_EQ(ExcelStatus::BadFileNumber, sheet.InsertHorizPageBreak(1));

  ASSERT_EQ(ExcelStatus::Ok, sheet.CreateFile(path));
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());
  const auto closed = fileBytes(path);
  // A second CloseFile and any later write return BadFileNumber, and the file keeps its single
  // EOF.
  EXPECT_EQ(ExcelStatus::BadFileNumber, sheet.CloseFile());
  EXPECT_EQ(ExcelStatus::BadFileNumber, writeCell(sheet, kKindText, 1, "late"));
  EXPECT_EQ(ExcelStatus::BadFileNumber, sheet.SetFont("Arial", 10, 0));
  EXPECT_EQ(closed, fileBytes(path));  // one EOF, nothing after it
}

TEST(ExcelFileLifecycle, CreateFileStartsAFreshSheetInPlaceOfAnOldFile) {
  TempDir dir;
  const fs::path path = dir / "sheet.xls";
  // An unrelated file already at the path must be replaced, not appended to.
  std::ofstream(path) << std::string(10000, 'z');
  ExcelFile sheet;
  ASSERT_EQ(ExcelStatus::Ok, sheet.CreateFile(path));
  ASSERT_EQ(ExcelStatus::Ok, sheet.InsertHorizPageBreak(3));
  // This refusal sets firstFailure, so the check after the second CreateFile shows that the status
  // is reset.
  EXPECT_EQ(ExcelStatus::Overflow, writeCell(sheet, kKindNumber, 0, 1.0));

  // A second CreateFile finishes the open sheet and starts clean.
  ASSERT_EQ(ExcelStatus::Ok, sheet.CreateFile(path));
  EXPECT_EQ(ExcelStatus::Ok, sheet.firstFailure());
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());
  EXPECT_EQ(400u, fs::file_size(path));  // the head and EOF only: no page break carried over
  EXPECT_TRUE(sheetRecords(path).empty());
}

// CreateFile removes a symbolic link at the path and writes a new regular file, while the link's
// target keeps its text.
TEST(ExcelFileLifecycle, CreateFileReplacesALinkNotItsTarget) {
  TempDir dir;
  const fs::path target = dir / "elsewhere.txt";
  std::ofstream(target) << "keep";
  const fs::path path = dir / "sheet.xls";
  fs::create_symlink(target, path);
  ExcelFile sheet;
  ASSERT_EQ(ExcelStatus::Ok, sheet.CreateFile(path));
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ((Bytes{'k', 'e', 'e', 'p'}), fileBytes(target));
}

// A failed CreateFile stores its status as firstFailure and leaves no open sheet, so later writes
// and CloseFile return BadFileNumber.
TEST(ExcelFileLifecycle, CreateFileFailsWhereNoFileCanBe) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  const struct {
    const char* label;
    fs::path path;
    ExcelStatus expected;
  } cases[] = {
      {"missing folder", dir / "missing" / "sheet.xls", ExcelStatus::PathNotFound},
      {"path is a folder", dir / "folder", ExcelStatus::PathFileAccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ExcelFile sheet;
    EXPECT_EQ(c.expected, sheet.CreateFile(c.path));
    EXPECT_EQ(c.expected, sheet.firstFailure());
    EXPECT_EQ(ExcelStatus::BadFileNumber, writeCell(sheet, kKindNumber, 1, 1.0));
    EXPECT_EQ(ExcelStatus::BadFileNumber, sheet.CloseFile());
  }
  // The failed attempt on the folder path leaves the folder in place.
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(ExcelFileLifecycle, WriteFaultIsReportedAndEndsTheSheet) {
  TempDir dir;
  const fs::path path = dir / "sheet.xls";
  ExcelStatus close = ExcelStatus::Ok;
  ExcelStatus firstCellFault = ExcelStatus::Ok;
  {
    // The limit applies only inside this block, so the checks after it run without it.
    const FileSizeLimit limit(4096);
    ExcelFile sheet;
    ASSERT_EQ(ExcelStatus::Ok, sheet.CreateFile(path));
    // Far more than the limit and the stream buffer, so the fault shows on a cell.
    for (std::int32_t row = 1; row <= 20000; ++row) {
      const auto status = writeCell(sheet, kKindNumber, row, row * 0.5);
      if (status != ExcelStatus::Ok && firstCellFault == ExcelStatus::Ok) firstCellFault = status;
    }
    // After the fault, every further write returns DiskFull.
    EXPECT_EQ(ExcelStatus::DiskFull, writeCell(sheet, kKindText, 1, "after the fault"));
    close = sheet.CloseFile();
    EXPECT_EQ(ExcelStatus::DiskFull, sheet.firstFailure());
  }
  EXPECT_EQ(ExcelStatus::DiskFull, firstCellFault);
  EXPECT_EQ(ExcelStatus::DiskFull, close);
}

// The cells a converter writes, as both readers must see them.
void writeConverterSheet(ExcelFile& sheet) {
  ASSERT_EQ(ExcelStatus::Ok, sheet.SetFont("Arial", 10, 0));
  const auto text = [&](std::int32_t row, std::int32_t column, std::string_view value) {
    ASSERT_EQ(ExcelStatus::Ok,
              sheet.WriteValue(kKindText, 0, kAlignLeft, 0, row, column, value, 0));
  };
  const auto integer = [&](std::int32_t row, std::int32_t column, double value) {
    ASSERT_EQ(ExcelStatus::Ok,
              sheet.WriteValue(kKindInteger, 0, kAlignRight, 0, row, column, value, 0));
  };
  const auto number = [&](std::int32_t row, std::int32_t column, double value) {
    ASSERT_EQ(ExcelStatus::Ok,
              sheet.WriteValue(kKindNumber, 0, kAlignRight, 0, row, column, value, 0));
  };
  text(1, 1, "Filename");
  text(1, 2, "RUN0815.vds");
  text(1, 3, "Größe °C €");
  text(2, 1, "");
  integer(2, 2, 65535);
  integer(2, 3, -1);
  integer(3, 1, 70000);
  integer(3, 2, 2.5);
  number(3, 3, -0.001);
  number(4, 4, 3.25);
  text(4, 1, "温度");
}

const testing::Grid kConverterSheet = {
    {"Filename", "RUN0815.vds", "Größe °C €", ""},
    {"", "65535", "-1", ""},
    {"70000", "2", "-0.001", ""},
    {"??", "", "", "3.25"},
};

TEST(ExcelFileReadBack, XlrdAndLibreOfficeReadTheWrittenCells) {
  TempDir dir;
  const fs::path path = dir / "converted.xls";
  ExcelFile sheet;
  ASSERT_EQ(ExcelStatus::Ok, sheet.CreateFile(path));
  writeConverterSheet(sheet);
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());

  EXPECT_EQ(kConverterSheet, testing::readWithXlrd(path));
  // LibreOffice also gets the temporary folder as its second argument, besides the sheet.
  EXPECT_EQ(kConverterSheet, testing::readWithLibreOffice(path, dir.path()));
}

// The format indexes 0, 4, 12 and 23 pick "General", "#,##0.00", "dd/mm/yy" and "@" from the head,
// and the last field follows the alignment: 1 for left, 3 for right, 2 for centre.
TEST(ExcelFileReadBack, XlrdSeesFormatIndexAndAlignment) {
  TempDir dir;
  const fs::path path = dir / "formats.xls";
  ExcelFile sheet;
  ASSERT_EQ(ExcelStatus::Ok, sheet.CreateFile(path));
  ASSERT_EQ(ExcelStatus::Ok, sheet.SetFont("Arial", 10, 0));
  ASSERT_EQ(ExcelStatus::Ok, sheet.WriteValue(kKindText, 0, kAlignLeft, 0, 1, 1, "text", 0));
  ASSERT_EQ(ExcelStatus::Ok, sheet.WriteValue(kKindInteger, 0, kAlignRight, 0, 1, 2, 7.0, 0));
  ASSERT_EQ(ExcelStatus::Ok, sheet.WriteValue(kKindNumber, 0, kAlignRight, 0, 1, 3, 1.5, 4));
  ASSERT_EQ(ExcelStatus::Ok, sheet.WriteValue(kKindNumber, 0, kAlignRight, 0, 1, 4, 45000.0, 12));
  ASSERT_EQ(ExcelStatus::Ok, sheet.WriteValue(kKindNumber, 0, kAlignCentre, 0, 1, 5, 0.5, 23));
  ASSERT_EQ(ExcelStatus::Ok, sheet.CloseFile());

  EXPECT_EQ(
      "1\t1\ttext\tGeneral\t1\n"
      "1\t2\tnumber\tGeneral\t3\n"
      "1\t3\tnumber\t#,##0.00\t3\n"
      "1\t4\txldate\tdd/mm/yy\t3\n"  // xlrd takes the date format for a date
      "1\t5\tnumber\t@\t2\n",
      testing::readFormatsWithXlrd(path));
}

}  // namespace
}  // namespace qm::engine
