#include "app/template/vel/vel_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>

#include "app/bindings/vel/tests/fake_vel_library.h"
#include "app/engine/names/output_names.h"
#include "app/engine/tests/recording_run_page.h"
#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"

namespace qm::templates {
namespace {

using bindings::test::FakeVelFile;
using platform::CellRange;
using platform::DefinedName;
using platform::FakeWorkbook;
using platform::SheetValue;

constexpr char kSource[] = "/data/line 1/RUN0815.vds";
constexpr char kTarget[] = "/out/RUN0815";
// Filled in the target folder's work folder, renamed by the conversion entry.
const std::string kWorkbook = engine::writtenWorkbook("/out/RUN0815.xlsx");
constexpr std::int32_t k20090615 = 1'245'024'000;  // 15.06.2009 00:00:00 UTC

DefinedName at(const std::string& name, int sheet, int row, int column, int scope = 0) {
  return {name, scope, CellRange{sheet, row, column, row, column}};
}

SheetValue text(const std::string& value) { return value; }
SheetValue number(double value) { return value; }

// A display file of two channels and `records` samples a second apart,
// channel k's minimum 10 * record + k, its maximum that plus 100.
FakeVelFile displayFile(int records) {
  FakeVelFile file;
  file.typeCode = 49;
  file.display = true;
  file.model = "VR206";
  file.serial = "S1234";
  file.message = "Boiler";
  file.measuring = 2;
  file.records = records;
  file.startSeconds = k20090615 + 3600;
  file.endSeconds = k20090615 + 3600 + records - 1;
  file.channels = {{.name = "CH01", .tag = "TI101", .unit = "C", .colour = 255, .scaleLow = -1.5, .scaleHigh = 200},
                   {.name = "CH02", .unit = "bar"}};
  for (int r = 0; r < records; ++r) {
    file.seconds.push_back(k20090615 + 3600 + r);
    file.eighths.push_back(r % 8);
    for (int k = 0; k < 2; ++k) {
      file.channels[k].values.push_back(10 * r + k + 1);
      file.channels[k].maxima.push_back(10 * r + k + 101);
    }
  }
  return file;
}

// Names on two sheets: header keys in several spellings, the data anchors.
FakeWorkbook reportBook() {
  FakeWorkbook book;
  book.sheets = {{"Report"}, {"Data"}};
  book.names = {at("SerialNo", 1, 1, 2),        at("qmk1filename", 1, 2, 2),     at("Report_StartTime", 1, 3, 2),
                at("qmk1alstarttime", 1, 4, 2), at("filemessage", 1, 5, 2),      at("validdatacount", 1, 6, 2),
                at("userdef1", 1, 7, 2),        at("software", 1, 8, 2),         at("qmk1ch1name", 1, 9, 2),
                at("ch2unit", 1, 10, 2),        at("qmk2measdate", 2, 5, 1),     at("qmk2meastime", 2, 5, 2),
                at("qmk2meastimemsec", 2, 5, 3), at("qmk2measdatetime", 2, 5, 4), at("qmk2ch1data", 2, 5, 5),
                at("qmk2ch2data", 2, 5, 7),     at("ch0color", 1, 11, 2),        at("ch1scalemin", 1, 12, 2),
                at("ch1color", 1, 13, 2),       at("eventcount", 1, 14, 2)};
  return book;
}

class VelTemplateTest : public ::testing::Test {
 protected:
  VelTemplateTest() {
    context->runtime.runpageactive = true;
    context->runtime.runform = &page;
    context->startup.DecimalSymbol = ",";
    auto& o = context->options;
    o.measurementsinclusive = true;
    o.excelsourcefilealarmseparate = "1";
    o.channellist = {"ALL"};
    office.files[kWorkbook] = reportBook();
  }

  // A print system that knows two printers; an empty name is its default.
  engine::ReportPrinting printing() {
    return {{}, {}, [this](const std::string& printer, const std::string& path, const std::string& title) {
              if (printer != "" && printer != "Office" && printer != "Report PDF") return engine::PdfPrint::UnknownPrinter;
              jobs.push_back({printer, title, path});
              return engine::PdfPrint::Submitted;
            }};
  }

