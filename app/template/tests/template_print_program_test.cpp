// The program Quillmark printing a filled template on the private queue of
// with_test_printer.sh, the page read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/startup/exit_status.h"
#include "app/startup/tests/program_folder.h"
#include "testsupport/damage.h"
#include "testsupport/test_print_queue.h"
#include "testsupport/uno_template_builder.h"
#include "testsupport/vel_file_builder.h"

namespace qm::templates {
namespace {

namespace fs = std::filesystem;

TEST(TemplatePrintProgram, PrintedWorkbookHoldsTheValues) {
  // Both variables come from with_test_printer.sh, which sets up the private queue; without them
  // the test stops here.
  const char* queue = std::getenv("QM_TEST_PRINTER");
  const char* output = std::getenv("QM_TEST_PRINTER_OUTPUT");
  ASSERT_TRUE(queue && output) << "run the test through with_test_printer.sh";
  startup::ProgramFolder dir;

  testsupport::VelFileDescription d;
  d.kind = testsupport::VelFileKind::Event;
  testsupport::VelChannelDescription c;
  // The channel is stored as number 4, which the template's ch5 keys address.
  c.number = 4;
  c.tag = "TI205";
  c.decimals = 1;
  d.channels = {c};
  d.recordCount = 2;
  // With one decimal, record*10+205 gives 205 and 215 for records 0 and 1, so the printed page
  // must show 20.5 and 21.5.
  d.value = [](std::uint32_t record, std::size_t) { return static_cast<std::int32_t>(record) * 10 + 205; };
  const auto source = dir / "in" / "run.vev";
  testsupport::writeImage(source, testsupport::buildVelFile(d).bytes);

  testsupport::TemplateSpec spec;
  spec.sheets = {{"Report"}};
  // Serial number at B1, channel name at B2 and data downward from B4 of sheet 1, with A1 holding
  // a fixed title to find on the page.
  spec.names = {{"serialno", 0, {1, 1, 2, 1, 2}}, {"ch5name", 0, {1, 2, 2, 2, 2}}, {"ch5data", 0, {1, 4, 2, 4, 2}}};
  spec.cells = {{{1, 1, 1}, std::string("Printed report")}};
  const std::string templatePath = (dir / "config" / "report.xlsx").string();
  testsupport::UnoTemplateBuilder().build(spec, templatePath);
  dir.writeOptions("targetformat=2\r\nexcelsourcefile=" + templatePath + "\r\nprintfile=1\r\nprinter=" + queue +
                   "\r\nmeasurementsinclusive=1\r\ndelreportfile=1\r\n");

  // Jobs are counted before the run so that printedOneJobHolding can look for the one job this run
  // adds.
  const auto jobsBefore = testsupport::printJobIds(queue).size();
  ASSERT_EQ(startup::kExitConverted, dir.run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:"}))
      << dir.lastOutput;
  EXPECT_TRUE(
      testsupport::printedOneJobHolding(queue, jobsBefore, output, {"Printed report", "TI205", "20.5", "21.5"}));
  // Printed, so the report was deleted as asked.
  EXPECT_FALSE(fs::exists(dir / "out" / "run.xlsx"));
}

}  // namespace
}  // namespace qm::templates
