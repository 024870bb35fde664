/*
 * Tests how the cell writer turns values into CSV lines and worksheet cells, and how
 * regionalNumberText and ArrayInsert behave. Most tests build an EngineTestContext, set its list
 * and decimal separators, open a CSV file or a worksheet, feed values through fkt_convertsetvalue,
 * close the output, and only then compare the file text or what xlrd reads back. The separators
 * set on the context decide quoting and the decimal symbol, so they must be set before the calls
 * they should affect. Errors go either to the context's error log or to the writer's fault(), and
 * the tests check which one received them.
 */
#include "app/engine/outputs/cell_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/xls_readers.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::EngineTestContext;
using testing::fileText;

// One fkt_convertsetvalue call; by default it writes text and does not end the line, and newLine
// true writes the pending row.
struct Call {
  std::int32_t column;
  CellValue value;
  std::int32_t valueType = kValueText;
  bool newLine = false;
};

// One CSV scenario: the list separator and decimal option for the context, the calls in order, and
// the exact file text expected after closing.
struct CsvCase {
  const char* label;
  std::string listSeparator;
  std::string decimalOption;
  std::vector<Call> calls;
  std::string expected;
};

TEST(CellWriter, CsvLinesFollowTheRowBufferAndQuotingRules) {
  using sv = std::string_view;
  // The expectations fix the row layout: a value at column n is preceded by n-1 separators, a row
  // that starts at column 1 ends with one extra separator, text is quoted with inner quotes
  // doubled, and a number is quoted only when it holds the list separator or a line break, or when
  // the decimal symbol equals the list separator (2.5 with "," and "," gives "\"2,5\"").
  const std::vector<CsvCase> cases = {
      {"row from column 1 ends with one separator", ";", ",",
       {{1, sv("Filename")}, {2, sv("RUN0815.vds"), kValueText, true}},
       "\"Filename\";\"RUN0815.vds\";\r\n"},
      {"row from column 2", ";", ",",
       {{2, sv("Filename")}, {3, sv("RUN0815.vds"), kValueText, true}},
       ";\"Filename\";\"RUN0815.vds\"\r\n"},
      {"row from column 3", ";", ",",
       {{3, sv("Filename")}, {4, sv("RUN0815.vds"), kValueText, true}},
       ";;\"Filename\";\"RUN0815.vds\"\r\n"},
      {"second value at the same column goes first", ";", ",",
       {{1, sv("A")}, {1, sv("B")}, {0, sv(""), kValueText, true}},
       "\"B\";\"A\";\r\n"},
      {"gap leaves empty fields", ";", ",",
       {{2, sv("x")}, {5, sv("y"), kValueText, true}},
       ";\"x\";;;\"y\"\r\n"},
      {"number text of type 0 stays as written", ";", ",",
       {{2, sv(" 12 "), kValueText, true}},
       "; 12 \r\n"},
      {"empty text", ";", ",", {{2, sv(""), kValueText, true}}, ";\"\"\r\n"},
      {"inner quote is doubled", ";", ",", {{2, sv("a\"b"), kValueText, true}}, ";\"a\"\"b\"\r\n"},
      {"number with equal separators is quoted", ",", ",", {{2, 2.5, kValueNumber, true}}, ",\"2,5\"\r\n"},
      {"number with different separators", ";", ",", {{2, 2.5, kValueNumber, true}}, ";2,5\r\n"},
      {"number text trimmed", ";", ",", {{2, sv(" 7 "), kValueInteger, true}}, ";7\r\n"},
      {"number field holding the separator is quoted", ";", ",",
       {{2, sv("1;5"), kValueNumber, true}},
       ";\"1;5\"\r\n"},
      {"number field holding a line break is quoted", ";", ",",
       {{2, sv("1\n5"), kValueNumber, true}},
       ";\"1\n5\"\r\n"},
      {"line end at column 0 writes the pending row", ";", ",",
       {{2, sv("x")}, {0, sv("ignored"), kValueText, true}},
       ";\"x\"\r\n"},
      {"line end on an empty buffer writes an empty line", ";", ",", {{0, sv(""), kValueText, true}}, "\r\n"},
      {"two-character separator stays in front", "||", ",", {{2, sv("A"), kValueText, true}}, "||||\"A\"\r\n"},
      {"number field holding a two-character separator is quoted", "||", ",",
       {{2, sv("1||5"), kValueNumber, true}},
       "||||\"1||5\"\r\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    EngineTestContext engine;
    // Each case gets a fresh context, so separators and pending rows never leak between cases.
    engine.setSeparators(test.listSeparator, test.decimalOption);
    const fs::path csv = engine.folder() / "out.tmp";
    engine->cells.openCsv(csv);
    for (const auto& call : test.calls) {
      // The row argument is always 1 here, and the expected text follows only the columns and the
      // order of the calls.
      engine->cells.fkt_convertsetvalue(kOutputCsv, call.column, 1, call.value, call.newLine, call.valueType);
    }
    // The file is read only after closeCsv succeeds, so the comparison sees everything the calls
    // wrote.
    ASSERT_TRUE(engine->cells.closeCsv());
    EXPECT_EQ(test.expected, fileText(csv));
    // None of the cases may write to the error log.
    EXPECT_EQ("", engine.errorLog());
  }
}

// A text is tested as a number once and its field reused while its column
// repeats it; the field must still follow the value type, and the regional
// format of each output.
TEST(CellWriter, RepeatedTextsKeepTheFieldOfTheirTypeAndOutput) {
  using sv = std::string_view;
  EngineTestContext engine;
  // Reopens the same file for each batch and ends the line after every row, so each call yields
  // exactly one CSV line in the returned text.
  const auto convert = [&](const std::vector<Call>& rows) {
    const fs::path csv = engine.folder() / "out.tmp";
    engine->cells.openCsv(csv);
    for (const auto& row : rows) {
      engine->cells.fkt_convertsetvalue(kOutputCsv, row.column, 1, row.value, true, row.valueType);
    }
    EXPECT_TRUE(engine->cells.closeCsv());
    return fileText(csv);
  };

  // Traced: "2024/05/24" as text is quoted, " 12 " as text stays unquoted as written, the same
  // text as kValueInteger becomes "12", " 2024/05/24 " comes out quoted without its spaces,
  // "\"x\"" is quoted with doubled quotes both times, and " 2,5 " stays as written under the ","
  // decimal symbol.
  engine.setSeparators(";", ",");
  EXPECT_EQ(";\"2024/05/24\"\r\n; 12 \r\n;\"2024/05/24\"\r\n;12\r\n; 12 \r\n;\"2024/05/24\"\r\n"
            ";\"\"\"x\"\"\"\r\n;\"\"\"x\"\"\"\r\n;;\"2024/05/24\"\r\n; 2,5 \r\n",
            convert({{2, sv("2024/05/24")},
                     {2, sv(" 12 ")},
                     {2, sv("2024/05/24")},
                     {2, sv(" 12 "), kValueInteger},
                     {2, sv(" 12 ")},
                     {2, sv(" 2024/05/24 ")},
                     {2, sv("\"x\"")},
                     {2, sv("\"x\"")},
                     {3, sv("2024/05/24")},
                     {2, sv(" 2,5 ")}}));

  // With "." as the third argument, " 2,5 " is no longer written as a number and is quoted without
  // its spaces, while " 2.5 " now stays as written.
  engine.setSeparators(";", ",", ".", "'");
  EXPECT_EQ(";\"2,5\"\r\n; 2.5 \r\n", convert({{2, sv(" 2,5 ")}, {2, sv(" 2.5 ")}}));
  EXPECT_EQ("", engine.errorLog());
}

// Output kind 2 is not kOutputCsv, so the call writes nothing to the open file and the fixed
// message prefix appears in the error log.
TEST(CellWriter, UnknownOutputKindIsReportedAndWritesNothing) {
  EngineTestContext engine;
  const fs::path csv = engine.folder() / "out.tmp";
  engine->cells.openCsv(csv);
  engine->cells.fkt_convertsetvalue(2, 1, 1, std::string_view("x"), true, kValueText);
  ASSERT_TRUE(engine->cells.closeCsv());
  EXPECT_EQ("", fileText(csv));
  EXPECT_NE(std::string::npos, engine.errorLog().find("fkt_convertsetvalue() - Dateiformat fehlerhaft"));
}

// No openCsv call comes first, so ending the line is reported, and the logged text repeats the
// call's format, column, row, value and type (kOutputCsv shows as 0).
TEST(CellWriter, LineEndWithoutOpenOutputIsReportedWithTheCall) {
  EngineTestContext engine;
  engine->cells.fkt_convertsetvalue(kOutputCsv, 3, 5, std::string_view("v"), true, kValueText);
  EXPECT_NE(std::string::npos,
            engine.errorLog().find("fkt_convertsetvalue(iFileFormat:0,iColum:3,iRow:5,vValue:v,iValueType: 0"));
}

// Checks ArrayInsert with growing and without growing; without growing the array keeps its size
// and drops its last element.
TEST(ArrayInsert, InsertsMovesAndExtends) {
  struct Case {
    const char* label;
    std::int32_t index;
    bool grow;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"below the last index moves the rest up", 1, true, {"a", "v", "b", "c"}},
      {"at the grown end", 3, true, {"a", "b", "c", "v"}},
      {"beyond the end extends with empty elements", 5, true, {"a", "b", "c", "", "", "v"}},
      {"without growing the last element is dropped", 0, false, {"v", "a", "b"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    std::vector<std::string> arr = {"a", "b", "c"};
    // Every case starts from the same three elements, so each expected vector shows one insert
    // only.
    ArrayInsert(arr, test.index, "v", test.grow);
    EXPECT_EQ(test.expected, arr);
  }
  std::vector<std::string> arr = {"a"};
  // A negative index throws std::out_of_range and leaves the array unchanged.
  EXPECT_THROW(ArrayInsert(arr, -1, "v"), std::out_of_range);
  EXPECT_EQ(std::vector<std::string>{"a"}, arr);
}

// Each case writes one number at column 1 and compares its text form; the cases show 15
// significant digits (0.1 + 0.2 gives "0.3"), "E+"/"E-" exponents, the chosen decimal symbol, "0"
// for both zeros, and "inf", "-inf" and "nan" for values that are not finite.
TEST(CellWriter, NumbersTakeTheirTextForm) {
  struct Case {
    double value;
    const char* decimalSymbol;
    const char* expected;
  };
  const Case cases[] = {
      {-2000000, ".", "-2000000"},
      {2000000.5, ",", "2000000,5"},
      {2.4396010479467976e-12, ".", "2.4396010479468E-12"},
      {0.1 + 0.2, ".", "0.3"},
      {1e15, ".", "1E+15"},
      {123.456, ".", "123.456"},
      {-0.5, ".", "-0.5"},
      {0.000001, ".", "0.000001"},
      {3.816e-6, ",", "0,000003816"},
      {1e-15, ".", "0.000000000000001"},
      {1.5e-15, ",", "1,5E-15"},
      {1.0 / 3, ".", "0.333333333333333"},
      {999999999999999, ".", "999999999999999"},
      {999999999999999.9, ".", "1E+15"},  // rounds up to 10^15
      {-9007199254740993.0, ",", "-9,00719925474099E+15"},
      {1.5e300, ",", "1,5E+300"},
      {5e-324, ".", "4.94065645841247E-324"},
      {0.0, ".", "0"},
      {-0.0, ".", "0"},
      {std::numeric_limits<double>::infinity(), ".", "inf"},
      {-std::numeric_limits<double>::infinity(), ".", "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), ".", "nan"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.expected);
    EngineTestContext engine;
    // The decimal option "|" differs from the list separator ";", so no number is quoted.
    engine.setSeparators(";", "|", test.decimalSymbol);
    const fs::path csv = engine.folder() / "out.tmp";
    engine->cells.openCsv(csv);
    engine->cells.fkt_convertsetvalue(kOutputCsv, 1, 1, test.value, true, kValueNumber);
    ASSERT_TRUE(engine->cells.closeCsv());
    // A row at column 1 ends with one separator, as in the first CSV test.
    EXPECT_EQ(std::string(test.expected) + ";\r\n", fileText(csv));
  }
  // regionalNumberText takes a decimal symbol of two characters as well.
  EXPECT_EQ("1||5", regionalNumberText(1.5, "||"));
}

// Parses with std::from_chars, which accepts both "e" and "E"; text that does not parse leaves the
// result at 0.
double readBack(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Samples scaled by their decimals (raw / 10^d) take a shorter way to their
// text than other numbers: they keep the shortest text that reads back
// wherever that had no exponent, and otherwise are still written in full.
TEST(RegionalNumberText, ScaledSamplesKeepTheirDigits) {
  // The inputs are the integers 1 to 19999, k times each power of ten up to 10^13, and
  // pseudo-random integers; a later loop divides each by 10^0 to 10^9.
  std::vector<double> numbers;
  for (std::int64_t n = 1; n < 20'000; ++n) numbers.push_back(static_cast<double>(n));
  // Trailing zeros once decided between the plain and the exponent form.
  for (double power = 1; power <= 1e13; power *= 10) {  // all below 10^15
    for (int k = 1; k < 100; ++k) numbers.push_back(k * power);
  }
  // xorshift64 with a fixed seed, so every run checks the same numbers.
  std::uint64_t random = 88172645463325252u;
  for (int k = 0; k < 20'000; ++k) {
    random ^= random << 13, random ^= random >> 7, random ^= random << 17;
    // The modulo keeps each value below 10^15, which is below 2^53, so the conversion to double is
    // exact.
    numbers.push_back(static_cast<double>(random % 1'000'000'000'000'000u));
  }
  std::vector<std::string> wrong;
  for (const double n : numbers) {
    for (double divisor = 1; divisor <= 1e9; divisor *= 10) {
      for (const double value : {n / divisor, -n / divisor}) {
        char text[32];
        // std::to_chars without a format gives the shortest text that reads back to the same
        // double, with a lowercase "e" when it uses an exponent.
        const std::string shortest(text, std::to_chars(text, text + sizeof text, value).ptr);
        const std::string actual = regionalNumberText(value, ".");
        // Where the shortest form has no exponent, the output must equal it exactly; otherwise the
        // output must have no "E" and must still read back to the same value.
        const bool kept = shortest.find('e') == std::string::npos ? actual == shortest
                                                                  : actual.find('E') == std::string::npos &&
                                                                        readBack(actual) == value;
        // At most ten failures are kept, so the failure message stays short.
        if (!kept && wrong.size() < 10) wrong.push_back(shortest + " written as " + actual);
      }
    }
  }
  EXPECT_EQ(std::vector<std::string>{}, wrong);
}

// Any other value reads back as the value rounded to 15 significant digits.
TEST(RegionalNumberText, OtherValuesReadBackRoundedToFifteenDigits) {
  std::vector<std::string> wrong;
  std::uint64_t random = 2463534242u;
  for (int k = 0; k < 200'000; ++k) {
    random ^= random << 13, random ^= random >> 7, random ^= random << 17;
    // Any bit pattern, and a fraction of 53 bits between 10^-20 and 10^20.
    const double anyBits = std::bit_cast<double>(random);
    // The top 53 bits times 2^-53 give a fraction in [0, 1), and k % 41 - 20 scales it by 10^-20
    // up to 10^20.
    const double fraction = static_cast<double>(random >> 11) * 0x1p-53 * std::pow(10.0, k % 41 - 20);
    for (const double value : {anyBits, fraction, -fraction}) {
      if (!std::isfinite(value)) continue;
      char rounded[40];
      // printf's %.15g gives the reference value rounded to 15 significant digits.
      std::snprintf(rounded, sizeof rounded, "%.15g", value);
      const std::string actual = regionalNumberText(value, ".");
      // Values are compared after parsing, because the two texts may differ in exponent letter or
      // in plain versus exponent form.
      if (readBack(actual) != readBack(rounded) && wrong.size() < 10) {
        wrong.push_back(std::string(rounded) + " written as " + actual);
      }
    }
  }
  EXPECT_EQ(std::vector<std::string>{}, wrong);
}

// Fixture that writes through the converter into the context's ExcelFile at cells.xls.
class CellWriterSheet : public ::testing::Test {
 protected:
  fs::path sheet() const { return engine.folder() / "cells.xls"; }
  // The ASSERT only ends this helper on failure, so a test calling open() goes on running even
  // when CreateFile failed.
  void open() { ASSERT_EQ(ExcelStatus::Ok, engine->excelFile.CreateFile(sheet())); }
  void put(std::int32_t row, std::int32_t column, const CellValue& value, std::int32_t type) {
    // Passes the row and the column in the converter's order, column first, and never ends a line.
    engine->cells.fkt_convertsetvalue(kOutputWorksheet, column, row, value, false, type);
  }

  EngineTestContext engine;
};

// readFormatsWithXlrd lists row, column, cell type, format string and one more field per cell;
// only the calls that form a cell appear in the expected text.
TEST_F(CellWriterSheet, ValueTypesBecomeTheirCells) {
  open();
  put(1, 1, std::string_view("label"), kValueText);
  put(1, 2, 3.0, kValueInteger);
  put(1, 3, 1234.5, kValueNumber);
  put(1, 4, 45000.0, kValueDate);
  put(1, 5, std::string_view(" 7 "), kValueInteger);  // a number text becomes a number
  put(1, 6, 1.0, 2);                                     // no cell form
  // The converter skips row 0 and column 0 without recording a failure, as the firstFailure check
  // below shows, while a direct WriteValue at row 0 returns Overflow.
  put(0, 7, 1.0, kValueNumber);                          // row 0 places nothing
  put(1, 0, 1.0, kValueNumber);
  put(1, 8, std::string_view(""), kValueNumber);  // nothing read: no cell
  ASSERT_EQ(ExcelStatus::Ok, engine->excelFile.CloseFile());
  EXPECT_EQ(ExcelStatus::Ok, engine->excelFile.firstFailure());
  EXPECT_EQ(
      "1\t1\ttext\tGeneral\t1\n"
      "1\t2\tnumber\tGeneral\t3\n"
      "1\t3\tnumber\t#,##0.00\t3\n"
      "1\t4\txldate\tdd/mm/yy\t3\n"
      "1\t5\tnumber\tGeneral\t3\n",
      testing::readFormatsWithXlrd(sheet()));
}

// Traced through the expected grid: 65536 and -1 stay exact although the integer cell cannot hold
// them, 2.5 becomes 2, 300 characters are cut to 255, and a number passed as text takes the CSV
// text form with ".".
TEST_F(CellWriterSheet, IntegerNumberAndLabelLimitsKeepTheValue) {
  open();
  put(1, 1, 65535.0, kValueInteger);
  put(1, 2, 65536.0, kValueInteger);
  put(1, 3, -1.0, kValueInteger);
  put(1, 4, 2.5, kValueInteger);  // halves round to even
  put(1, 5, std::string(300, 'x'), kValueText);
  put(1, 6, 2.4396010479467976e-12, kValueText);  // a number as text: the text form of the CSV, with "."
  ASSERT_EQ(ExcelStatus::Ok, engine->excelFile.CloseFile());
  EXPECT_EQ(ExcelStatus::Ok, engine->excelFile.firstFailure());
  const testing::Grid expected = {{"65535", "65536", "-1", "2", std::string(255, 'x'), "2.4396010479468E-12"}};
  EXPECT_EQ(expected, testing::readWithXlrd(sheet()));
}

// Row 65536 and column 256 form the last cell that is accepted.
TEST_F(CellWriterSheet, CellBeyondTheSheetIsRefused) {
  open();
  // The corner cell is accepted, so neither firstFailure nor fault() reports anything yet.
  put(65536, 256, 1.0, kValueNumber);
  EXPECT_EQ(ExcelStatus::Ok, engine->excelFile.firstFailure());
  EXPECT_FALSE(engine->cells.fault());
  put(65537, 1, 1.0, kValueNumber);
  EXPECT_EQ(ExcelStatus::Overflow, engine->excelFile.firstFailure());
  // Column 257 is refused too, but the stored fault keeps the row 65537 refusal that came first.
  put(1, 257, 1.0, kValueNumber);
  EXPECT_EQ(ExcelStatus::Ok, engine->excelFile.CloseFile());
  // The first refusal is the one kept for the report.
  ASSERT_TRUE(engine->cells.fault());
  EXPECT_EQ(ExcelStatus::Overflow, engine->cells.fault()->number);
  EXPECT_EQ("row 65537 lies beyond the sheet (rows 1 to 65536): the cell in column 1 is not written",
            engine->cells.fault()->what);
  EXPECT_EQ("", engine.errorLog()) << "the converter reports it";
}

}  // namespace
}  // namespace qm::engine