  std::int16_t fillMain(bool force = false) {
    engine::EngineContext engine(*context, {}, printing(), bindings::test::fakeVelFunctions(file));
    engine.interruption = interruption;
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    const std::int16_t result = fkt_VelconvertXLSTPL(engine, office, excel, kSource, kTarget, force);
    EXPECT_EQ(nullptr, excel.excelapp);  // the office is ended on every path
    return result;
  }

  std::int16_t fillSeparate(bool force = false) {
    engine::EngineContext engine(*context, {}, printing(), bindings::test::fakeVelFunctions(file));
    engine.interruption = interruption;
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    const std::int16_t result = fkt_VelconvertXLSTPLALML(engine, office, excel, kSource, kTarget, force);
    EXPECT_EQ(nullptr, excel.excelapp);
    return result;
  }

  const FakeWorkbook& saved() const { return office.files.at(kWorkbook); }
  SheetValue cell(int sheet, int row, int column) const { return saved().cell(sheet, row, column); }
  bool logged(const std::string& call) const {
    return std::find(office.log.begin(), office.log.end(), call) != office.log.end();
  }
  // Opens (files stay), starts and quits balance.
  void expectOneOfficeEnded() const {
    EXPECT_EQ(1, std::count(office.log.begin(), office.log.end(), "start"));
    EXPECT_EQ(1, std::count(office.log.begin(), office.log.end(), "quit"));
  }

  // The sheets of the PDFs the office made, in order.
  std::vector<int> printedSheets() const {
    std::vector<int> sheets;
    for (const auto& [path, sheet] : office.pdfs) sheets.push_back(sheet);
    return sheets;
  }

  struct Job {
    std::string printer;
    std::string title;
    std::string path;
  };

