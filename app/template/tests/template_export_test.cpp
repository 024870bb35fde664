#include "app/template/template_export.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/bindings/vel/tests/fake_vel_library.h"
#include "app/engine/convert_main.h"
#include "app/engine/done_list/mod_comparestring.h"
#include "app/engine/names/output_claims.h"
#include "app/engine/names/output_names.h"
#include "app/services/program/tests/test_context.h"
#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/held_files/claimed_file.h"
#include "platform/spreadsheet/fake_spreadsheet.h"
#include "platform/held_files/work_folder.h"
#include "testsupport/other_runs.h"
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

  std::string readFile(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::size_t filesIn(const fs::path& folder) const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  // The workbook the office stored, found by the name its file on disk holds.
  const FakeWorkbook& workbookAt(const fs::path& file) const {
    const std::string text = readFile(file);
    return office->files.at(text.substr(0, text.find('\n')));
  }
  std::string doneList() const { return readFile(donelist::doneListPath(context.folder())); }
  bool officeCalled(const std::string& call) const {
    return std::find(office->log.begin(), office->log.end(), call) != office->log.end();
  }

  // A conversion that fails without a trace: no workbook under any name, the
  // source as it was and unlisted, one report naming the cause.
  void expectFailureThatCostsNoRecording(const std::string& sourceBytes, const std::string& cause) {
    fs::remove(fs::path(context.folder()) / "error.log");
    EXPECT_EQ(engine::ConvertOutcome::Failed, convert());
    EXPECT_EQ(0u, filesIn(dir / "out"));
    EXPECT_EQ(sourceBytes, readFile(source()));
    EXPECT_EQ("", doneList());
    const std::string log = context.errorLog();
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_NE(std::string::npos, log.find(cause)) << log;
  }

  engine::ConvertOutcome convert() {
    return engine::fkt_convertmain(engine, converters, source(), "", "", true);
  }

  // A file beside the workbook as a macro reaches it: in the run's folder,
  // through the path the office is handed.
  std::string besideTheWorkbook(const std::string& name) const { return engine.runFolder->descriptorPath(name); }
  fs::path workFolder() const {
    return fs::path(engine::writtenWorkbook((dir / "out" / "RUN0815.xlsx").string())).parent_path();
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
  EXPECT_EQ(SheetValue(std::string("S1234")), workbookAt(dir / "out" / "RUN0815.xlsx").cell(1, 1, 1));
  EXPECT_EQ(SheetValue{}, office->files.at(templatePath()).cell(1, 1, 1));
  EXPECT_TRUE(fs::exists(source()));
  EXPECT_EQ("", context.errorLog());
}

// An office that fails a fill is the target's fault, in the main and in the
// alarm workbook alike: no workbook under any name, the source as it was and
// unlisted (retried whole at the next scan), one report.
TEST_F(TemplateExportTest, OfficeFailingAFillCostsNoRecording) {
  auto& o = context->options;
  o.excelsourcefilealarm = templatePath();
  o.alarminclusive = true;
  // The calls of the main workbook's fill, counted on a run that passes.
  o.excelsourcefilealarmseparate = "1";
  ASSERT_EQ(engine::ConvertOutcome::Converted, convert());
  const auto alarmStart = std::find(std::next(std::find(office->log.begin(), office->log.end(), "start")),
                                    office->log.end(), "start");
  const int mainCalls = static_cast<int>(std::distance(office->log.begin(), alarmStart)) - 1;
  std::ofstream(donelist::doneListPath(context.folder()), std::ios::trunc).flush();
  for (const auto& entry : fs::directory_iterator(dir / "out")) fs::remove_all(entry.path());

  const struct {
    const char* label;
    bool separate;
    const char* startFailure;
    std::optional<int> failingStart;
    std::optional<int> loseAfter;
    bool refuseSave;
    const char* cause;
  } cases[] = {
      {"the main workbook's office does not start", false, "no display", std::nullopt, std::nullopt, false,
       "no display"},
      {"the main workbook's office goes away", false, "", std::nullopt, 3, false, "the office has gone"},
      {"the main workbook's save is refused", false, "", std::nullopt, std::nullopt, true, "cannot be saved"},
      {"the alarm workbook's office does not start", true, "", 2, std::nullopt, false, "the office did not start"},
      {"the alarm workbook's office goes away", true, "", std::nullopt, mainCalls + 3, false, "the office has gone"},
  };
  const std::string sourceBytes = readFile(source());
  for (const double mode : {0.0, 1.0, 2.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", binfilemodus " + std::to_string(int(mode)));
      o.binfilemodus = mode;
      o.excelsourcefilealarmseparate = c.separate ? "1" : "0";
      office->startFailure = c.startFailure;
      office->failingStart = c.failingStart;
      office->loseAfter = c.loseAfter;
      office->refuseSave = c.refuseSave;
      office->calls = office->starts = 0;
      expectFailureThatCostsNoRecording(sourceBytes, c.cause);
    }
  }
}

