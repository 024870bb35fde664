// The separate alarm and message workbooks of Teal, QN and Lumo files filled
// on the real office: builder-made recordings read through the reader
// libraries of the program folder, test-built templates, read back by an
// independent reader. (Their main workbooks are not built yet, so the
// program itself does not reach these fillers.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/bindings/core/reader_library.h"
#include "app/bindings/lumo/lumo_functions.h"
#include "app/bindings/qn/qn_functions.h"
#include "app/bindings/sorrel/sorrel_functions.h"
#include "app/bindings/teal/teal_functions.h"
#include "app/engine/names/output_names.h"
#include "app/services/program/tests/test_context.h"
#include "app/template/lumo/lumo_template.h"
#include "app/template/qn/qn_template.h"
#include "app/template/teal/teal_template.h"
#include "platform/process/shared_library.h"
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"
#include "testsupport/command_output.h"
#include "testsupport/damage.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/teal_container_builder.h"
#include "testsupport/uno_template_builder.h"

namespace qm::templates {
namespace {

namespace fs = std::filesystem;
using platform::CellRange;
using platform::DefinedName;
using testsupport::TemplateSpec;

// Names one cell: the range starts and ends at the same row and column on sheet 1, the sheet that
// the reader's "cell 1 row column" lines report.
DefinedName at(const std::string& name, int row, int column) { return {name, 0, CellRange{1, row, column, row, column}}; }

// Loads one reader library from the program folder through dlopen and hands it to the binding's
// factory `of`, so one helper serves all four tables.
template <typename Functions>
Functions libraryFunctions(Functions (*of)(const std::shared_ptr<bindings::ReaderLibrary>&), const char* name) {
  return of(std::make_shared<bindings::ReaderLibrary>(std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR,
                                                      name));
}

using Filler = std::int16_t (*)(engine::EngineContext&, platform::SpreadsheetOffice&, ExcelSession&,
                                const std::string&, const std::string&, bool);

// Each test builds a recording and a template in the context's folder, runs one list filler on the
// real office through fill(), and matches the reader's lines with expectLines().
class TemplateListsOffice : public ::testing::Test {
 protected:
  // All four list kinds are switched on before any fill, so every test's filler sees them on.
  TemplateListsOffice() {
    auto& o = context->options;
    o.alarminclusive = true;
    o.messageinclusive = true;
    o.operatinloginclusive = true;
    o.signatureinclusive = true;
  }

  // Fills the workbook of "<folder>/lists.xlsx", built from `spec`, from `source`; what the reader sees.
  std::vector<std::string> fill(Filler filler, const fs::path& source, const TemplateSpec& spec) {
    // The filler gets the target without an extension; the template is built at the path
    // writtenWorkbook gives for the .xlsx target, and the reader later reads that same path.
    const std::string target = (fs::path(context.folder()) / "lists").string();
    const std::string workbook = engine::writtenWorkbook(target + ".xlsx");
    fs::create_directories(fs::path(workbook).parent_path());
    testsupport::UnoTemplateBuilder().build(spec, workbook);
    // QN, Sorrel, Lumo and Teal tables are loaded anew for each fill; the two {} slots stay empty.
    engine::EngineContext engine(*context, libraryFunctions(bindings::qnLibraryFunctions, bindings::kQNLibraryName),
                                 {}, {}, libraryFunctions(bindings::sorrelLibraryFunctions, bindings::kSorrelLibraryName),
                                 libraryFunctions(bindings::lumoLibraryFunctions, bindings::kLumoLibraryName),
                                 libraryFunctions(bindings::tealLibraryFunctions, bindings::kTealLibraryName));
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    platform::libreoffice::LibreOfficeOffice office;
    // A filler returns 0 on success; on any other value the context's error log is printed, and
    // since this is EXPECT, not ASSERT, the reader still runs.
    EXPECT_EQ(0, filler(engine, office, excel, source.string(), target, false)) << context.errorLog();
    // An independent Python reader prints one fact per line, such as "cell 1 1 2 number 5.0" for
    // sheet, row, column, type and value.
    const auto output = testsupport::runCommand({"/usr/bin/python3", QM_READ_WORKBOOK, workbook});
    EXPECT_EQ(0, output.status) << output.text << "(scripts/setup installs python3-openpyxl)";
    std::vector<std::string> lines;
    std::istringstream text(output.text);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  fs::path sourcePath(const std::string& name) const { return fs::path(context.folder()) / name; }

  // Each expected line must occur somewhere in the output, and order and extra lines don't matter;
  // all lines are joined once so that a failure shows the whole workbook.
  static void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    for (const auto& line : expected) {
      EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << line << "\n" << all;
    }
  }