  services::TestContext context;
  engine::testing::RecordingRunPage page;
  FakeVelFile file = displayFile(3);
  platform::FakeSpreadsheetOffice office;
  std::vector<Job> jobs;
  std::function<int()> interruption;
};

TEST_F(VelTemplateTest, MainWorkbookTakesHeaderChannelsAndSampleRows) {
  context->options.scaleinfoinclusive = true;
  ASSERT_EQ(0, fillMain());

  EXPECT_EQ(text("S1234"), cell(1, 1, 2));
  EXPECT_EQ(text("RUN0815.vds"), cell(1, 2, 2));
  EXPECT_EQ(text("Boiler"), cell(1, 5, 2));
  EXPECT_EQ(number(3), cell(1, 6, 2));
  EXPECT_TRUE(std::holds_alternative<std::string>(cell(1, 3, 2)));  // "Report_StartTime" takes starttime
  EXPECT_EQ(SheetValue{}, cell(1, 4, 2));  // "qmk1alstarttime" belongs to the alarm list
  EXPECT_EQ(text("TI101"), cell(1, 9, 2));
  EXPECT_EQ(text("bar"), cell(1, 10, 2));
  EXPECT_NE(std::string::npos, std::get<std::string>(cell(1, 8, 2)).find(' '));  // program and version
  EXPECT_EQ(number(0), cell(1, 14, 2));
  // Scale keys of a display file: selected channels only, never channel 0.
  EXPECT_EQ(SheetValue{}, cell(1, 11, 2));
  EXPECT_EQ(text("-1,5"), cell(1, 12, 2));
  EXPECT_EQ(text("255"), cell(1, 13, 2));

  // One row per sample from the sheet 2 anchors; minimum and maximum side by side.
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const std::string clock = std::get<std::string>(cell(2, 5 + r, 2));
    EXPECT_EQ(text(clock.substr(clock.rfind('.') + 1)), cell(2, 5 + r, 3));
    EXPECT_EQ(text(std::get<std::string>(cell(2, 5 + r, 1)) + " " + clock.substr(0, 8)), cell(2, 5 + r, 4));
    EXPECT_EQ(number(10 * r + 1), cell(2, 5 + r, 5));
    EXPECT_EQ(number(10 * r + 101), cell(2, 5 + r, 6));
    EXPECT_EQ(number(10 * r + 2), cell(2, 5 + r, 7));
    EXPECT_EQ(number(10 * r + 102), cell(2, 5 + r, 8));
  }
  EXPECT_EQ(SheetValue{}, cell(2, 8, 5));
  EXPECT_FALSE(logged("macro Quillmark"));
  EXPECT_TRUE(logged("activate 1"));
  EXPECT_TRUE(logged("save"));
  expectOneOfficeEnded();
  EXPECT_FALSE(context->runtime.excellost);
  EXPECT_EQ("", context.errorLog());
}

TEST_F(VelTemplateTest, DamagedFileWithoutForceKeepsOnlyTheOpeningKeys) {
  file.crc = 1;
  ASSERT_EQ(1, fillMain(false));
  EXPECT_EQ(text("RUN0815.vds"), cell(1, 2, 2));
  EXPECT_TRUE(std::holds_alternative<std::string>(cell(1, 8, 2)));
  EXPECT_EQ(SheetValue{}, cell(1, 1, 2));
  EXPECT_EQ(SheetValue{}, cell(2, 5, 5));
  EXPECT_TRUE(logged("save"));
  expectOneOfficeEnded();

  office.files[kWorkbook] = reportBook();
  office.log.clear();
  ASSERT_EQ(0, fillMain(true));
  EXPECT_EQ(text("Boiler <File damaged [CRC Error]>"), cell(1, 5, 2));
  EXPECT_EQ(number(1), cell(2, 5, 5));
}

TEST_F(VelTemplateTest, LostOfficeEndsTheFillWithOneLineAndNoSave) {
  file = displayFile(5000);
  office.loseAfter = 200;  // among the sample rows
  ASSERT_EQ(1, fillMain());
  EXPECT_TRUE(context->runtime.excellost);
  EXPECT_FALSE(logged("save"));
  EXPECT_EQ(SheetValue{}, cell(1, 1, 2));  // nothing stored: the template's workbook as it was
  EXPECT_EQ(1, std::count_if(page.lines.begin(), page.lines.end(),
                             [](const std::string& line) { return line.find("the office has gone") != std::string::npos; }));
  // Nothing more was asked of the office after the loss was seen.
  EXPECT_LT(office.log.size(), 260u);
}

TEST_F(VelTemplateTest, OfficeThatDoesNotStartIsTriedTwiceAndFailsTheFile) {
  office.startFailure = "no office";
  ASSERT_EQ(1, fillMain());
  EXPECT_EQ(2, std::count(office.log.begin(), office.log.end(), "start"));
  EXPECT_TRUE(context->runtime.excellost);
  EXPECT_NE(std::string::npos, context.errorLog().find("no office"));
}

TEST_F(VelTemplateTest, MacroRunsOnlyWhenAskedAndAMissingOneIsSkipped) {
  context->options.runexcelmakro = true;
  ASSERT_EQ(0, fillMain());
  EXPECT_TRUE(logged("macro Quillmark"));
  EXPECT_TRUE(logged(std::string("open ") + kWorkbook + " macros on"));

  auto book = reportBook();
  book.macros["QUILLMARK"] = [](FakeWorkbook& b) { b.cells[{1, 20, 1}] = std::string("macro ran"); };
  office.files[kWorkbook] = book;
  ASSERT_EQ(0, fillMain());
  EXPECT_EQ(text("macro ran"), cell(1, 20, 1));
  EXPECT_EQ("", context.errorLog());
}

TEST_F(VelTemplateTest, TimeWindowAndChannelListChooseTheRows) {
  file = displayFile(6);
  auto& o = context->options;
  o.TimeSelect = "1";
  o.TimeStart = "01:00:02";
  o.TimeStop = "01:00:04";
  o.channellist = {"2"};
  ASSERT_EQ(0, fillMain());
  // Samples 3 to 5 from the anchor row on; channel 1 is not listed.
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(number(10 * (r + 2) + 2), cell(2, 5 + r, 7));
    EXPECT_EQ(SheetValue{}, cell(2, 5 + r, 5));
  }
  EXPECT_EQ(SheetValue{}, cell(2, 8, 7));
  EXPECT_EQ(text("TI101"), cell(1, 9, 2));  // names of every channel
}