// A file or folder the workbook macro saves beside its workbook ends beside
// the final workbook, a folder with what it holds, numbered when its name is
// taken; nothing stays in the work folder.
TEST_F(TemplateExportTest, WhatTheMacroSavesBesideTheWorkbookEndsBesideTheFinalOne) {
  std::ofstream(dir / "out" / "summary.csv") << "an earlier summary";
  fs::create_directories(dir / "out" / "a_notes");
  const auto saveIn = [&](const std::string& folder, const std::string& text) {
    fs::create_directories(fs::path(besideTheWorkbook(folder)) / "sub");
    std::ofstream(fs::path(besideTheWorkbook(folder)) / "sub" / "chart.txt") << text;
  };
  FakeWorkbook book;
  book.macros["Quillmark"] = [&](FakeWorkbook&) {
    std::ofstream(besideTheWorkbook("summary.csv")) << "this run's summary";
    std::ofstream(besideTheWorkbook("chart.pdf")) << "this run's chart";
    saveIn("a_charts", "this run's charts");
    saveIn("a_notes", "this run's notes");
  };
  office->place(templatePath(), book);
  context->options.runexcelmakro = true;

  ASSERT_EQ(engine::ConvertOutcome::Converted, convert());
  EXPECT_EQ("", context.errorLog());
  EXPECT_EQ("an earlier summary", readFile(dir / "out" / "summary.csv"));
  EXPECT_EQ("this run's summary", readFile(dir / "out" / "summary1.csv"));
  EXPECT_EQ("this run's chart", readFile(dir / "out" / "chart.pdf"));
  EXPECT_EQ("this run's charts", readFile(dir / "out" / "a_charts" / "sub" / "chart.txt"));
  EXPECT_EQ(0u, filesIn(dir / "out" / "a_notes"));
  EXPECT_EQ("this run's notes", readFile(dir / "out" / "a_notes1" / "sub" / "chart.txt"));
  EXPECT_TRUE(fs::exists(dir / "out" / "RUN0815.xlsx"));
  EXPECT_EQ(7u, filesIn(dir / "out")) << "no work folder left";
}