  // Gives fill() and the tests the folder, the options reached through -> and the error log.
  services::TestContext context;
};

TEST_F(TemplateListsOffice, TealWorkbookTakesHeaderAlarmOperationLogAndSignatures) {
  const fs::path source = sourcePath("run.vbe");
  // Starts from the builder's sample container; block 2 is swapped for an operation log whose
  // entries carry no codes.
  testsupport::TealContainerDescription recording = testsupport::tealContainerSample();
  // Log entries without codes, worded by their actions.
  recording.blocks[2] = testsupport::tealBlock(testsupport::kTealLogBlock, testsupport::tealLogSample(false));
  testsupport::writeTealContainer(source, recording);
  TemplateSpec spec;
  spec.sheets = {{"Lists"}};
  // The count keys sit in column B of rows 1 and 2, and the list anchors begin rows 5, 10 and 20.
  spec.names = {at("operatinglogcount", 1, 2), at("alarmcount", 2, 2),  at("alchannelno", 5, 1),
                at("alstartno", 5, 2),         at("opelogno", 10, 1),   at("opelognoserial", 10, 2),
                at("opeaction", 10, 3),        at("signname1", 20, 1),  at("signsts1", 20, 2),
                at("signsts2", 21, 2),         at("signsts3", 22, 2)};
  // The operation-log messages come from the message file the program ships.
  context->options.language = std::string(QM_PROGRAM_DIR) + "/english.lng";
  const auto lines = fill(fkt_TealconvertXLSTPLALML, source, spec);
  // The log list grows down from row 10, one row per entry, so row 14 holds the fifth entry (index
  // 4, serial 5), matching operatinglogcount 5; the signature states fill rows 20 to 22.
  expectLines(lines, {"cell 1 1 2 number 5.0", "cell 1 2 2 number 1.0", "cell 1 5 1 number 1.0",
                      "cell 1 10 1 number 0.0", "cell 1 10 2 number 1.0", "cell 1 10 3 text Warning reported",
                      "cell 1 14 1 number 4.0", "cell 1 14 2 number 5.0", "cell 1 20 1 text alice",
                      "cell 1 20 2 text PASS", "cell 1 21 2 text FAIL", "cell 1 22 2 text unsignin"});
}

TEST_F(TemplateListsOffice, QNWorkbookTakesHeaderAndMarks) {
  // One channel, one unit with serial 7 and a FIFO at interval 1000, a start reason and one mark.
  testsupport::QnFileDescription d;
  d.startReason = 2;
  d.comment = "qn lists";
  testsupport::QnChannelDescription channel;
  channel.tag = "TI1";
  d.channels = {channel};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  d.units = {{.serialNumber = 7, .fifos = {fifo}}};
  testsupport::QnMarkDescription mark;
  mark.message = "Start";
  d.marks = {mark};
  const fs::path source = sourcePath("run.qnd");
  testsupport::writeImage(source, testsupport::buildQnFile(d).bytes);
  TemplateSpec spec;
  spec.sheets = {{"Marks"}};
  spec.names = {at("startingcond", 1, 2), at("validdatacount", 2, 2), at("eventcount", 3, 2),
                at("evmessage", 5, 1),    at("evtype", 5, 2)};
  const auto lines = fill(fkt_QNconvertXLSTPLALML, source, spec);
  // Start reason 2 is expected to read "Continue"; the single mark gives an event count of 1, with
  // its message and type in row 5.
  expectLines(lines, {"cell 1 1 2 text Continue", "cell 1 3 2 number 1.0", "cell 1 5 1 text Start",
                      "cell 1 5 2 text Left"});
  // The valid data count is only checked to be a number; its value isn't pinned.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("cell 1 2 2 number "); }));
}

TEST_F(TemplateListsOffice, LumoWorkbookTakesHeaderAlarmsAndMessages) {
  testsupport::DataImageSpec d;
  d.model = 0x20;
  d.fileKind = 0;
  d.serial = "SN 301";
  d.start = testsupport::calendarStamp(2024, 3, 1, 12, 0, 0);
  d.channels = {testsupport::dataImageChannel(0, "TI1", "degC", 1)};
  for (int r = 0; r < 4; ++r) d.records.push_back({r});
  testsupport::DataImageAlarm alarm;
  alarm.level = 2;
  alarm.onSample = 2;
  alarm.offSample = 3;
  // One alarm, on at sample 2 and off at sample 3, goes in block 0x01, and the message at sample 1
  // goes in block 0x10.
  d.blocks.push_back({0x01, 1, testsupport::alarmRecords({alarm}, true)});
  testsupport::DataImageMessage message;
  message.text = "Valve open";
  message.sample = 1;
  d.blocks.push_back({0x10, 1, testsupport::messageRecord(message, 48)});
  const fs::path source = sourcePath("run.lds");
  testsupport::writeImage(source, testsupport::buildDataImage(d).bytes);
  TemplateSpec spec;
  spec.sheets = {{"Lists"}};
  spec.names = {at("serialno", 1, 2), at("alarmcount", 2, 2), at("eventcount", 3, 2), at("alstartno", 5, 1),
                at("evmessage", 10, 1)};
  const auto lines = fill(fkt_LumoconvertXLSTPLALML, source, spec);
  // One alarm and one message give counts of 1 in rows 2 and 3, and the message text lands at its
  // anchor in row 10.
  expectLines(lines, {"cell 1 1 2 text SN 301", "cell 1 2 2 number 1.0", "cell 1 3 2 number 1.0",
                      "cell 1 10 1 text Valve open"});
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("cell 1 5 1 number "); }));
}

}  // namespace
}  // namespace qm::templates