TEST_F(VelTemplateTest, EventFileWritesChannelZeroHeadingsAndEveryChannel) {
  file.typeCode = 48;
  file.display = false;
  context->options.scaleinfoinclusive = true;
  context->options.channellist = {"2"};
  ASSERT_EQ(0, fillMain());
  EXPECT_EQ(text("Color"), cell(1, 11, 2));
  EXPECT_EQ(number(1), cell(2, 5, 5));
  EXPECT_EQ(number(2), cell(2, 5, 7));
  EXPECT_EQ(SheetValue{}, cell(2, 5, 6));
}

TEST_F(VelTemplateTest, ExtendedKindTakesTheLayoutOfItsPlainKind) {
  file.typeCode = 65;  // "Display file extended"
  file.external = 0;
  ASSERT_EQ(0, fillMain());
  EXPECT_EQ(text("TI101"), cell(1, 9, 2));
  EXPECT_EQ(number(1), cell(2, 5, 5));
  EXPECT_EQ(number(101), cell(2, 5, 6));
}

TEST_F(VelTemplateTest, CellBeyondTheSheetFailsTheFileWithOneReport) {
  auto book = reportBook();
  book.names.push_back(at("measdate", 1, 1048575, 1));  // rows 2 and 3 fall beyond the sheet
  book.names.erase(std::remove_if(book.names.begin(), book.names.end(),
                                  [](const DefinedName& n) { return n.name == "qmk2measdate"; }),
                   book.names.end());
  office.files[kWorkbook] = book;
  ASSERT_EQ(1, fillMain());
  EXPECT_TRUE(logged("save"));
  const std::string log = context.errorLog();
  EXPECT_NE(std::string::npos, log.find("beyond the sheet"));
  EXPECT_EQ(log.find("beyond the sheet"), log.rfind("beyond the sheet"));
}

TEST_F(VelTemplateTest, FailedSampleReadOrAnInterruptionEndsTheFill) {
  file = displayFile(5000);
  file.failRecordsFrom = 4096 + 10;  // the second block cannot be read
  ASSERT_EQ(1, fillMain());
  EXPECT_EQ(number(1), cell(2, 5, 5));  // what was read before went in
  EXPECT_EQ(SheetValue{}, cell(2, 5 + 4999, 5));
  EXPECT_NE(std::string::npos, context.errorLog().find("VelGetMeasData"));
  expectOneOfficeEnded();

  // A signal while the samples go in: nothing is saved.
  file.failRecordsFrom = INT32_MAX;
  office.files[kWorkbook] = reportBook();
  office.log.clear();
  interruption = [this] { return logged(std::string("open ") + kWorkbook + " macros off") ? 15 : 0; };  // SIGTERM
  ASSERT_EQ(1, fillMain());
  EXPECT_FALSE(logged("save"));
  EXPECT_EQ(SheetValue{}, cell(2, 5, 5));
  // The office is ended at once, not asked to close.
  EXPECT_EQ(1, std::count(office.log.begin(), office.log.end(), "start"));
  EXPECT_EQ("abandon", office.log.back());
  EXPECT_FALSE(logged("quit"));

  // One before the fill starts no office.
  office.log.clear();
  interruption = [] { return 15; };
  ASSERT_EQ(1, fillMain());
  EXPECT_TRUE(office.log.empty());
}

// The samples go to the office a block at a time: a signal that comes while
// a block is written stops the fill before that block is sent.
TEST_F(VelTemplateTest, SignalDuringTheSamplesStopsBeforeTheNextPiece) {
  constexpr int kBlock = 4096;
  constexpr int kWritesPerRecord = 8;  // four time anchors, two channels of minimum and maximum
  file = displayFile(3 * kBlock + 10);
  // Those after the first sample write (the key writes before are sent key by key).
  const auto flushes = [this] {
    const auto samples = std::find_if(office.log.begin(), office.log.end(),
                                      [](const std::string& call) { return call.starts_with("write 2 "); });
    return std::count(samples, office.log.end(), "flush");
  };
  // Halfway through the writes of the second block.
  interruption = [&] { return office.log.size() > std::size_t(kBlock * kWritesPerRecord * 3 / 2) ? 15 : 0; };
  ASSERT_EQ(1, fillMain());
  EXPECT_EQ(1, flushes()) << "only the first block reached the office";
  EXPECT_FALSE(logged("save"));
  EXPECT_EQ("abandon", office.log.back());
  const auto writes = std::count_if(office.log.begin(), office.log.end(),
                                    [](const std::string& call) { return call.starts_with("write "); });
  EXPECT_LT(writes, 2 * kBlock * kWritesPerRecord + 100);
}

