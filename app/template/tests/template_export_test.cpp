#include "app/template/template_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/bindings/vel/tests/fake_vel_library.h"
#include "app/engine/convert_main.h"
#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"
#include "testsupport/temp_dir.h"

namespace qm::templates {
namespace {

namespace fs = std::filesystem;
using platform::CellRange;
using platform::FakeWorkbook;
using platform::SheetValue;

class TemplateExportTest : public ::testing::Test {
 protected:
  TemplateExportTest() {
    for (const char* folder : {"in", "out", "templates"}) fs::create_directories(dir / folder);
    std::ofstream(source(), std::ios::binary) << "recorder data";
    office->onDisk = true;
    FakeWorkbook book;
    book.names = {{"serialno", 0, CellRange{1, 1, 1, 1, 1}}};
    office->place(templatePath(), book);

    auto& o = context->options;
    o.targetpath = o.targetpathtemplate = (dir / "out").string();
    o.targetnameformat = "$O";
    o.binfilemodus = 2;
    o.targetformat = 2;
    o.excelsourcefile = templatePath();
    o.excelsourcefilealarmseparate = "0";
    file.model = "VR206";
    file.serial = "S1234";
    converters = engine::standardConverterTable();
    addTemplateConverters(converters, office);
  }

  std::string source() const { return (dir / "in" / "RUN0815.vds").string(); }
  std::string templatePath() const { return (dir / "templates" / "report.xlsx").string(); }

  engine::ConvertOutcome convert() {
    return engine::fkt_convertmain(engine, converters, source(), "", "", true);
  }

  services::TestContext context;
  testsupport::TempDir dir;
  bindings::test::FakeVelFile file;
  engine::EngineContext engine{*context, {}, {}, bindings::test::fakeVelFunctions(file)};
  std::shared_ptr<platform::FakeSpreadsheetOffice> office = std::make_shared<platform::FakeSpreadsheetOffice>();
  engine::ConverterTable converters;
};

TEST_F(TemplateExportTest, ConversionFillsACopyOfTheTemplate) {
  ASSERT_EQ(engine::ConvertOutcome::Converted, convert());
  const std::string workbook = (dir / "out" / "RUN0815.xlsx").string();
  EXPECT_EQ(SheetValue(std::string("S1234")), office->files.at(workbook).cell(1, 1, 1));
  EXPECT_EQ(SheetValue{}, office->files.at(templatePath()).cell(1, 1, 1));
  EXPECT_TRUE(fs::exists(source()));
  EXPECT_EQ("", context.errorLog());
}

TEST_F(TemplateExportTest, LostOfficeLeavesTheSourceAsItWas) {
  office->loseAfter = 3;
  EXPECT_EQ(engine::ConvertOutcome::Failed, convert());
  EXPECT_TRUE(fs::exists(source()));
  EXPECT_TRUE(context->runtime.excellost);
  EXPECT_TRUE(fs::exists(dir / "out" / "RUN0815.Error.xlsx"));
}

TEST_F(TemplateExportTest, SecondTemplateConversionWhileOneRunsIsRefused) {
  std::int16_t inner = -1;
  FakeWorkbook book;
  book.macros["Quillmark"] = [&](FakeWorkbook&) {
    // The message loop let another conversion in while this one fills.
    inner = converters.of(engine::RecorderFamily::Vel).templateMain(engine, source(), (dir / "out" / "other").string(),
                                                                    true);
  };
  office->place(templatePath(), book);
  context->options.runexcelmakro = true;
  ASSERT_EQ(engine::ConvertOutcome::Converted, convert());
  EXPECT_EQ(1, inner);
  EXPECT_NE(std::string::npos, context.errorLog().find("a template conversion is running already"));
}

}  // namespace
}  // namespace qm::templates
