/*
 * Drives fkt_exceltemplate against a fake office that keeps its workbooks on disk, with the run
 * page recording each status line. The tests cover the default workbook made without a template,
 * and a template copied or loaded and stored into a claimed target. They also cover a foreign file
 * put at the claim's path, and failures that must leave every file as it was. After each step
 * every office start must be matched by a quit and ExcelSession::excelapp must be null.
 */
#include "app/template/excel_template.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/engine/tests/recording_run_page.h"
#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"
#include "testsupport/temp_dir.h"

namespace qm::templates {
namespace {

namespace fs = std::filesystem;
using platform::CellRange;
using platform::DefinedName;
using platform::FakeWorkbook;

// Reads the whole file as bytes, so tests can compare the template and the target before and after
// a step.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ExcelTemplateTest : public ::testing::Test {
 protected:
  // The run page must be active and pointed at `page` before any step runs, or status lines would
  // not reach `page.lines`.
  ExcelTemplateTest() {
    office.onDisk = true;
    context->runtime.runpageactive = true;
    context->runtime.runform = &page;
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "out");
  }

  // A template whose first cell says where it came from.
  std::string placeTemplate(const std::string& name) {
    const std::string path = (dir / "templates" / name).string();
    FakeWorkbook book;
    book.cells[{1, 1, 1}] = std::string("from " + name);
    // A single-cell name on sheet 1, row 2, column 2, so the template carries a defined name as
    // well as its text.
    book.names = {{"serialno", 0, CellRange{1, 2, 2, 2, 2}}};
    office.place(path, book);
    return path;
  }

  // The empty file the conversion entry claims before the template step.
  platform::ClaimedFile claimed(const std::string& name) {
    std::error_code error;
    auto claim = platform::ClaimedFile::claim(dir / "out" / name, error);
    // A failed claim throws so the test stops there, rather than running the step without a
    // target.
    if (!claim) throw std::system_error(error);
    return std::move(*claim);
  }

  bool make(const std::string& templatePath, const platform::ClaimedFile& target) {
    return fkt_exceltemplate(excel, office, templatePath, target);
  }

  // The office was ended after every start.
  void expectOfficeEnded() {
    // Counting log entries, rather than checking the last one, also catches a start whose quit was
    // skipped when the step started the office more than once.
    const auto starts = std::count(office.log.begin(), office.log.end(), "start");
    EXPECT_EQ(starts, std::count(office.log.begin(), office.log.end(), "quit"));
    EXPECT_EQ(nullptr, excel.excelapp);
  }

  services::TestContext context;
  engine::testing::RecordingRunPage page;
  testsupport::TempDir dir;
  platform::FakeSpreadsheetOffice office;
  ExcelSession excel{*context};
};

TEST_F(ExcelTemplateTest, WithoutTemplateMakesTheDefaultWorkbook) {
  const platform::ClaimedFile target = claimed("RUN1.xlsx");
  ASSERT_TRUE(make("", target));

  // The office is handed the claimed file through its folder's descriptor.
  const FakeWorkbook& book = office.files.at(target.descriptorPath());
  // The default workbook's names in order: header keys in column 2 of rows 1 to 5, the date and
  // time anchors in row 8, and channel 1's name and data in column 4.
  const std::vector<std::pair<const char*, std::pair<int, int>>> expected = {
      {"qmk1serialno", {1, 2}}, {"qmk1filename", {2, 2}}, {"qmk1starttime", {3, 2}},
      {"qmk1endtime", {4, 2}},  {"qmk1validdatacount", {5, 2}}, {"qmk1measdate", {8, 1}},
      {"qmk1meastime", {8, 2}}, {"qmk1ch1name", {7, 4}},        {"qmk1ch1data", {8, 4}}};
  ASSERT_EQ(expected.size(), book.names.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& [name, cell] = expected[k];
    EXPECT_EQ((DefinedName{name, 0, CellRange{1, cell.first, cell.second, cell.first, cell.second}}), book.names[k]);
  }
  // Text format on column 1 and a time format on column 2, each from the data's first row 8 down
  // to row 20000.
  const decltype(book.numberFormats) formats = {{CellRange{1, 8, 1, 20000, 1}, "@"},
                                                {CellRange{1, 8, 2, 20000, 2}, "[$-F400]h:mm:ss AM/PM"}};
  EXPECT_EQ(formats, book.numberFormats);
  EXPECT_TRUE(book.cells.empty());
  EXPECT_EQ(std::vector<std::string>{": "}, page.lines);  // no language file: the message id's text is empty
  expectOfficeEnded();
}