TEST_F(VelTemplateTest, UnreadableFileFailsWithAReport) {
  file.infoStatus = 7;
  ASSERT_EQ(1, fillMain());
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_VelconvertXLSTPL("));
  expectOneOfficeEnded();
}

TEST_F(VelTemplateTest, PrintsTheWorkbookOrEachPrintPageSheetOnTheNamedPrinters) {
  struct Case {
    const char* label;
    bool printfile, printfile2;
    const char* printpage;
    std::vector<int> sheets;  // per printer
    std::vector<std::string> printers;
  };
  const Case cases[] = {
      {"the whole workbook", true, false, "", {0}, {"Report PDF"}},
      {"a number, a name and an empty part", true, false, "3|Data|", {3, 2, 2}, {"Report PDF"}},
      {"a sheet beyond the last is passed over", true, false, "7|Data", {2}, {"Report PDF"}},
      {"both printers", true, true, "Data", {2}, {"Report PDF", "Office"}},
      {"printer 2 alone prints nothing", false, true, "", {}, {}},
  };
  auto& o = context->options;
  o.printer = "Report PDF";
  o.printer2 = "Office";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto book = reportBook();
    book.sheets.push_back({"Notes"});
    office.files[kWorkbook] = book;
    office.pdfs.clear();
    jobs.clear();
    o.printfile = c.printfile;
    o.printfile2 = c.printfile2;
    o.printpage = c.printpage;
    ASSERT_EQ(0, fillMain());
    std::vector<int> expectedSheets;
    std::vector<std::string> expectedPrinters;
    for (const auto& printer : c.printers) {
      expectedSheets.insert(expectedSheets.end(), c.sheets.begin(), c.sheets.end());
      expectedPrinters.insert(expectedPrinters.end(), c.sheets.size(), printer);
    }
    EXPECT_EQ(expectedSheets, printedSheets());
    std::vector<std::string> printers;
    for (const auto& job : jobs) {
      printers.push_back(job.printer);
      EXPECT_EQ("RUN0815.xlsx", job.title);
      EXPECT_FALSE(std::filesystem::exists(job.path));  // the pages are removed after printing
    }
    EXPECT_EQ(expectedPrinters, printers);
    EXPECT_TRUE(logged("save"));
  }
  EXPECT_EQ("", context.errorLog());
}

TEST_F(VelTemplateTest, UnknownPrinterIsToldAndNothingPrinted) {
  auto& o = context->options;
  o.printfile = true;
  o.printer = "Gone";
  ASSERT_EQ(0, fillMain());
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(1, std::count(page.lines.begin(), page.lines.end(), "Gone has failed to be set as the default printer."));
  EXPECT_EQ(0, std::count_if(page.lines.begin(), page.lines.end(),
                             [](const std::string& line) { return line.ends_with("[Gone] finished"); }));
}

TEST_F(VelTemplateTest, FdaPrintsOnTheDefaultPrinterAndSavesNothing) {
  context->startup.FDA = true;
  context->options.printfile = true;  // as the option loader forces it, without a printer
  ASSERT_EQ(0, fillMain());
  ASSERT_EQ(1u, jobs.size());
  EXPECT_EQ("", jobs[0].printer);
  EXPECT_FALSE(logged("save"));
  EXPECT_EQ(SheetValue{}, cell(1, 1, 2));
  EXPECT_EQ(1, std::count(page.lines.begin(), page.lines.end(), "... []..."));
  EXPECT_EQ(1, std::count(page.lines.begin(), page.lines.end(), "... [] finished"));
}

TEST_F(VelTemplateTest, SeparateWorkbookEndsItsPrintingAtAMissingSheet) {
  auto& o = context->options;
  o.printfile = true;
  o.printer = "Office";
  o.printpage = "Data|Summary|1";
  ASSERT_EQ(0, fillSeparate());
  EXPECT_EQ(std::vector<int>{2}, printedSheets());
  EXPECT_TRUE(logged("save"));
  EXPECT_NE(std::string::npos, context.errorLog().find("the workbook has no sheet Summary to print"));
}