// Only what the macro saved leaves with it: its own workbook stored anew
// under its name stays the workbook, and another run of the user that
// starts its workbook in the same work folder meanwhile keeps it.
TEST_F(TemplateExportTest, OnlyWhatTheMacroSavedLeavesWithIt) {
  std::optional<engine::OutputClaims> otherRun;
  FakeWorkbook book;
  book.names = {{"serialno", 0, CellRange{1, 1, 1, 1, 1}}};
  book.macros["Quillmark"] = [&](FakeWorkbook&) {
    engine::OutputNaming naming;
    naming.kind = engine::kKindTemplate;
    naming.workbookExtension = ".xlsx";
    const fileio::FileDescriptor out(::open((dir / "out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    otherRun.emplace(naming, out.get(), (dir / "out" / "other").string(), dir.path());
    ASSERT_TRUE(fileio::writeAll(otherRun->file(0).fd(), "the other run's workbook"));
    const std::string workbook = besideTheWorkbook("RUN0815.xlsx");
    fs::copy_file(workbook, besideTheWorkbook("RUN0815.new"));
    fs::rename(besideTheWorkbook("RUN0815.new"), workbook);
    std::ofstream(besideTheWorkbook("summary.csv")) << "this run's summary";
  };
  office->place(templatePath(), book);
  context->options.runexcelmakro = true;

  ASSERT_EQ(engine::ConvertOutcome::Converted, convert());
  EXPECT_EQ("", context.errorLog());
  EXPECT_EQ(SheetValue(std::string("S1234")), workbookAt(dir / "out" / "RUN0815.xlsx").cell(1, 1, 1));
  EXPECT_EQ("this run's summary", readFile(dir / "out" / "summary.csv"));
  ASSERT_TRUE(otherRun);
  EXPECT_TRUE(otherRun->file(0).holdsItsName());
  EXPECT_EQ("the other run's workbook", readFile(otherRun->target().files[0].written));
  EXPECT_EQ(3u, filesIn(dir / "out")) << "the workbook, the summary and the work folder the other run uses";
  otherRun.reset();
  EXPECT_FALSE(fs::exists(workFolder())) << "the last run out";
}

// While it is filled a workbook lies in the target folder's work folder; it
// has its final name only once it is whole. What a killed run left there is
// no hindrance to the next run of the name.
TEST_F(TemplateExportTest, WorkbookHasItsFinalNameOnlyWhenWhole) {
  testsupport::inKilledRun([&] {
    // Held as a run holds them when it is killed.
    static platform::WorkFolder work(workFolder());
    static platform::PrivateFolder run = work.runFolder();
    std::error_code error;
    static auto name = platform::ClaimedFile::claimIn(work.fd(), workFolder() / "RUN0815.xlsx", error);
    std::ofstream(run.path() / "RUN0815.xlsx") << "left by a killed run";
    // As the fill records what the office made in the run's folder.
    run.recordEntries();
  });
  ASSERT_EQ(2u, filesIn(workFolder())) << "the killed run's name of the workbook and its folder";
  bool finalNameSeen = true;
  bool filledInTheWorkFolder = false;
  FakeWorkbook book;
  book.names = {{"serialno", 0, CellRange{1, 1, 1, 1, 1}}};
  book.macros["Quillmark"] = [&](FakeWorkbook&) {
    finalNameSeen = fs::exists(dir / "out" / "RUN0815.xlsx");
    filledInTheWorkFolder = engine.runFolder->path().parent_path() == workFolder() &&
                            fs::exists(engine.runFolder->path() / "RUN0815.xlsx");
  };
  office->place(templatePath(), book);
  context->options.runexcelmakro = true;

  ASSERT_EQ(engine::ConvertOutcome::Converted, convert());
  EXPECT_FALSE(finalNameSeen);
  EXPECT_TRUE(filledInTheWorkFolder);
  const std::string workbook = (dir / "out" / "RUN0815.xlsx").string();
  EXPECT_EQ(SheetValue(std::string("S1234")), workbookAt(workbook).cell(1, 1, 1));
  EXPECT_EQ(1u, filesIn(dir / "out")) << "the plain name, and no work folder left";
  // A lock a killed run's office left beside the final name goes as it is
  // claimed, in the target folder as the run opened it; the run's own
  // folder is new.
  EXPECT_EQ(std::vector<std::string>{(fs::canonical(dir / "out") / "RUN0815.xlsx").string()}, office->staleLockChecks);
}

// The office is handed the workbook through the work folder's descriptor:
// the folder renamed away and a link put in its place while it fills
// changes nothing, and the file behind the link keeps its bytes.
TEST_F(TemplateExportTest, LinkPutInTheWorkFolderPlaceDuringTheFillIsNeverFollowed) {
  const fs::path workFolder = this->workFolder();
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "RUN0815.xlsx") << "kept";
  FakeWorkbook book;
  book.names = {{"serialno", 0, CellRange{1, 1, 1, 1, 1}}};
  book.macros["Quillmark"] = [&](FakeWorkbook&) {
    fs::rename(workFolder, dir / "moved");
    fs::create_directory_symlink(elsewhere, workFolder);
  };
  office->place(templatePath(), book);
  context->options.runexcelmakro = true;

  ASSERT_EQ(engine::ConvertOutcome::Converted, convert());
  EXPECT_EQ(SheetValue(std::string("S1234")), workbookAt(dir / "out" / "RUN0815.xlsx").cell(1, 1, 1));
  EXPECT_EQ("kept", readFile(elsewhere / "RUN0815.xlsx"));
  EXPECT_EQ(1u, filesIn(elsewhere));
  EXPECT_EQ(0u, filesIn(dir / "moved"));
  EXPECT_EQ("", context.errorLog());
}

// The template step made the workbook, so an office that cannot open it is
// kept from it by the target, not by the recording.
TEST_F(TemplateExportTest, MadeWorkbookTheOfficeCannotOpenCostsNoRecording) {
  converters.workbooks.fkt_exceltemplate = [](engine::EngineContext&, const std::string&,
                                               const platform::ClaimedFile& workbook) {
    return ::write(workbook.fd(), "no workbook", 11) == 11;
  };
  expectFailureThatCostsNoRecording(readFile(source()), "cannot be opened");
}

// What the macro saved arrives beside the final workbook, a link as the
// link (never followed). What cannot be moved (files another program holds,
// a FIFO) is named with why in one report and goes with the run's folder;
// the workbook is delivered, so the conversion stands and the source is
// listed: no later run converts it again.
TEST_F(TemplateExportTest, MacroFilesThatCannotBeMovedAreReportedAndTheConversionStands) {
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "outside" / "kept") << "outside";
  std::vector<fileio::FileDescriptor> held;
  const auto saveHeld = [&](const char* name) {
    std::ofstream(besideTheWorkbook(name)) << "this run's " << name;
    // Another program holds it.
    held.emplace_back(::open(besideTheWorkbook(name).c_str(), O_RDONLY | O_CLOEXEC));
    fileio::lockFile(held.back().get(), fileio::LockKind::Exclusive, false);
  };
  const auto saveCharts = [&] {
    fs::create_directories(besideTheWorkbook("a_charts"));
    std::ofstream(fs::path(besideTheWorkbook("a_charts")) / "chart.txt") << "this run's charts";
  };
  const struct {
    const char* label;
    std::function<void()> save;
    std::vector<std::string> named;
    std::set<std::string> delivered;
  } cases[] = {
      {"files held",
       [&] {
         saveHeld("summary.csv");
         saveHeld("chart.pdf");
       },
       {"summary.csv", "chart.pdf", "Device or resource busy"},
       {}},
      {"a link beside a folder",
       [&] {
         saveCharts();
         fs::create_symlink(dir / "outside" / "kept", besideTheWorkbook("kept.lnk"));
       },
       {},
       {"a_charts", "kept.lnk"}},
      {"a FIFO",
       [&] { ASSERT_EQ(0, ::mkfifo(besideTheWorkbook("pipe").c_str(), 0600)); },
       {"pipe (no file, folder or link)", "Operation not supported"},
       {}},
  };
  context->options.runexcelmakro = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& entry : fs::directory_iterator(dir / "out")) fs::remove_all(entry.path());
    fs::remove(fs::path(context.folder()) / "error.log");
    held.clear();
    // Each case's workbook, not the one the last case saved under the same path.
    office->files.clear();
    FakeWorkbook book;
    book.macros["Quillmark"] = [&](FakeWorkbook&) { c.save(); };
    office->place(templatePath(), book);

    fs::remove(donelist::doneListPath(context.folder()));
    EXPECT_EQ(engine::ConvertOutcome::Converted, convert());
    std::set<std::string> delivered = c.delivered;
    delivered.insert("RUN0815.xlsx");
    EXPECT_EQ(delivered, testsupport::namesIn(dir / "out")) << "the final workbook, and no work folder left";
    EXPECT_EQ("recorder data", readFile(source()));
    EXPECT_EQ("RUN0815.vds    RUN0815.vds\r\n", doneList());
    const std::string log = context.errorLog();
    EXPECT_EQ(c.named.empty() ? 0 : 1, std::count(log.begin(), log.end(), '\n')) << log;
    for (const std::string& part : c.named) EXPECT_NE(std::string::npos, log.find(part)) << part << "\n" << log;
    if (!c.named.empty()) {
      EXPECT_NE(std::string::npos, log.find("cannot be moved to")) << log;
    }
    EXPECT_EQ("outside", readFile(dir / "outside" / "kept"));
    if (c.delivered.contains("kept.lnk")) {
      EXPECT_EQ(dir / "outside" / "kept", fs::read_symlink(dir / "out" / "kept.lnk"));
    }
  }
}