TEST_F(ExcelTemplateTest, TemplateBecomesTheTargetAndStaysUntouched) {
  struct Case {
    const char* label;
    const char* templateName;
    const char* targetName;
    bool throughOffice;  // loaded and stored rather than copied
    const char* opened;  // the office's open call, when it opens one
  };
  // Only an .xlsx template going to an .xlsx target is copied byte for byte. The .xlt case is
  // opened as a template, and the other two are opened read-only, loaded and stored under the
  // target's extension.
  const Case cases[] = {
      {"an .xlsx copied", "report.xlsx", "RUN1.xlsx", false, ""},
      {"REPORT.XLT gives a new workbook", "REPORT.XLT", "RUN2.xlt", true, " as template macros off"},
      {"an .xlsx stored as .xlsm", "report.xlsx", "RUN3.xlsm", true, " read-only macros off"},
      {"an .xlsb stored as .xlsx", "report.xlsb", "RUN4.xlsx", true, " read-only macros off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The office log is cleared per case so that the open and store checks see only this case's
    // calls.
    office.log.clear();
    const std::string templatePath = placeTemplate(c.templateName);
    const std::string before = readFile(templatePath);
    const platform::ClaimedFile claim = claimed(c.targetName);
    const std::string target = claim.path().string();

    ASSERT_TRUE(make(templatePath, claim));
    EXPECT_EQ(before, readFile(templatePath));
    if (c.throughOffice) {
      // A copy of the run's own under the template's name, never the template itself.
      const std::string copySuffix = std::string("/") + c.templateName + c.opened;
      EXPECT_EQ(1, std::count_if(office.log.begin(), office.log.end(), [&](const std::string& call) {
                  return call.starts_with("open ") && call.ends_with(copySuffix);
                }));
      EXPECT_FALSE(contains(office.log, "open " + templatePath + c.opened));
      EXPECT_TRUE(contains(office.log, "store as " + claim.descriptorPath()));
    } else {
      EXPECT_TRUE(office.log.empty());
      EXPECT_EQ(before, readFile(target));
    }
    expectOfficeEnded();
    // The target opens as the template's workbook.
    auto session = office.start().session;
    ASSERT_TRUE(session->open(target, platform::OpenAs::Workbook, platform::Macros::Off).ok());
    EXPECT_EQ(platform::SheetValue(std::string("from ") + c.templateName), session->read({1, 1, 1}).value);
  }
  EXPECT_EQ("", context.errorLog());
}

// The step reaches its target only through the claim: another file put
// under the claimed name is never written, by a copy or by the office.
TEST_F(ExcelTemplateTest, FileInTheClaimsPlaceIsLeftAlone) {
  for (const char* templateName : {"report.xlsx", "report.xlt"}) {
    SCOPED_TRACE(templateName);
    const std::string templatePath = placeTemplate(templateName);
    const platform::ClaimedFile claim = claimed("RUN1.xlsx");
    // The claimed file moves to moved.xlsx and a stranger's file takes its name. Writing through
    // the claim would then change moved.xlsx, and writing by name would change the stranger's
    // file. The test expects neither to happen.
    fs::rename(claim.path(), dir / "out" / "moved.xlsx");
    std::ofstream(claim.path(), std::ios::binary) << "someone else's";
    EXPECT_FALSE(make(templatePath, claim));
    EXPECT_EQ("someone else's", readFile(claim.path()));
    EXPECT_EQ("", readFile(dir / "out" / "moved.xlsx"));
    EXPECT_NE(std::string::npos, context.errorLog().find("exists already"));
    // Both files are removed so the next template name can claim RUN1.xlsx again.
    fs::remove(claim.path());
    fs::remove(dir / "out" / "moved.xlsx");
  }
  expectOfficeEnded();
}

TEST_F(ExcelTemplateTest, FailingStepLeavesEveryFileAsItWas) {
  struct Case {
    const char* label;
    std::string templatePath;
    std::string targetText;  // the file at the target before the step
    const char* reported;
  };
  const std::string templatePath = placeTemplate("report.xlsx");
  // The missing template reports only ": ", since there is no language file. The last case uses an
  // .xls template, which goes through the office, to reach a target that already holds text.
  const Case cases[] = {
      {"a missing template", (dir / "templates" / "gone.xlsx").string(), "", ": " },
      {"a target holding a workbook", templatePath, "an earlier workbook", "exists already"},
      {"an office way onto a taken target", placeTemplate("old.xls"), "an earlier workbook", "exists already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const platform::ClaimedFile target = claimed("RUN1.xlsx");
    // The target is given its text before the step, so each case checks that a failing step leaves
    // the earlier content untouched, or leaves it empty.
    std::ofstream(target.path(), std::ios::binary) << c.targetText;
    EXPECT_FALSE(make(c.templatePath, target));
    EXPECT_EQ(c.targetText, readFile(target.path()));
    fs::remove(target.path());
    EXPECT_NE(std::string::npos, context.errorLog().find(c.reported));
  }
  // The template's first cell still holds its own text after every failed step.
  EXPECT_EQ("from report.xlsx", std::get<std::string>(office.files.at(templatePath).cell(1, 1, 1)));
  expectOfficeEnded();
}

TEST_F(ExcelTemplateTest, OfficeFaultsEndTheOfficeAndFailTheStep) {
  const std::string templatePath = placeTemplate("report.xlt");
  // The first step fails at office start. The second step loses the office after one call, while
  // it stores. That target must stay empty and the session must be dropped and marked not running.
  office.startFailure = "no office";
  EXPECT_FALSE(make(templatePath, claimed("RUN1.xls")));
  EXPECT_NE(std::string::npos, context.errorLog().find("no office"));

  office.startFailure.clear();
  office.loseAfter = 1;  // gone while it stores the workbook
  EXPECT_FALSE(make(templatePath, claimed("RUN2.xls")));
  EXPECT_EQ("", readFile(dir / "out" / "RUN2.xls"));
  EXPECT_EQ(nullptr, excel.excelapp);
  EXPECT_FALSE(excel.excelrunning);
}

}  // namespace
}  // namespace qm::templates