// The separate workbook: alarm list from its anchors, "alstartno" on every sheet that carries it.
TEST_F(VelTemplateTest, SeparateWorkbookListsAlarmsFromTheirAnchors) {
  auto& o = context->options;
  o.alarminclusive = true;
  o.messageinclusive = true;
  file.alarms = {{.channel = 0, .level = 0, .type = 1, .onRecord = 5, .onSeconds = k20090615 + 10, .offRecord = 7,
                  .offSeconds = k20090615 + 12},
                 {.channel = 1, .level = 1, .type = 2, .onRecord = 6, .onSeconds = k20090615 + 11},
                 {.channel = 0, .level = 2, .type = 8, .onRecord = 9, .onSeconds = k20090615 + 13, .offRecord = 9,
                  .offSeconds = k20090615 + 14}};
  FakeWorkbook book;
  book.sheets = {{"Alarms"}, {"Copy"}};
  book.names = {at("alchannelno", 1, 10, 2), at("altype", 1, 10, 3),  at("qmk1alstartno", 1, 10, 4),
                at("qmk2alstartno", 2, 3, 1), at("alenddate", 1, 10, 5), at("alendno", 1, 10, 6),
                at("eventcount", 1, 1, 1),    at("serialno", 1, 2, 1),   at("qmk1alstarttime", 1, 10, 7)};
  office.files[kWorkbook] = book;

  ASSERT_EQ(0, fillSeparate());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(number(file.alarms[k].channel + 1), cell(1, 10 + k, 2));
  EXPECT_EQ(text("Absolute value High"), cell(1, 10, 3));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(number(file.alarms[k].onRecord), cell(1, 10 + k, 4));
    EXPECT_EQ(number(file.alarms[k].onRecord), cell(2, 3 + k, 1));
  }
  // The second alarm has no end.
  EXPECT_EQ(text(""), cell(1, 11, 5));
  EXPECT_EQ(number(0), cell(1, 11, 6));
  EXPECT_EQ(SheetValue{}, cell(1, 13, 2));
  EXPECT_EQ(number(0), cell(1, 1, 1));
  EXPECT_EQ(text("S1234"), cell(1, 2, 1));
  EXPECT_TRUE(std::holds_alternative<std::string>(cell(1, 10, 7)));
  EXPECT_FALSE(logged("activate 1"));  // no sheet made active, no macro
  EXPECT_FALSE(logged("macro Quillmark"));
  expectOneOfficeEnded();
}

// Start numbers below qmk1alstartno (row 10, column 4) and qmk2alstartno
// (row 3, column 1), each of their `rows` cells and the one below with a
// comment; a hidden sheet 3 carries the name too.
FakeWorkbook startNumberBook(int rows) {
  FakeWorkbook book;
  book.sheets = {{"Alarms"}, {"Copy"}, {"Hidden", false}};
  book.names = {at("alchannelno", 1, 10, 2), at("qmk1alstartno", 1, 10, 4), at("qmk2alstartno", 2, 3, 1),
                at("qmk3alstartno", 3, 5, 5)};
  for (int k = 0; k <= rows; ++k) book.comments.insert({{1, 10 + k, 4}, {2, 3 + k, 1}});
  book.comments.insert({3, 5, 5});
  return book;
}

std::vector<bindings::test::FakeVelAlarm> startNumberAlarms(int count) {
  std::vector<bindings::test::FakeVelAlarm> alarms;
  for (int k = 0; k < count; ++k) alarms.push_back({.channel = k % 8, .onRecord = 100 + k, .onSeconds = k20090615 + k});
  return alarms;
}

// Rows whose start number is not at both anchors.
std::vector<int> rowsWithoutStartNumbers(const FakeWorkbook& book, int rows) {
  std::vector<int> missing;
  for (int k = 0; k < rows; ++k) {
    if (book.cell(1, 10 + k, 4) != number(100 + k) || book.cell(2, 3 + k, 1) != number(100 + k)) missing.push_back(k);
  }
  return missing;
}