TEST_F(TemplateExportTest, XltTemplateIsOpenedOnlyAsAPrivateCopy) {
  const std::string xlt = (dir / "templates" / "report.xlt").string();
  FakeWorkbook book;
  book.names = {{"serialno", 0, CellRange{1, 1, 1, 1, 1}}};
  office->place(xlt, book);
  context->options.excelsourcefile = xlt;
  const std::string templateBytes = readFile(xlt);

  ASSERT_EQ(engine::ConvertOutcome::Converted, convert());
  const auto opens = std::count_if(office->log.begin(), office->log.end(), [](const std::string& call) {
    return call.starts_with("open ") && call.ends_with("/report.xlt as template macros off");
  });
  EXPECT_EQ(1, opens);
  EXPECT_FALSE(officeCalled("open " + xlt + " as template macros off"));
  EXPECT_EQ(templateBytes, readFile(xlt));
  EXPECT_EQ(2u, filesIn(dir / "templates")) << "the two templates and nothing beside them";
}

TEST_F(TemplateExportTest, SecondTemplateConversionWhileOneRunsIsRefused) {
  std::int16_t inner = -1;
  bool innerWorkbookMade = true;
  FakeWorkbook book;
  book.macros["Quillmark"] = [&](FakeWorkbook&) {
    // The message loop let another conversion in while this one fills.
    inner = converters.of(engine::RecorderFamily::Vel).templateMain(engine, source(), (dir / "out" / "other").string(),
                                                                    true);
    std::error_code error;
    const auto other = platform::ClaimedFile::claim(dir / "out" / "other.xlsx", error);
    innerWorkbookMade = other && converters.workbooks.fkt_exceltemplate(engine, templatePath(), *other);
    if (other) innerWorkbookMade = innerWorkbookMade || fs::file_size(other->path()) != 0;
    fs::remove(dir / "out" / "other.xlsx");
  };
  office->place(templatePath(), book);
  context->options.runexcelmakro = true;
  ASSERT_EQ(engine::ConvertOutcome::Converted, convert());
  EXPECT_EQ(1, inner);
  EXPECT_FALSE(innerWorkbookMade);
  EXPECT_FALSE(fs::exists(dir / "out" / "other.xlsx"));
  const std::string log = context.errorLog();
  EXPECT_EQ(2, std::count(log.begin(), log.end(), '\n')) << log;
  EXPECT_NE(std::string::npos, log.find("fkt_exceltemplate()")) << log;
  EXPECT_NE(std::string::npos, log.find("a template conversion is running already")) << log;
}