TEST_F(VelTemplateTest, StartNumbersOnEverySheetCostTheOfficeTheSameCallsForAnyLength) {
  context->options.alarminclusive = true;
  std::vector<long> callsBesideWrites;
  for (const int rows : {10, 1000}) {
    SCOPED_TRACE(rows);
    file.alarms = startNumberAlarms(rows);
    office.files[kWorkbook] = startNumberBook(rows);
    office.log.clear();
    ASSERT_EQ(0, fillSeparate());

    EXPECT_EQ(std::vector<int>{}, rowsWithoutStartNumbers(saved(), rows));
    EXPECT_EQ(SheetValue{}, cell(1, 10 + rows, 4));
    EXPECT_EQ(SheetValue{}, cell(2, 3 + rows, 1));
    EXPECT_EQ(number((rows - 1) % 8 + 1), cell(1, 9 + rows, 2));  // the plain column to its end
    // Written cells lose their comments; the cell below and the hidden sheet's keep theirs.
    EXPECT_EQ(saved().comments, (decltype(FakeWorkbook::comments){{1, 10 + rows, 4}, {2, 3 + rows, 1}, {3, 5, 5}}));
    callsBesideWrites.push_back(std::count_if(office.log.begin(), office.log.end(),
                                              [](const std::string& call) { return !call.starts_with("write "); }));
  }
  EXPECT_EQ(callsBesideWrites[0], callsBesideWrites[1]);
}

// The office takes gathered writes with a later call and may refuse them
// there: wherever a block goes, its refusal fails the file with one report
// that says which cell was refused and why; a save refused after it is no
// second failure.
TEST_F(VelTemplateTest, RefusedBlockOfWritesFailsTheFileWithOneReport) {
  struct Case {
    const char* label;
    int alarms;
    const char* refused;  // the name whose cells the office refuses
    bool refuseSave;
    const char* report;
  };
  const Case cases[] = {
      {"the last rows of a list shorter than a piece", 10, "alchannelno", false,
       "the office refused to write cell B10 of sheet 'Alarms': the name alchannelno is refused"},
      {"the last rows at a start-number anchor", 10, "qmk2alstartno", false,
       "the office refused to write cell A3 of sheet 'Copy': the name qmk2alstartno is refused"},
      {"a full piece of rows", 1500, "alchannelno", false,
       "the office refused to write cell B10 of sheet 'Alarms': the name alchannelno is refused"},
      {"the cells of a key", 10, "serialno", false,
       "the office refused to write cell A2 of sheet 'Alarms': the name serialno is refused"},
      {"the cells of a key, the save refused after them", 10, "serialno", true,
       "the office refused to write cell A2 of sheet 'Alarms': the name serialno is refused"},
  };
  context->options.alarminclusive = true;
  office.gatherWrites = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    file.alarms = startNumberAlarms(c.alarms);
    auto book = startNumberBook(c.alarms);
    book.names.push_back(at("serialno", 1, 2, 1));
    office.files[kWorkbook] = book;
    office.refusedNames = {c.refused};
    office.refuseSave = c.refuseSave;
    const std::string before = context.errorLog();
    EXPECT_EQ(1, fillSeparate());
    EXPECT_TRUE(logged("save"));
    const std::string reports = context.errorLog().substr(before.size());
    EXPECT_EQ(1, std::count(reports.begin(), reports.end(), '\n')) << reports;
    EXPECT_NE(std::string::npos, reports.find(std::string("Errordescription: ") + c.report)) << reports;
  }
}

// A lost office's status line names the name being written: the anchor's
// own name at an every-anchor column.
TEST_F(VelTemplateTest, LostOfficeWhileListRowsGoInNamesTheAnchorTried) {
  struct Case {
    const char* write;  // the call the office is lost at
    const char* line;
  };
  const Case cases[] = {
      {"write 1 10 2 1", "fkt_excelinsertfest the office has gone"},
      {"write 1 10 4 100", "qmk1alstartno the office has gone"},
      {"write 2 3 1 100", "qmk2alstartno the office has gone"},
  };
  context->options.alarminclusive = true;
  file.alarms = startNumberAlarms(3);
  office.files[kWorkbook] = startNumberBook(3);
  ASSERT_EQ(0, fillSeparate());
  const std::vector<std::string> whole = office.log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    const auto lostAt = std::find(whole.begin(), whole.end(), c.write);
    ASSERT_NE(whole.end(), lostAt);
    office.files[kWorkbook] = startNumberBook(3);
    office.calls = 0;
    office.loseAfter = static_cast<int>(lostAt - whole.begin()) - 1;  // every call before it but the start
    page.lines.clear();
    ASSERT_EQ(1, fillSeparate());
    std::vector<std::string> lost;
    std::copy_if(page.lines.begin(), page.lines.end(), std::back_inserter(lost),
                 [](const std::string& line) { return line.find("the office has gone") != std::string::npos; });
    EXPECT_EQ(std::vector<std::string>{c.line}, lost);
  }
}