// A workbook step that fails costs nothing: no workbook, the source as it
// was and unlisted, one report naming the cause.
TEST_F(TemplateExportTest, FailedWorkbookStepLeavesNoWorkbookAndTheSourceAsItWas) {
  std::ofstream(dir / "templates" / "junk.xlsb", std::ios::binary) << "not a workbook";
  FakeWorkbook book;
  book.names = {{"serialno", 0, CellRange{1, 1, 1, 1, 1}}};
  office->place((dir / "templates" / "report.xlt").string(), book);
  const std::string missing = (dir / "templates" / "missing.xlsx").string();
  const struct {
    const char* label;
    std::string mainTemplate;
    std::string alarmTemplate;  // empty: no separate alarm workbook
    const char* startFailure;
    std::optional<int> loseAfter;
    std::string cause;
  } cases[] = {
      {"no template, the office does not start", "", "", "no display", std::nullopt, "no display"},
      {"an .xlt template, the office gone at the store", (dir / "templates" / "report.xlt").string(), "", "", 1,
       "the office has gone"},
      {"a template of another extension the office cannot open", (dir / "templates" / "junk.xlsb").string(), "", "",
       std::nullopt, "junk.xlsb"},
      {"a missing template", missing, "", "", std::nullopt, missing},
      {"a missing alarm template", templatePath(), missing, "", std::nullopt, missing},
      {"an alarm template the office cannot open", templatePath(), (dir / "templates" / "junk.xlsb").string(), "",
       std::nullopt, "junk.xlsb"},
  };
  const std::string sourceBytes = readFile(source());
  for (const double mode : {0.0, 1.0, 2.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", binfilemodus " + std::to_string(int(mode)));
      auto& o = context->options;
      o.binfilemodus = mode;
      o.excelsourcefile = c.mainTemplate;
      o.excelsourcefilealarm = c.alarmTemplate;
      o.excelsourcefilealarmseparate = c.alarmTemplate.empty() ? "0" : "1";
      o.alarminclusive = !c.alarmTemplate.empty();
      office->startFailure = c.startFailure;
      office->loseAfter = c.loseAfter;
      office->calls = 0;
      expectFailureThatCostsNoRecording(sourceBytes, c.cause);
    }
  }
}

TEST_F(TemplateExportTest, EmptyWorkbookIsNeverFilled) {
  // A step that answers success without making the workbook.
  converters.workbooks.fkt_exceltemplate = [](engine::EngineContext&, const std::string&,
                                               const platform::ClaimedFile&) { return true; };
  EXPECT_EQ(engine::ConvertOutcome::Failed, convert());
  EXPECT_TRUE(std::none_of(office->log.begin(), office->log.end(),
                           [](const std::string& call) { return call.starts_with("open "); }));
  EXPECT_EQ(0u, filesIn(dir / "out"));
  EXPECT_TRUE(fs::exists(source()));
  EXPECT_EQ("", doneList());
  EXPECT_NE(std::string::npos, context.errorLog().find("it is empty")) << context.errorLog();
}

TEST_F(TemplateExportTest, InterruptedFillIsNeverSaved) {
  int signal = 0;
  engine.interruption = [&] { return signal; };
  FakeWorkbook book;
  book.macros["Quillmark"] = [&](FakeWorkbook&) { signal = SIGTERM; };
  office->place(templatePath(), book);
  context->options.runexcelmakro = true;

  EXPECT_EQ(engine::ConvertOutcome::Interrupted, convert());
  EXPECT_TRUE(officeCalled("macro Quillmark"));
  EXPECT_FALSE(officeCalled("save"));
  EXPECT_EQ("abandon", office->log.back()) << "the office is ended at once";
  EXPECT_EQ(0u, filesIn(dir / "out"));
  EXPECT_TRUE(fs::exists(source()));
  EXPECT_EQ("", doneList());
}

}  // namespace
}  // namespace qm::templates