// The list rows go to the office a piece at a time: a signal that comes
// while a piece is written ends the fill with no further call but the
// office's end, and nothing is saved.
TEST_F(VelTemplateTest, SignalDuringAListAsksNothingMoreOfTheOffice) {
  constexpr int kPiece = 1024;
  constexpr int kWritesPerAlarm = 3;  // the channel number, the start number at two anchors
  context->options.alarminclusive = true;
  file.alarms = startNumberAlarms(3 * kPiece + 10);
  office.files[kWorkbook] = startNumberBook(3 * kPiece + 10);
  std::optional<std::size_t> seen;  // the calls made when the signal came
  interruption = [&] {
    if (!seen && office.log.size() > std::size_t(kPiece * kWritesPerAlarm * 3 / 2)) seen = office.log.size();
    return seen ? 15 : 0;
  };
  ASSERT_EQ(1, fillSeparate());
  ASSERT_TRUE(seen);
  EXPECT_EQ(std::vector<std::string>{"abandon"}, std::vector<std::string>(office.log.begin() + *seen, office.log.end()));
  EXPECT_EQ(1, std::count(office.log.begin(), office.log.end(), "flush")) << "only the first piece reached the office";
  EXPECT_FALSE(logged("save"));
  EXPECT_TRUE(saved().cells.empty());
}

TEST_F(VelTemplateTest, FailedAlarmReadKeepsTheRowsBeforeItWithoutTheirComments) {
  context->options.alarminclusive = true;
  file.alarms = startNumberAlarms(5);
  file.failAlarmsFrom = 3;
  office.files[kWorkbook] = startNumberBook(5);
  ASSERT_EQ(1, fillSeparate());
  EXPECT_TRUE(logged("save"));
  EXPECT_EQ(std::vector<int>{}, rowsWithoutStartNumbers(saved(), 3));
  EXPECT_EQ(SheetValue{}, cell(1, 13, 4));
  decltype(FakeWorkbook::comments) kept{{3, 5, 5}};
  for (int k = 3; k <= 5; ++k) kept.insert({{1, 10 + k, 4}, {2, 3 + k, 1}});
  EXPECT_EQ(kept, saved().comments);
}

TEST_F(VelTemplateTest, SeparateWorkbookWithoutAlarmsStillCountsMessages) {
  context->options.alarminclusive = true;
  file.messages = {{.record = 2, .seconds = k20090615, .number = 0, .text = "Start"}};
  FakeWorkbook book;
  book.names = {at("eventcount", 1, 1, 1), at("alchannelno", 1, 5, 1), at("evmessage", 1, 5, 2)};
  book.comments = {{1, 5, 1}, {1, 5, 2}};
  office.files[kWorkbook] = book;
  ASSERT_EQ(0, fillSeparate());
  EXPECT_EQ(number(1), cell(1, 1, 1));
  EXPECT_EQ(SheetValue{}, cell(1, 5, 1));
  EXPECT_EQ(SheetValue{}, cell(1, 5, 2));  // messages are not asked for
  // The message anchors are looked up all the same and lose their comments;
  // without alarms the alarm anchors are not looked up.
  EXPECT_EQ(office.files.at(kWorkbook).comments, (decltype(FakeWorkbook::comments){{1, 5, 1}}));
}

TEST_F(VelTemplateTest, SeparateWorkbookOfADamagedFileIsReported) {
  file.crc = 2;
  ASSERT_EQ(1, fillSeparate(false));
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_VelconvertXLSTPLALML(/data/line 1/RUN0815.vds "
                                                       "/out/RUN0815) - CRC Error: Check file"));
  EXPECT_FALSE(context->runtime.excellost);
  ASSERT_EQ(0, fillSeparate(true));
}

}  // namespace
}  // namespace qm::templates
