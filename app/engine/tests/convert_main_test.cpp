#include "app/engine/convert_main.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/done_list/mod_comparestring.h"
#include "app/engine/names/output_names.h"
#include "app/engine/tests/recording_run_page.h"
#include "app/services/program/tests/test_context.h"
#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "platform/held_files/claimed_file.h"
#include "platform/text/control_characters.h"
#include "platform/held_files/file_hold.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/run_record.h"
#include "platform/held_files/work_folder.h"
#include "testsupport/eventually.h"
#include "testsupport/folder_watch.h"
#include "testsupport/intruder.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using Files = std::set<std::string>;

constexpr char kSourceText[] = "recorder data";
constexpr char kNewerText[] = "newer recording";
constexpr uid_t kOtherUser = 65534;  // nobody

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every file and folder below the root, as paths relative to it.
Files tree(const fs::path& root) {
  Files entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    entries.insert(entry.path().lexically_relative(root).string() + (entry.is_directory() ? "/" : ""));
  }
  return entries;
}

const Files kFolders = {"in/", "out/", "backup/"};

Files with(Files files, const Files& more) {
  files.insert(more.begin(), more.end());
  return files;
}

using testing::RecordingRunPage;

struct ConverterCall {
  std::string name;
  std::string sourcePath;
  std::string targetBase;
  bool force;
  std::string recording;  // what it read of the source
};

class ConvertMain : public ::testing::Test {
 protected:
  ConvertMain() {
    startAfresh();

    auto& o = context->options;
    o.targetpath = o.targetpathtemplate = (sandbox / "out").string();
    o.targetpathsourcefile = o.targetpathsourcefiletemplate = (sandbox / "backup").string();
    o.targetnameformat = "$O";
    o.fileextension = "csv";
    o.binfilemodus = 2;
    o.sourcenamesametarget = "0";
    o.excelsourcefilealarmseparate = "0";

    elements.ti_YYYY = "2009";
    elements.ti_1 = "Oven1";
    // The reader's open as the bindings call it: it reads the file its path leads to.
    engine.qnFunctions.DllQNOpenReadFile = [this](const char* path, std::uint32_t* handle) {
      lastRead = readFile(path);
      *handle = 1;
      return 0;
    };
    for (auto& family : converters.families) {
      family.fileElements = [this](EngineContext& e, const std::string& sourcePath) {
        headerRead = readThroughTheReader(e, sourcePath, "header");
        e.program.targetNameElements = elements;
      };
      family.direct = fake("direct", ".tmp");
      family.templateMain = fake("template", ".xlsx", true);
      family.templateAlarms = fake("alarms", ".xlsx", true);
    }
    converters.customerExport = fake("customer", ".tmp");
    converters.workbooks.GetExcelTargetFormat = [](EngineContext&, const std::string&, bool) {
      return std::string(".xlsx");
    };
    converters.workbooks.fkt_exceltemplate = [](EngineContext&, const std::string&,
                                                const platform::ClaimedFile& workbook) {
      return ::write(workbook.fd(), "made", 4) == 4;
    };
  }

  // What a converter or the header read named `reader` reads of the source
  // through the reader's open.
  std::string readThroughTheReader(EngineContext& e, const std::string& sourcePath, const std::string& reader) {
    if (beforeReading) beforeReading(reader);
    std::uint32_t handle = 0;
    e.qnFunctions.DllQNOpenReadFile(sourcePath.c_str(), &handle);
    return lastRead;
  }

  // A converter that reads the source and writes "<target base><extension>"
  // as the writers do, a template filler that name in the run's folder (or,
  // told not to, loses the file made for it), and returns the result asked
  // for under its name.
  ConverterFunction fake(std::string name, std::string extension, bool workbook = false) {
    return [this, name, extension, workbook](EngineContext& e, const std::string& sourcePath,
                                             const std::string& targetBase, bool force) {
      const std::string recording = readThroughTheReader(e, sourcePath, name);
      calls.push_back({name, sourcePath, targetBase, force, recording});
      const std::string output = workbook ? inRunFolder(e, targetBase + extension) : targetBase + extension;
      const std::string text = "output of " + name + " from " + recording;
      if (beforeWriting) beforeWriting();
      if (writesOutput && workbook) {
        writeFile(output, text);
      } else if (writesOutput) {
        const fileio::FileDescriptor file(e.outputs.openForWriting(output));
        EXPECT_TRUE(fileio::writeAll(file.get(), text)) << output;
      } else {
        fs::remove(output);
      }
      if (onConvert) onConvert();
      const auto found = results.find(name);
      return found == results.end() ? std::int16_t{0} : found->second;
    };
  }

  // The work folder of RUN0815's workbooks, where each run fills them in a
  // folder of its own.
  fs::path workFolderOfTheRun() const {
    return fs::path(writtenWorkbook((sandbox / "out" / "RUN0815.xlsx").string())).parent_path();
  }

  // Template output into a main and a separate alarm workbook.
  services::OptionFileSettings& fillsBothWorkbooks() {
    auto& o = context->options;
    o.targetformat = 2;
    o.excelsourcefilealarmseparate = "1";
    o.alarminclusive = true;
    return o;
  }

  // A filler reaches its workbook as the office does: through the
  // descriptor of the run's folder.
  static std::string inRunFolder(const EngineContext& e, const std::string& finalPath) {
    return e.runFolder->descriptorPath(fs::path(finalPath).filename().string());
  }

  // Empty source, target and backup folders but for the source, and no done-list.
  void startAfresh() {
    for (const auto& entry : fs::directory_iterator(sandbox.path())) fs::remove_all(entry.path());
    fs::remove(donelist::doneListPath(context.folder()));
    for (const char* folder : {"in", "out", "backup"}) fs::create_directories(sandbox / folder);
    writeFile(source(), kSourceText);
  }

  fs::path source() const { return sandbox / "in" / "RUN0815.QND"; }
  // A newer recording renamed over the source, as a recorder brings it in.
  void newerRecordingArrives() const {
    writeFile(sandbox / "in" / "incoming", kNewerText);
    fs::rename(sandbox / "in" / "incoming", source());
  }
  // The error.log lines written since `before` are one, which says that the
  // file under the source's name stays for a later run.
  void expectOneReplacedReport(const std::string& before) const {
    const std::string reported = context.errorLog().substr(before.size());
    EXPECT_NE(std::string::npos,
              reported.find("the source " + source().string() +
                            " was replaced during its conversion: the file now under its name stays for a later run"))
        << reported;
    EXPECT_EQ(reported.find("\r\n"), reported.size() - 2) << "one report: " << reported;
  }
  // A run of binfilemodus `mode` wrote `outputs` of the held recording while
  // a newer one was renamed over the source: the newer one stays under the
  // source's name, unlisted, and one report says so; a source to be moved
  // still reaches the backup folder as it was converted, from the hold.
  void expectTheNewerRecordingStays(double mode, Files outputs, const std::string& logBefore) const {
    outputs.insert("in/RUN0815.QND");
    if (mode == 0) outputs.insert("backup/RUN0815.QND");
    EXPECT_EQ(with(kFolders, outputs), sandboxFiles());
    if (mode == 0) {
      EXPECT_EQ(kSourceText, readFile(sandbox / "backup" / "RUN0815.QND"));
    }
    EXPECT_EQ(kNewerText, readFile(source()));
    EXPECT_EQ("", doneList());
    expectOneReplacedReport(logBefore);
  }
  std::string doneList() const { return readFile(donelist::doneListPath(context.folder())); }
  Files sandboxFiles() const { return tree(sandbox.path()); }

  ConvertOutcome convert(bool interactive = false, const std::string& subPath = "",
                         const std::string& targetName = "") {
    return fkt_convertmain(engine, converters, source().string(), subPath, targetName, interactive);
  }

  services::TestContext context;
  EngineContext engine{*context, {}, {}};
  testsupport::TempDir sandbox;
  ConverterTable converters;
  services::TargetNameElements elements;
  std::map<std::string, std::int16_t> results;
  bool writesOutput = true;
  std::function<void(const std::string& reader)> beforeReading;
  std::string lastRead;    // by the reader's open
  std::string headerRead;  // by the header read that names the outputs
  std::function<void()> beforeWriting;
  std::function<void()> onConvert;
  std::vector<ConverterCall> calls;
};

TEST_F(ConvertMain, NamesOutputsAndSourcesByModeAndResult) {
  const struct {
    double mode;
    std::int16_t result;
    ConvertOutcome outcome;
    Files files;
    std::string doneList;
  } cases[] = {
      {0, 0, ConvertOutcome::Converted, {"out/RUN0815.csv", "backup/RUN0815.QND"}, ""},
      {1, 0, ConvertOutcome::Converted, {"out/RUN0815.csv"}, ""},
      {2, 0, ConvertOutcome::Converted, {"out/RUN0815.csv", "in/RUN0815.QND"}, "RUN0815.QND    RUN0815.qnd\r\n"},
      // After a failure the source is never moved or deleted.
      {0, 1, ConvertOutcome::Failed, {"out/RUN0815.csv.Error.csv", "in/RUN0815.QND.Error.qnd"}, ""},
      {1, 1, ConvertOutcome::Failed, {"out/RUN0815.csv.Error.csv", "in/RUN0815.QND.Error.qnd"}, ""},
      {2, 1, ConvertOutcome::Failed, {"out/RUN0815.csv.Error.csv", "in/RUN0815.QND.Error.qnd"},
       "RUN0815.QND.Error.qnd    RUN0815.qnd.Error.qnd\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("binfilemodus " + std::to_string(int(c.mode)) + ", result " + std::to_string(c.result));
    startAfresh();
    context->options.binfilemodus = c.mode;
    results["direct"] = c.result;

    EXPECT_EQ(c.outcome, convert());
    EXPECT_EQ(with(kFolders, c.files), sandboxFiles());
    EXPECT_EQ(c.doneList, doneList());
  }
}

TEST_F(ConvertMain, HiddenNamesAKilledRunLeftGoWithTheNextRun) {
  // A run killed inside its removals: a delivered recording on its way out
  // of the source folder, a second name of an output in the target folder, a
  // backup copy before its name; and a newer recording it caught at the
  // source's name just before, which gets that name back.
  context->options.binfilemodus = 0;
  writeFile(sandbox / "in" / "old.QND", "delivered recording");
  writeFile(sandbox / "in" / "new.QND", "newer recording");
  writeFile(sandbox / "out" / "old.csv", "delivered output");
  const pid_t killed = ::fork();
  if (killed == 0) {
    // Each step as the run takes it: listed in its record first.
    const auto folderOf = [](const fs::path& path) {
      return fileio::FileDescriptor(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY));
    };
    const auto statusOf = [&](const fs::path& path) {
      return platform::identityAt(folderOf(path).get(), path.filename()).value_or(platform::EntryIdentity{});
    };
    const auto hide = [&](const fs::path& file, const std::string& hidden, bool keep) {
      const auto folder = folderOf(file);
      platform::recordMade(platform::RecordedEntry::Kind::File, folder.get(), hidden, statusOf(file));
      return keep ? ::linkat(folder.get(), file.filename().c_str(), folder.get(), hidden.c_str(), 0)
                  : ::renameat(folder.get(), file.filename().c_str(), folder.get(), hidden.c_str());
    };
    hide(sandbox / "in" / "old.QND", ".qm-leaving-a", false);
    const auto in = folderOf(sandbox / "in" / "new.QND");
    platform::recordReturning(in.get(), ".qm-leaving-b", statusOf(sandbox / "in" / "new.QND"), in.get(), "old.QND");
    ::renameat(in.get(), "new.QND", in.get(), ".qm-leaving-b");
    hide(sandbox / "out" / "old.csv", ".qm-leaving-c", true);
    const fileio::FileDescriptor backup(::open((sandbox / "backup").c_str(), O_RDONLY | O_DIRECTORY));
    std::string copy;
    const fileio::FileDescriptor partial = platform::createRecordedFile(backup.get(), ".qm-copy-", 0600, copy);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(killed, ::waitpid(killed, &status, 0));
  ASSERT_GT(tree(sandbox.path()).size(), with(kFolders, {"in/RUN0815.QND", "out/old.csv"}).size() + 2);

  EXPECT_EQ(ConvertOutcome::Converted, convert());
  EXPECT_EQ(with(kFolders, {"in/old.QND", "out/old.csv", "out/RUN0815.csv", "backup/RUN0815.QND"}), sandboxFiles());
  EXPECT_EQ("newer recording", readFile(sandbox / "in" / "old.QND"));
}

TEST_F(ConvertMain, NamesEveryOutputKind) {
  const fs::path explicitTarget = sandbox / "out" / "result";
  const struct {
    double kind;
    std::string targetName;
    std::int16_t result;
    Files files;
  } cases[] = {
      {1, "", 0, {"out/RUN0815.xls"}},
      {1, "", 1, {"out/RUN0815.Error.xls"}},
      {2, "", 0, {"out/RUN0815.xlsx"}},
      {2, "", 1, {"out/RUN0815.Error.xlsx"}},
      {3, "", 0, {"out/RUN0815.txt"}},
      {3, "", 1, {"out/RUN0815.txt.Error.txt"}},
      {0, explicitTarget.string(), 0, {"out/result"}},
      {0, explicitTarget.string(), 1, {"out/result.Error.csv"}},
      {1, explicitTarget.string(), 0, {"out/result.xls"}},
      {3, explicitTarget.string(), 0, {"out/result"}},
  };
  context->options.binfilemodus = 3;  // the source stays as it is
  for (const auto& c : cases) {
    SCOPED_TRACE("targetformat " + std::to_string(int(c.kind)) + ", result " + std::to_string(c.result) + " " +
                 c.targetName);
    for (const auto& entry : fs::directory_iterator(sandbox / "out")) fs::remove_all(entry.path());
    context->options.targetformat = c.kind;
    results = {{"direct", c.result}, {"template", c.result}, {"customer", c.result}};

    EXPECT_EQ(c.result == 0 ? ConvertOutcome::Converted : ConvertOutcome::Failed, convert(false, "", c.targetName));
    EXPECT_EQ(with(kFolders, with(c.files, {"in/RUN0815.QND"})), sandboxFiles());
  }
}

TEST_F(ConvertMain, SeparateAlarmWorkbookFailsTheWholeConversion) {
  auto& o = fillsBothWorkbooks();
  o.almlsuffix = "a/b";
  o.binfilemodus = 1;
  results["alarms"] = 1;

  EXPECT_EQ(ConvertOutcome::Failed, convert(true));
  EXPECT_EQ(with(kFolders, {"out/RUN0815.xlsx", "out/RUN0815a_b.Error.xlsx", "in/RUN0815.QND.Error.qnd"}),
            sandboxFiles());
  ASSERT_EQ(2u, calls.size());
  // Both workbooks take the caller's force, so a forced damaged file fails neither.
  EXPECT_TRUE(calls[0].force);
  EXPECT_TRUE(calls[1].force);
  EXPECT_EQ((sandbox / "out" / "RUN0815a_b").string(), calls[1].targetBase);
}

TEST_F(ConvertMain, TargetFaultRemovesEveryOutputAndLeavesTheSource) {
  auto& o = fillsBothWorkbooks();
  const struct {
    const char* label;
    bool mainMade;
    bool alarmsMade;
    const char* faultingFiller;  // sets the target fault and fails
    std::size_t fillerCalls;
  } cases[] = {
      {"the main workbook not made", false, true, "", 0},
      {"the alarm workbook not made", true, false, "", 1},
      {"the main filler meets a full disk", true, true, "template", 1},
      {"the alarm filler meets a full disk", true, true, "alarms", 2},
  };
  for (const double mode : {0.0, 1.0, 2.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", binfilemodus " + std::to_string(int(mode)));
      calls.clear();
      o.binfilemodus = mode;
      std::vector<bool> made = {c.mainMade, c.alarmsMade};
      converters.workbooks.fkt_exceltemplate = [&made](EngineContext&, const std::string&,
                                                       const platform::ClaimedFile& workbook) {
        const bool result = made.front();
        made.erase(made.begin());
        return result && ::write(workbook.fd(), "made", 4) == 4;
      };
      onConvert = [this, &c] {
        if (calls.back().name == c.faultingFiller) engine.targetFault = true;
      };
      results = {{c.faultingFiller, 1}};

      EXPECT_EQ(ConvertOutcome::Failed, convert());
      EXPECT_EQ(c.fillerCalls, calls.size());
      EXPECT_EQ(with(kFolders, {"in/RUN0815.QND"}), sandboxFiles());
      EXPECT_EQ(kSourceText, readFile(source()));
      EXPECT_EQ("", doneList());
    }
  }
}

// The workbooks' work folder is this user's alone: anything else in its
// place is the target's fault, and what it holds or points to stays as it was.
TEST_F(ConvertMain, WorkFolderThatIsNotTheUsersOwnIsNotUsed) {
  auto& o = fillsBothWorkbooks();
  const fs::path workFolder = workFolderOfTheRun();
  const fs::path elsewhere = sandbox / "elsewhere";
  const Files planted = {"RUN0815.xlsx", "RUN0815_AL_ML.xlsx", ".~lock.RUN0815.xlsx#"};
  const auto plantIn = [&](const fs::path& folder) {
    fs::create_directories(folder);
    for (const std::string& name : planted) writeFile(folder / name, "kept");
  };
  const struct {
    const char* label;
    std::function<void()> plant;
    const char* why;
  } cases[] = {
      {"a link to another folder", [&] { fs::create_directory_symlink(elsewhere, workFolder); },
       "is a link or no folder"},
      {"a folder others may write",
       [&] {
         plantIn(workFolder);
         fs::permissions(workFolder, fs::perms::all);
       },
       "may be written by other users"},
      {"another user's folder",
       [&] {
         plantIn(workFolder);
         fs::permissions(workFolder, fs::perms::all);
         ASSERT_EQ(0, ::chown(workFolder.c_str(), kOtherUser, kOtherUser)) << "the tests run as root";
       },
       "belongs to another user"},
  };
  for (const double mode : {0.0, 1.0, 2.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", binfilemodus " + std::to_string(int(mode)));
      o.binfilemodus = mode;
      fs::remove_all(workFolder);
      plantIn(elsewhere);
      c.plant();
      const std::string logBefore = context.errorLog();

      EXPECT_EQ(ConvertOutcome::Failed, convert());
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(kSourceText, readFile(source()));
      EXPECT_EQ("", doneList());
      for (const fs::path& folder : {elsewhere, workFolder}) {
        for (const std::string& name : planted) EXPECT_EQ("kept", readFile(folder / name)) << folder / name;
        EXPECT_EQ(static_cast<std::ptrdiff_t>(planted.size()), std::distance(fs::directory_iterator(folder), {}));
      }
      const std::string reported = context.errorLog().substr(logBefore.size());
      EXPECT_NE(std::string::npos, reported.find("the work folder " + workFolder.string() + " " + c.why)) << reported;
      EXPECT_EQ(reported.find("\r\n"), reported.size() - 2) << "one report: " << reported;
    }
  }
}

// The office is handed the run's folder through this program's /proc
// entry; where other programs may not read it (a program made non-dumpable),
// the run stops before anything is written, in words, and the source stays.
TEST_F(ConvertMain, RunsFolderTheOfficeCannotReachThroughProcCostsNothing) {
  auto& o = fillsBothWorkbooks();
  o.binfilemodus = 1;
  ASSERT_EQ(0, ::prctl(PR_SET_DUMPABLE, 0));
  const ConvertOutcome outcome = convert();
  ::prctl(PR_SET_DUMPABLE, 1);

  EXPECT_EQ(ConvertOutcome::Failed, outcome);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(with(kFolders, {"in/RUN0815.QND"}), sandboxFiles()) << "no workbook, no work folder left";
  EXPECT_EQ(kSourceText, readFile(source()));
  const std::string reported = context.errorLog();
  EXPECT_NE(std::string::npos, reported.find("the office cannot reach the work folder through /proc: ")) << reported;
  EXPECT_EQ(reported.find("\r\n"), reported.size() - 2) << "one report: " << reported;
}

// Every step goes through the folder that was checked: the work folder
// renamed away, or a link put in its place, at any moment of the run changes
// nothing, and costs no recording.
TEST_F(ConvertMain, WorkFolderRenamedAwayOrSwappedForALinkChangesNothing) {
  auto& o = fillsBothWorkbooks();
  o.binfilemodus = 1;
  const fs::path workFolder = workFolderOfTheRun();
  const fs::path elsewhere = sandbox / "elsewhere";
  fs::create_directories(elsewhere);
  std::string step;  // the step after which the folder goes
  bool link = false;
  const auto swapAfter = [&](const std::string& done) {
    if (done != step) return;
    fs::rename(workFolder, sandbox / "moved");
    if (link) fs::create_directory_symlink(elsewhere, workFolder);
  };
  converters.workbooks.fkt_exceltemplate = [&](EngineContext&, const std::string&,
                                               const platform::ClaimedFile& workbook) {
    const bool made = ::write(workbook.fd(), "made", 4) == 4;
    swapAfter(workbook.path().filename() == "RUN0815.xlsx" ? "main step" : "alarm step");
    return made;
  };
  onConvert = [&] { swapAfter(calls.back().name); };
  for (const char* after : {"main step", "template", "alarm step", "alarms"}) {
    for (const bool withLink : {false, true}) {
      SCOPED_TRACE(std::string(after) + (withLink ? ", a link put in its place" : ", renamed away"));
      step = after;
      link = withLink;
      writeFile(source(), kSourceText);
      writeFile(elsewhere / "RUN0815.xlsx", "kept");

      EXPECT_EQ(ConvertOutcome::Converted, convert());
      EXPECT_EQ("output of template from recorder data", readFile(sandbox / "out" / "RUN0815.xlsx"));
      EXPECT_EQ("output of alarms from recorder data", readFile(sandbox / "out" / "RUN0815_AL_ML.xlsx"));
      EXPECT_EQ("kept", readFile(elsewhere / "RUN0815.xlsx"));
      EXPECT_EQ(1, std::distance(fs::directory_iterator(elsewhere), {}));
      EXPECT_TRUE(fs::is_empty(sandbox / "moved")) << "the folder that was checked gave up its workbooks";
      EXPECT_EQ(withLink, fs::is_symlink(workFolder)) << "a link is left where it was put";
      EXPECT_FALSE(fs::exists(source()));
      fs::remove(workFolder);
      fs::remove(sandbox / "moved");
      fs::remove(sandbox / "out" / "RUN0815.xlsx");
      fs::remove(sandbox / "out" / "RUN0815_AL_ML.xlsx");
    }
  }
  EXPECT_EQ("", context.errorLog());
}

// A step that leaves no workbook under its claimed name, or an empty one, is
// the target's fault: no false success, and the source stays as it was.
TEST_F(ConvertMain, WorkbookMissingOrEmptyAfterAStepCostsNoRecording) {
  auto& o = fillsBothWorkbooks();
  std::string emptied;  // the step after which the workbook is empty or gone
  bool removed = false;
  const auto spoilAfter = [&](const std::string& done, const std::string& workbook) {
    if (done != emptied) return;
    if (removed) {
      fs::remove(workbook);
    } else {
      writeFile(workbook, "");
    }
  };
  converters.workbooks.fkt_exceltemplate = [&](EngineContext&, const std::string&,
                                               const platform::ClaimedFile& workbook) {
    const bool made = ::write(workbook.fd(), "made", 4) == 4;
    spoilAfter(workbook.path().filename() == "RUN0815.xlsx" ? "main step" : "alarm step", workbook.descriptorPath());
    return made;
  };
  onConvert = [&] {
    spoilAfter(calls.back().name, inRunFolder(engine, (sandbox / "out" / (calls.back().name == "template"
                                                                                ? "RUN0815.xlsx"
                                                                                : "RUN0815_AL_ML.xlsx"))
                                                           .string()));
  };
  for (const double mode : {0.0, 1.0, 2.0}) {
    for (const char* after : {"main step", "template", "alarm step", "alarms"}) {
      for (const bool gone : {false, true}) {
        SCOPED_TRACE(std::string(after) + (gone ? ", removed" : ", emptied") + ", binfilemodus " +
                     std::to_string(int(mode)));
        o.binfilemodus = mode;
        emptied = after;
        removed = gone;
        fs::remove(fs::path(context.folder()) / "error.log");

        EXPECT_EQ(ConvertOutcome::Failed, convert());
        EXPECT_EQ(with(kFolders, {"in/RUN0815.QND"}), sandboxFiles());
        EXPECT_EQ(kSourceText, readFile(source()));
        EXPECT_EQ("", doneList());
        EXPECT_NE(std::string::npos, context.errorLog().find("or it is empty")) << context.errorLog();
      }
    }
  }
}

// Another run of the user holds its workbook's name in the work folder
// while it fills the workbook in its own folder: a file there under a name
// is a taken name, never a leftover to remove.
TEST_F(ConvertMain, SecondRunOfANameLeavesTheFirstRunsWorkbook) {
  auto& o = context->options;
  o.targetformat = 2;
  const fs::path workFolder = workFolderOfTheRun();
  const platform::WorkFolder firstRun(workFolder);
  writeFile(workFolder / "RUN0815.xlsx", "the first run's name");

  EXPECT_EQ(ConvertOutcome::Converted, convert());
  EXPECT_EQ("the first run's name", readFile(workFolder / "RUN0815.xlsx"));
  EXPECT_EQ("output of template from recorder data", readFile(sandbox / "out" / "RUN08151.xlsx"));
  EXPECT_FALSE(fs::exists(sandbox / "out" / "RUN0815.xlsx"));
}

// All the workbooks of a run get their final names, or none that was not
// named yet: a main workbook gone before its rename leaves the alarm
// workbook unnamed, and the source as it was.
TEST_F(ConvertMain, FailedFinalRenameLeavesTheOtherWorkbookUnnamed) {
  fillsBothWorkbooks();
  onConvert = [&] {
    if (calls.back().name == "alarms") fs::remove(inRunFolder(engine, (sandbox / "out" / "RUN0815.xlsx").string()));
  };

  EXPECT_EQ(ConvertOutcome::Failed, convert());
  EXPECT_EQ(with(kFolders, {"in/RUN0815.QND"}), sandboxFiles());
  EXPECT_EQ("", doneList());
  const std::string log = context.errorLog();
  EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
  EXPECT_NE(std::string::npos, log.find("RUN0815.xlsx cannot be renamed")) << log;
}

TEST_F(ConvertMain, PatternNamedSourceBearsTheNameWrittenToTheDoneList) {
  auto& o = context->options;
  o.targetname = 1;
  o.sourcenamesametarget = "1";
  o.targetnameformat = "$O_$YYYY";
  writeFile(sandbox / "in" / "RUN0815_2009.qnd", "an earlier source of that name");

  EXPECT_EQ(ConvertOutcome::Converted, convert());
  EXPECT_EQ(with(kFolders, {"out/RUN0815_2009.csv", "in/RUN0815_2009.qnd", "in/RUN0815_20091.qnd"}),
            sandboxFiles());
  EXPECT_EQ(kSourceText, readFile(sandbox / "in" / "RUN0815_20091.qnd"));
  EXPECT_EQ("RUN0815.QND    RUN0815_20091.qnd\r\n", doneList());
  EXPECT_TRUE(donelist::fkt_CompareStringInFile(donelist::doneListPath(context.folder()), "RUN0815_20091.qnd"));
}

TEST_F(ConvertMain, PatternNamedSourceIsMovedUnderThePatternName) {
  auto& o = context->options;
  o.targetname = 1;
  o.sourcenamesametarget = "1";
  o.targetnameformat = "$O_$YYYY";
  o.binfilemodus = 0;

  EXPECT_EQ(ConvertOutcome::Converted, convert(false, "line1/"));
  EXPECT_EQ(with(kFolders, {"out/line1/", "out/line1/RUN0815_2009.csv", "backup/line1/",
                            "backup/line1/RUN0815_2009.qnd"}),
            sandboxFiles());
}

TEST_F(ConvertMain, NoOutputReplacesAnExistingFileOrOneALiveRunWrites) {
  writeFile(sandbox / "out" / "RUN0815.csv", "kept");
  std::error_code error;
  const auto live = platform::ClaimedFile::claim(sandbox / "out" / "RUN08151.tmp", error);
  ASSERT_TRUE(live) << error.message();
  writeFile(sandbox / "out" / "RUN08151.tmp", "written by another run");

  EXPECT_EQ(ConvertOutcome::Converted, convert());
  EXPECT_EQ(with(kFolders, {"out/RUN0815.csv", "out/RUN08151.tmp", "out/RUN08152.csv", "in/RUN0815.QND"}),
            sandboxFiles());
  EXPECT_EQ("kept", readFile(sandbox / "out" / "RUN0815.csv"));
  EXPECT_EQ("written by another run", readFile(sandbox / "out" / "RUN08151.tmp"));
  // The done-list names the pattern name, not the numbered output.
  EXPECT_EQ("RUN0815.QND    RUN0815.qnd\r\n", doneList());
}

// Only a temporary output of a killed run goes: a file of that name the
// program did not write stays as it was, and the output still gets its
// plain name.
TEST_F(ConvertMain, OnlyAKilledRunsTemporaryOutputIsRemoved) {
  context->options.binfilemodus = 1;
  for (const bool killedRuns : {true, false}) {
    SCOPED_TRACE(killedRuns ? "a killed run's" : "a user's own");
    const fs::path temporary = sandbox / "out" / "RUN0815.tmp";
    if (killedRuns) {
      std::error_code error;
      ASSERT_TRUE(platform::ClaimedFile::claim(temporary, error)) << error.message();  // its holder gone at once
    }
    std::ofstream(temporary, std::ios::app) << "half a file, or notes";
    writeFile(source(), kSourceText);

    EXPECT_EQ(ConvertOutcome::Converted, convert());
    EXPECT_EQ("output of direct from recorder data", readFile(sandbox / "out" / "RUN0815.csv"));
    EXPECT_EQ(with(kFolders, killedRuns ? Files{"out/RUN0815.csv"} : Files{"out/RUN0815.csv", "out/RUN0815.tmp"}),
              sandboxFiles());
    if (!killedRuns) {
      EXPECT_EQ("half a file, or notes", readFile(temporary));
    }
    fs::remove(sandbox / "out" / "RUN0815.csv");
    fs::remove(temporary);
  }
}

TEST_F(ConvertMain, OutputThatCannotBeMadeLeavesTheSourceAsItWas) {
  const struct {
    const char* label;
    std::string target;
    std::string subPath;
    std::string reported;
  } cases[] = {
      {"a file in the target folder's place", (sandbox / "taken").string(), "",
       "the target folder " + (sandbox / "taken").string() + "/ cannot be opened: Not a directory"},
      {"a file in the subfolder's place", (sandbox / "out").string(), "line1/",
       "the subfolder " + (sandbox / "out" / "line1").string() + " is no folder: Not a directory"},
  };
  writeFile(sandbox / "taken", "not a folder");
  writeFile(sandbox / "out" / "line1", "not a folder");
  for (const double mode : {0.0, 1.0, 2.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", binfilemodus " + std::to_string(int(mode)));
      const std::string logBefore = context.errorLog();
      context->options.binfilemodus = mode;
      context->options.targetpath = context->options.targetpathtemplate = c.target;

      EXPECT_EQ(ConvertOutcome::Failed, convert(false, c.subPath));
      EXPECT_EQ(kSourceText, readFile(source()));
      EXPECT_EQ("", doneList());
      const std::string reported = context.errorLog().substr(logBefore.size());
      EXPECT_NE(std::string::npos, reported.find(c.reported)) << reported;
      EXPECT_EQ(reported.find("\r\n"), reported.size() - 2) << "one report: " << reported;
    }
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(ConvertMain, SourceHandlingThatFailsIsAFailure) {
  auto& o = context->options;
  // Mode 0: the backup subfolder cannot be made: found before any output.
  o.binfilemodus = 0;
  writeFile(sandbox / "backup" / "line1", "not a folder");
  EXPECT_EQ(ConvertOutcome::Failed, convert(false, "line1/"));
  EXPECT_EQ(kSourceText, readFile(source()));
  EXPECT_FALSE(fs::exists(sandbox / "out" / "line1" / "RUN0815.csv"));
  EXPECT_NE(std::string::npos,
            context.errorLog().find("the subfolder " + (sandbox / "backup" / "line1").string() + " is no folder"))
      << context.errorLog();

  // Mode 2: the done-list cannot be written.
  o.binfilemodus = 2;
  fs::remove(donelist::doneListPath(context.folder()));
  fs::create_directory(donelist::doneListPath(context.folder()));
  EXPECT_EQ(ConvertOutcome::Failed, convert());
  EXPECT_EQ(kSourceText, readFile(source()));
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_AddToFile of Modul mod_comparestring"));
}

TEST_F(ConvertMain, ErrorNamesTooLongForTheFolderLoseTheEndOfTheStem) {
  const std::string stem(246, 'R');
  const fs::path longSource = sandbox / "in" / (stem + ".QND");
  writeFile(longSource, kSourceText);
  results["direct"] = 1;

  EXPECT_EQ(ConvertOutcome::Failed, fkt_convertmain(engine, converters, longSource.string(), "", "", false));
  const std::string kept = stem.substr(0, 255 - std::string(".QND.Error.qnd").size()) + ".QND.Error.qnd";
  const std::string output = stem.substr(0, 255 - std::string(".csv.Error.csv").size()) + ".csv.Error.csv";
  EXPECT_EQ(with(kFolders, {"in/RUN0815.QND", "in/" + kept, "out/" + output}), sandboxFiles());
  EXPECT_EQ(kept + "    " + stem + ".qnd.Error.qnd\r\n", doneList());
  EXPECT_EQ("", context.errorLog());

  // An extension that no name of the folder can carry is the target's fault.
  writeFile(longSource, kSourceText);
  context->options.fileextension = std::string(300, 'c');
  EXPECT_EQ(ConvertOutcome::Failed, fkt_convertmain(engine, converters, longSource.string(), "", "", false));
  EXPECT_EQ(kSourceText, readFile(longSource));
  EXPECT_NE(std::string::npos, context.errorLog().find("fits its folder")) << context.errorLog();
}

TEST_F(ConvertMain, InterruptRemovesTheOutputsAndLeavesTheSource) {
  int signal = 0;
  engine.interruption = [&] { return signal; };
  onConvert = [&] { signal = 15; };  // arrives while the converter writes
  for (const double mode : {0.0, 1.0, 2.0}) {
    SCOPED_TRACE(mode);
    context->options.binfilemodus = mode;
    signal = 0;

    EXPECT_EQ(ConvertOutcome::Interrupted, convert());
    EXPECT_EQ(15, context->runtime.interruptsignal);
    EXPECT_EQ(with(kFolders, {"in/RUN0815.QND"}), sandboxFiles());
    EXPECT_EQ("", doneList());
  }
  // While it waits for the source, too.
  const platform::FileHold first(source(), nullptr);
  engine.interruption = [] { return 1; };
  EXPECT_EQ(ConvertOutcome::Interrupted, convert());
  EXPECT_EQ(1, context->runtime.interruptsignal);
  EXPECT_EQ("", context.errorLog());
}

TEST_F(ConvertMain, InterruptRemovesWorkbooksTheOfficeStoredAnew) {
  fillsBothWorkbooks();
  int signal = 0;
  engine.interruption = [&] { return signal; };
  std::string signalled;
  // The office stores a workbook as a new file renamed over the old one.
  const auto storeAnew = [&](const std::string& workbook, const std::string& step) {
    writeFile(workbook + ".new", "workbook");
    fs::rename(workbook + ".new", workbook);
    if (step == signalled) signal = SIGTERM;
  };
  const auto alarms = [](const std::string& workbook) { return workbook.find("_AL_ML") != std::string::npos; };
  converters.workbooks.fkt_exceltemplate = [&](EngineContext&, const std::string&,
                                                 const platform::ClaimedFile& workbook) {
    storeAnew(workbook.descriptorPath(), alarms(workbook.descriptorPath()) ? "alarm step" : "main step");
    return true;
  };
  const auto filler = [&](const char* step) {
    return [&, step](EngineContext& e, const std::string&, const std::string& targetBase, bool) {
      if (e.interruptSignal() != 0) return std::int16_t{1};  // nothing saved
      storeAnew(inRunFolder(e, targetBase + ".xlsx"), step);
      return std::int16_t{0};
    };
  };
  for (auto& family : converters.families) {
    family.templateMain = filler("main fill");
    family.templateAlarms = filler("alarm fill");
  }
  for (const char* step : {"main step", "main fill", "alarm step", "alarm fill"}) {
    SCOPED_TRACE(step);
    signalled = step;
    signal = 0;

    EXPECT_EQ(ConvertOutcome::Interrupted, convert());
    EXPECT_EQ(with(kFolders, {"in/RUN0815.QND"}), sandboxFiles());
    EXPECT_EQ(kSourceText, readFile(source()));
    EXPECT_EQ("", doneList());
  }
}

// An output gone from under its claimed name was taken by the target, not
// lost by the recording: the source stays as it was, to be converted again.
TEST_F(ConvertMain, SourceStaysAsItWasWhenTheOutputIsMissing) {
  context->options.binfilemodus = 1;
  writesOutput = false;  // reports success but loses its output

  EXPECT_EQ(ConvertOutcome::Failed, convert());
  EXPECT_EQ(with(kFolders, {"in/RUN0815.QND"}), sandboxFiles());
  EXPECT_EQ("", doneList());
  EXPECT_NE(std::string::npos, context.errorLog().find("cannot be renamed")) << context.errorLog();
}

// Another user of a target folder that others may write renames the
// written name away and puts a file there (its own, or an earlier output of
// the converting user), before the writer opens the output or after it
// wrote it: the final name goes to the run's own output all the same, and
// the file put there is neither written nor named.
TEST_F(ConvertMain, FileSwappedInAtTheWrittenNameNeverGetsTheFinalName) {
  const struct {
    double kind;
    const char* finalName;
    const char* converter;
  } kinds[] = {{0, "RUN0815.csv", "direct"}, {1, "RUN0815.xls", "direct"}, {3, "RUN0815.txt", "customer"}};
  const fs::path out = sandbox / "out";
  const std::pair<const char*, std::function<void()>> swaps[] = {
      {"a foreign file",
       [&] {
         fs::rename(out / "RUN0815.tmp", out / "stolen.tmp");
         writeFile(out / "RUN0815.tmp", "foreign");
       }},
      {"the user's earlier output",
       [&] {
         fs::rename(out / "RUN0815.tmp", out / "stolen.tmp");
         fs::rename(out / "earlier.csv", out / "RUN0815.tmp");
       }},
  };
  context->options.binfilemodus = 1;
  for (const auto& kind : kinds) {
    for (const auto& [what, swap] : swaps) {
      for (const bool beforeTheWriter : {true, false}) {
        SCOPED_TRACE(std::string(what) + (beforeTheWriter ? " before the writer" : " after the writer") +
                     ", kind " + std::to_string(int(kind.kind)));
        for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
        writeFile(source(), kSourceText);
        writeFile(out / "earlier.csv", "foreign");
        context->options.targetformat = kind.kind;
        (beforeTheWriter ? beforeWriting : onConvert) = swap;
        (beforeTheWriter ? onConvert : beforeWriting) = nullptr;

        testsupport::FolderWatch watch(out);

        EXPECT_EQ(ConvertOutcome::Converted, convert());
        EXPECT_EQ(std::string("output of ") + kind.converter + " from recorder data", readFile(out / kind.finalName));
        EXPECT_TRUE(watch.arrivals().movedTo.contains(kind.finalName)) << "arrived by a rename all the same";
        EXPECT_EQ("foreign", readFile(out / "RUN0815.tmp")) << "the file put there is left as it was";
        EXPECT_TRUE(fs::equivalent(out / "stolen.tmp", out / kind.finalName))
            << "the name the other user chose stays a name of the output";
        EXPECT_FALSE(fs::exists(source()));
      }
    }
  }
}

// A program that waits for outputs in the target folder (inotifywait -e
// moved_to) sees each arrive under its final name by a rename, never made
// there as a new name of a file.
TEST_F(ConvertMain, EveryOutputArrivesAtItsFinalNameByARename) {
  const struct {
    double kind;
    bool alarmWorkbook;
    Files finalNames;
  } cases[] = {
      {0, false, {"RUN0815.csv"}},
      {1, false, {"RUN0815.xls"}},
      {3, false, {"RUN0815.txt"}},
      {2, true, {"RUN0815.xlsx", "RUN0815_AL_ML.xlsx"}},
  };
  auto& o = fillsBothWorkbooks();
  o.binfilemodus = 3;  // the source stays as it is
  for (const auto& c : cases) {
    SCOPED_TRACE("targetformat " + std::to_string(int(c.kind)));
    for (const auto& entry : fs::directory_iterator(sandbox / "out")) fs::remove_all(entry.path());
    o.targetformat = c.kind;
    o.excelsourcefilealarmseparate = c.alarmWorkbook ? "1" : "0";
    testsupport::FolderWatch watch(sandbox / "out");

    EXPECT_EQ(ConvertOutcome::Converted, convert());
    const testsupport::Arrivals& arrivals = watch.arrivals();
    for (const std::string& name : c.finalNames) {
      EXPECT_TRUE(fs::exists(sandbox / "out" / name)) << name;
      EXPECT_TRUE(arrivals.movedTo.contains(name)) << name;
      EXPECT_FALSE(arrivals.created.contains(name)) << name;
    }
  }
}

// The work folder an output written in the target folder passes through
// is this user's alone; where anything else stands in its place, the output
// gets its final name without it, and what stands there stays as it was.
TEST_F(ConvertMain, PlantedWorkFolderDoesNotStopAnOutputWrittenInTheTargetFolder) {
  const fs::path workFolder = workFolderOfTheRun();
  const fs::path elsewhere = sandbox / "elsewhere";
  const struct {
    const char* label;
    std::function<void()> plant;
    bool folder;
  } cases[] = {
      {"a link to another folder", [&] { fs::create_directory_symlink(elsewhere, workFolder); }, true},
      {"a folder others may write",
       [&] {
         fs::create_directory(workFolder);
         fs::permissions(workFolder, fs::perms::all);
       },
       true},
      {"another user's folder",
       [&] {
         fs::create_directory(workFolder);
         ASSERT_EQ(0, ::chown(workFolder.c_str(), kOtherUser, kOtherUser)) << "the tests run as root";
       },
       true},
      {"a file", [&] { writeFile(workFolder, "kept"); }, false},
      {"a FIFO", [&] { ASSERT_EQ(0, ::mkfifo(workFolder.c_str(), 0666)); }, false},
  };
  context->options.binfilemodus = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    startAfresh();
    fs::create_directory(elsewhere);
    c.plant();
    testsupport::FolderWatch watch(sandbox / "out");

    EXPECT_EQ(ConvertOutcome::Converted, convert());
    EXPECT_EQ("output of direct from recorder data", readFile(sandbox / "out" / "RUN0815.csv"));
    EXPECT_TRUE(watch.arrivals().movedTo.contains("RUN0815.csv")) << "arrived by a rename all the same";
    const std::string planted = workFolder.lexically_relative(sandbox.path()).string() + (c.folder ? "/" : "");
    EXPECT_EQ(with(kFolders, {"out/RUN0815.csv", planted, "elsewhere/"}), sandboxFiles())
        << "nothing put in the folder planted, nor where it leads";
    EXPECT_EQ("", context.errorLog());
  }
}

// Whatever another user put under the backup name before the run (a file,
// a folder, a link to a folder of theirs, a FIFO) is a taken name: the
// recording gets the next number, and nothing goes into or behind it.
TEST_F(ConvertMain, EntryPlantedAtTheBackupNameIsATakenName) {
  const fs::path planted = sandbox / "backup" / "RUN0815.QND";
  const fs::path theirs = sandbox / "theirs";
  const struct {
    const char* label;
    std::function<void()> plant;
  } cases[] = {
      {"a file", [&] { writeFile(planted, "kept"); }},
      {"a folder", [&] { fs::create_directory(planted); }},
      {"a link to their folder", [&] { fs::create_directory_symlink(theirs, planted); }},
      {"a FIFO", [&] { ASSERT_EQ(0, ::mkfifo(planted.c_str(), 0666)); }},
  };
  context->options.binfilemodus = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    startAfresh();
    fs::create_directory(theirs);
    fs::permissions(sandbox / "backup", fs::perms::all | fs::perms::sticky_bit);
    c.plant();
    ASSERT_EQ(0, ::lchown(planted.c_str(), kOtherUser, kOtherUser));

    EXPECT_EQ(ConvertOutcome::Converted, convert());
    EXPECT_EQ(kSourceText, readFile(sandbox / "backup" / "RUN08151.QND"));
    EXPECT_FALSE(fs::exists(source()));
    EXPECT_EQ(Files{}, testsupport::namesIn(theirs)) << "nothing behind the link";
    if (fs::is_directory(fs::symlink_status(planted))) {
      EXPECT_EQ(Files{}, testsupport::namesIn(planted)) << "nothing in the folder";
    }
    EXPECT_EQ("", context.errorLog());
  }
}

// A subfolder that already stands in a folder every user may write is used
// only when it is a real folder of this user's or root's; another user's
// folder or a link there is a fault of the target, found before anything is
// written: the source stays as it was, unlisted. A group folder is trusted.
TEST_F(ConvertMain, SubfolderPlantedWhereEveryUserWritesIsAFault) {
  const fs::path theirs = sandbox / "theirs";
  const struct {
    const char* label;
    const char* folder;  // where every user may write: "out" or "backup"
    std::function<void(const fs::path&)> plant;
    bool used;
  } cases[] = {
      {"the user's own folder in the target", "out", [](const fs::path& sub) { fs::create_directory(sub); }, true},
      {"another user's folder in the target", "out",
       [](const fs::path& sub) {
         fs::create_directory(sub);
         ASSERT_EQ(0, ::chown(sub.c_str(), kOtherUser, kOtherUser));
       },
       false},
      {"a link in the target", "out", [&](const fs::path& sub) { fs::create_directory_symlink(theirs, sub); }, false},
      {"a link in the backup folder", "backup",
       [&](const fs::path& sub) { fs::create_directory_symlink(theirs, sub); }, false},
      {"another user's folder in the backup folder", "backup",
       [](const fs::path& sub) {
         fs::create_directory(sub);
         ASSERT_EQ(0, ::chown(sub.c_str(), kOtherUser, kOtherUser));
       },
       false},
  };
  context->options.binfilemodus = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    startAfresh();
    calls.clear();
    fs::create_directory(theirs);
    const fs::path shared = sandbox / c.folder;
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    c.plant(shared / "line1");
    const std::string logBefore = context.errorLog();

    EXPECT_EQ(c.used ? ConvertOutcome::Converted : ConvertOutcome::Failed, convert(false, "line1/"));
    EXPECT_EQ(Files{}, testsupport::namesIn(theirs)) << "nothing behind a link";
    if (c.used) {
      EXPECT_TRUE(fs::exists(sandbox / "out" / "line1" / "RUN0815.csv"));
      EXPECT_EQ(kSourceText, readFile(sandbox / "backup" / "line1" / "RUN0815.QND"));
      continue;
    }
    EXPECT_EQ(kSourceText, readFile(source()));
    EXPECT_TRUE(calls.empty()) << "nothing converted";
    const std::string reported = context.errorLog().substr(logBefore.size());
    EXPECT_NE(std::string::npos, reported.find("the subfolder " + (shared / "line1").string() + " ")) << reported;
    EXPECT_EQ(reported.find("\r\n"), reported.size() - 2) << "one report: " << reported;
  }
}

// An extension that holds a "/" would put the output in a folder below the
// target folder that no check reached, one another user may have put a
// link at: refused before anything is converted, the source as it was.
TEST_F(ConvertMain, OutputNameWithAFolderLevelIsRefused) {
  const fs::path theirs = sandbox / "theirs";
  fs::create_directory(theirs);
  fs::create_directory_symlink(theirs, sandbox / "out" / "RUN0815.csv");
  context->options.fileextension = "csv/report";
  for (const double mode : {0.0, 1.0}) {
    SCOPED_TRACE("binfilemodus " + std::to_string(int(mode)));
    context->options.binfilemodus = mode;
    const std::string logBefore = context.errorLog();

    EXPECT_EQ(ConvertOutcome::Failed, convert());
    EXPECT_EQ(Files{}, testsupport::namesIn(theirs)) << "nothing behind the link";
    EXPECT_EQ(with(kFolders, {"in/RUN0815.QND", "out/RUN0815.csv/", "theirs/"}), sandboxFiles());
    EXPECT_EQ(kSourceText, readFile(source()));
    const std::string reported = context.errorLog().substr(logBefore.size());
    EXPECT_NE(std::string::npos, reported.find("the output name " + (sandbox / "out" / "RUN0815.csv/report").string() +
                                                " leaves the folder " + (sandbox / "out").string()))
        << reported;
    EXPECT_EQ(reported.find("\r\n"), reported.size() - 2) << "one report: " << reported;
  }
  EXPECT_TRUE(calls.empty());
}

// A name taken while the last workbook is saved moves both workbooks of the
// run to the next number free for both: they keep one number.
TEST_F(ConvertMain, NameTakenAtTheEndNumbersEveryWorkbookOfTheRunAlike) {
  const struct {
    const char* taken;
    std::int16_t mainResult;
    ConvertOutcome outcome;
    Files files;
  } cases[] = {
      {"RUN0815.xlsx", 0, ConvertOutcome::Converted,
       {"out/RUN0815.xlsx", "out/RUN08151.xlsx", "out/RUN08151_AL_ML.xlsx"}},
      {"RUN0815_AL_ML.xlsx", 0, ConvertOutcome::Converted,
       {"out/RUN0815_AL_ML.xlsx", "out/RUN08151.xlsx", "out/RUN08151_AL_ML.xlsx"}},
      {"RUN0815.Error.xlsx", 1, ConvertOutcome::Failed,
       {"out/RUN0815.Error.xlsx", "out/RUN08151.Error.xlsx", "out/RUN08151_AL_ML.xlsx"}},
  };
  auto& o = fillsBothWorkbooks();
  o.binfilemodus = 3;  // the source stays as it is
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taken);
    for (const auto& entry : fs::directory_iterator(sandbox / "out")) fs::remove_all(entry.path());
    results = {{"template", c.mainResult}};
    onConvert = [&] {
      if (calls.back().name == "alarms") writeFile(sandbox / "out" / c.taken, "foreign");
    };

    EXPECT_EQ(c.outcome, convert());
    EXPECT_EQ(with(kFolders, with(c.files, {"in/RUN0815.QND"})), sandboxFiles());
    EXPECT_EQ("foreign", readFile(sandbox / "out" / c.taken));
    EXPECT_EQ("", context.errorLog());
  }
}

// A recorder or copy tool that writes a newer recording under another name
// and renames it into place while the older one is converted: the newer one
// stays where it is, unconverted and unlisted, and one report says so; a
// source to be moved still reaches the backup folder as it was converted.
// The next run converts the newer one, also where the list holds the name.
TEST_F(ConvertMain, RecordingThatArrivesUnderTheSourcesNameStaysForALaterRun) {
  const struct {
    double mode;
    std::int16_t result;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("binfilemodus " + std::to_string(int(c.mode)) + ", result " + std::to_string(c.result));
    startAfresh();
    calls.clear();
    context->options.binfilemodus = c.mode;
    results["direct"] = c.result;
    onConvert = [this] { newerRecordingArrives(); };
    const std::string logBefore = context.errorLog();

    EXPECT_EQ(c.result == 0 ? ConvertOutcome::Converted : ConvertOutcome::Failed, convert());
    expectTheNewerRecordingStays(c.mode, {c.result == 0 ? "out/RUN0815.csv" : "out/RUN0815.csv.Error.csv"},
                                 logBefore);

    onConvert = nullptr;
    results["direct"] = 0;
    EXPECT_EQ(ConvertOutcome::Converted, convert());
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(kNewerText, calls[1].recording);
    EXPECT_EQ(c.mode == 2 ? "RUN0815.QND    RUN0815.qnd\r\n" : "", doneList());
  }
}

// A recorder renames a newer recording over the source the moment the run
// opens it to hold it, before its lock: no run handled the recording opened,
// so this one converts it, and the newer one stays for a later run.
TEST_F(ConvertMain, RecordingRenamedOverTheSourceAsTheRunOpensItIsConvertedAndTheNewerOneStays) {
  for (const double mode : {0.0, 1.0, 2.0}) {
    SCOPED_TRACE("binfilemodus " + std::to_string(int(mode)));
    startAfresh();
    calls.clear();
    context->options.binfilemodus = mode;
    // Written beforehand: the recorder's act is the rename alone.
    writeFile(sandbox / "in" / "incoming", kNewerText);
    const testsupport::Intruder recorder(sandbox / "in", IN_OPEN, source().filename().string(),
                                         [this] { fs::rename(sandbox / "in" / "incoming", source()); });
    if (!recorder.ready()) GTEST_SKIP() << "no real-time priority for the recorder";
    const std::string logBefore = context.errorLog();

    EXPECT_EQ(ConvertOutcome::Converted, convert());
    ASSERT_TRUE(recorder.acted());
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(kSourceText, calls[0].recording);
    expectTheNewerRecordingStays(mode, {"out/RUN0815.csv"}, logBefore);
  }
}

// A newer recording renamed over the source while the converted one moves
// to the backup folder, at each step of the move: the converted one reaches
// the backup folder, the newer one stays, and one report says so.
TEST_F(ConvertMain, RecordingRenamedOverTheSourceDuringTheMoveIsReported) {
  const struct {
    const char* label;
    const char* folder;
    std::function<bool(const std::string&)> names;
  } moments[] = {
      {"as the backup name arrives", "backup", [](const std::string& name) { return name == "RUN0815.QND"; }},
      {"as the source leaves", "in", [](const std::string& name) { return name.starts_with(".qm-"); }},
  };
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.label);
    startAfresh();
    calls.clear();
    context->options.binfilemodus = 0;
    writeFile(sandbox / "in" / "incoming", kNewerText);
    const testsupport::Intruder recorder(sandbox / moment.folder, IN_CREATE | IN_MOVED_TO, moment.names,
                                         [this] { fs::rename(sandbox / "in" / "incoming", source()); });
    if (!recorder.ready()) GTEST_SKIP() << "no real-time priority for the recorder";
    const std::string logBefore = context.errorLog();

    EXPECT_EQ(ConvertOutcome::Converted, convert());
    ASSERT_TRUE(recorder.acted());
    expectTheNewerRecordingStays(0, {"out/RUN0815.csv"}, logBefore);
  }
}

// Whether a lock of the file of inode `inode` is waited for (/proc/locks
// shows a waiter with "->").
bool lockWaitedFor(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string file = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(file) != std::string::npos) return true;
  }
  return false;
}

// A newer recording renamed over a kept source while the run waits for the
// done-list: its name is looked at once the list is locked, so the newer
// file stays unlisted for a later run, and one report says so.
TEST_F(ConvertMain, RecordingRenamedOverTheSourceAsItIsListedStaysUnlisted) {
  context->options.binfilemodus = 2;
  const fs::path list = donelist::doneListPath(context.folder());
  writeFile(list, "");
  const fileio::FileDescriptor held(::open(list.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  ASSERT_EQ(0, ::fstat(held.get(), &status));
  const ino_t inode = status.st_ino;
  std::thread other;
  onConvert = [&] {
    // Another program holds the list until the run waits to append to it.
    ASSERT_TRUE(fileio::lockFile(held.get(), fileio::LockKind::Exclusive, false));
    other = std::thread([&] {
      EXPECT_TRUE(testsupport::eventually([&] { return lockWaitedFor(inode); }));
      newerRecordingArrives();
      ::flock(held.get(), LOCK_UN);
    });
  };
  const std::string logBefore = context.errorLog();

  EXPECT_EQ(ConvertOutcome::Converted, convert());
  other.join();
  expectTheNewerRecordingStays(2, {"out/RUN0815.csv"}, logBefore);
}

// A newer recording renamed over the source before any read of a run, the
// header read that names the outputs or the converter's: the run reads the
// file it holds throughout, and shows it under the source's own path.
TEST_F(ConvertMain, EveryReadOfTheSourceReadsTheHeldFile) {
  context->options.binfilemodus = 1;
  for (const char* renamedBefore : {"header", "direct"}) {
    SCOPED_TRACE(std::string("renamed over it before the read of ") + renamedBefore);
    startAfresh();
    calls.clear();
    beforeReading = [&](const std::string& reader) {
      if (reader == renamedBefore) newerRecordingArrives();
    };
    const std::string logBefore = context.errorLog();

    EXPECT_EQ(ConvertOutcome::Converted, convert());
    EXPECT_EQ(kSourceText, headerRead);
    EXPECT_EQ("output of direct from recorder data", readFile(sandbox / "out" / "RUN0815.csv"));
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(source().string(), calls[0].sourcePath) << "the name shown in the outputs";
    EXPECT_EQ(with(kFolders, {"out/RUN0815.csv", "in/RUN0815.QND"}), sandboxFiles());
    EXPECT_EQ(kNewerText, readFile(source()));
    expectOneReplacedReport(logBefore);
  }
}

// The main and the separate alarm workbook of one run are of one recording,
// whenever a newer one is renamed over the source; the newer one stays,
// unlisted, in every mode, and the converted one still reaches the backup.
TEST_F(ConvertMain, WorkbooksOfOneRunAreOfOneRecording) {
  fillsBothWorkbooks();
  for (const char* renamedBefore : {"template", "alarms"}) {
    for (const double mode : {0.0, 1.0, 2.0}) {
      SCOPED_TRACE(std::string("renamed over it before the fill of ") + renamedBefore + ", binfilemodus " +
                   std::to_string(int(mode)));
      startAfresh();
      context->options.binfilemodus = mode;
      beforeReading = [&](const std::string& reader) {
        if (reader == renamedBefore) newerRecordingArrives();
      };
      const std::string logBefore = context.errorLog();

      EXPECT_EQ(ConvertOutcome::Converted, convert());
      EXPECT_EQ("output of template from recorder data", readFile(sandbox / "out" / "RUN0815.xlsx"));
      EXPECT_EQ("output of alarms from recorder data", readFile(sandbox / "out" / "RUN0815_AL_ML.xlsx"));
      expectTheNewerRecordingStays(mode, {"out/RUN0815.xlsx", "out/RUN0815_AL_ML.xlsx"}, logBefore);
    }
  }
}

// Without a read path to the held file the run cannot read what it holds:
// it stops before anything is written, the source as it was, unlisted.
TEST_F(ConvertMain, NoReadPathOfTheHeldSourceStopsTheRunBeforeAnyOutput) {
  // No runtime folder, and a temporary folder of the user's own that takes
  // no new folder (a process's own folder in /proc).
  const testsupport::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  const testsupport::ScopedEnv temporary("TMPDIR", "/proc/self");
  const std::string logBefore = context.errorLog();

  EXPECT_EQ(ConvertOutcome::Failed, convert());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(with(kFolders, {"in/RUN0815.QND"}), sandboxFiles());
  EXPECT_EQ(kSourceText, readFile(source()));
  EXPECT_EQ("", doneList());
  const std::string reported = context.errorLog().substr(logBefore.size());
  // The report names the temporary folder it looked for.
  EXPECT_NE(std::string::npos,
            reported.find("the held file RUN0815.QND cannot be read through a folder of its own in /proc/self: "))
      << reported;
  EXPECT_EQ(reported.find("\r\n"), reported.size() - 2) << "one report: " << reported;
}

TEST_F(ConvertMain, ListedFileIsSkippedUnattended) {
  const std::string line = "RUN0815.QND    RUN0815.qnd\r\n";
  writeFile(donelist::doneListPath(context.folder()), line);
  context->startup.STARTSFROMSERVICE = true;

  EXPECT_EQ(ConvertOutcome::SkippedAsListed, convert(false));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(with(kFolders, {"in/RUN0815.QND"}), sandboxFiles());
  EXPECT_EQ(line, doneList());
  ASSERT_EQ(1u, context.log().entries.size());
  EXPECT_EQ("file already compiled: " + source().string(), context.log().entries[0].strings.at(0));
}

TEST_F(ConvertMain, ListedFileIsConvertedAgainInteractively) {
  const std::string line = "RUN0815.QND    RUN0815.qnd\r\n";
  writeFile(donelist::doneListPath(context.folder()), line);

  context->runtime.mainwindowshown = true;
  EXPECT_EQ(ConvertOutcome::Converted, convert(true));
  EXPECT_EQ(1u, calls.size());
  EXPECT_EQ(line, doneList());  // the alert was shown: no second line
  ASSERT_EQ(1u, context.alerts().shown.size());
  const auto& alert = context.alerts().shown[0];
  EXPECT_EQ("\r\nRUN0815.QND\r\n\r\n13:05", alert.sMessage);
  EXPECT_EQ(4, alert.DisplaySeconds);
  EXPECT_EQ(0xC0FFFFu, alert.iBackColor);
  EXPECT_TRUE(alert.bAutoFit && alert.bSquare && !alert.bFade && !alert.bErrorIcon);

  // Without the main window no alert is shown, and the line is written again.
  fs::remove(sandbox / "out" / "RUN0815.csv");
  context->runtime.mainwindowshown = false;
  EXPECT_EQ(ConvertOutcome::Converted, convert(true));
  EXPECT_EQ(1u, context.alerts().shown.size());
  EXPECT_EQ(line + line, doneList());
}

TEST_F(ConvertMain, DebugModeLeavesTheSourceAlone) {
  context->startup.DEBUG = true;
  for (double mode : {0.0, 1.0, 2.0}) {
    SCOPED_TRACE(mode);
    for (const auto& entry : fs::directory_iterator(sandbox / "out")) fs::remove_all(entry.path());
    context->options.binfilemodus = mode;
    for (std::int16_t result : {0, 1}) {
      results["direct"] = result;
      convert();
      EXPECT_TRUE(fs::exists(source()));
    }
  }
  EXPECT_EQ("", doneList());
}

TEST_F(ConvertMain, FdaWritesToTheTemporaryFolder) {
  const testsupport::ScopedEnv temporary("TMPDIR", (sandbox / "tmp").string());
  // No runtime folder: the read path's folder lies in the temporary folder too.
  const testsupport::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  fs::create_directories(sandbox / "tmp");
  context->startup.FDA = true;
  context->options.binfilemodus = 3;

  Files during;
  fs::perms folderPermissions{};
  onConvert = [&] {
    during = sandboxFiles();
    folderPermissions = fs::status(fs::path(calls.back().targetBase).parent_path()).permissions();
  };

  EXPECT_EQ(ConvertOutcome::Converted, convert(false, "sub/", (sandbox / "out" / "named").string()));
  // A folder of the run's own, which only its user may enter, gone with its outputs at the end.
  const fs::path folder = fs::path(calls.at(0).targetBase).parent_path();
  EXPECT_EQ(sandbox / "tmp", folder.parent_path());
  EXPECT_TRUE(folder.filename().string().starts_with("quillmark-"));
  EXPECT_EQ(fs::perms::owner_all, folderPermissions);
  const std::string inside = fs::relative(folder, sandbox.path()).string();
  // Beside it, the folder of the read path of the held source.
  const auto reading = std::find_if(during.begin(), during.end(), [](const std::string& entry) {
    return entry.starts_with("tmp/quillmark-reading-");
  });
  ASSERT_NE(during.end(), reading);
  const std::string readFolder = *reading;
  EXPECT_EQ(with(kFolders, {"tmp/", inside + "/", inside + "/RUN0815.tmp", readFolder, readFolder + "RUN0815.QND",
                            "in/RUN0815.QND"}),
            during);
  EXPECT_EQ(with(kFolders, {"tmp/", "in/RUN0815.QND"}), sandboxFiles());
}

TEST_F(ConvertMain, NoConversionOnlyHandlesTheSource) {
  context->startup.STARTSFROMSERVICE = true;
  context->options.noconversion = 1;
  EXPECT_EQ(ConvertOutcome::Converted, convert());
  EXPECT_EQ("RUN0815.QND    RUN0815.qnd\r\n", doneList());

  context->options.binfilemodus = 0;
  EXPECT_EQ(ConvertOutcome::Converted, convert(true));
  EXPECT_EQ(with(kFolders, {"backup/RUN0815.QND"}), sandboxFiles());
  EXPECT_TRUE(calls.empty());
  for (const auto& entry : context.log().entries) {
    EXPECT_EQ(std::string::npos, entry.strings.at(0).find("convert file: "));
  }
}

TEST_F(ConvertMain, UnknownFileIsRefusedUntouched) {
  for (const char* name : {"notes.txt", "README"}) {
    SCOPED_TRACE(name);
    const fs::path other = sandbox / "in" / name;
    writeFile(other, "no recorder file");
    EXPECT_EQ(ConvertOutcome::Failed,
              fkt_convertmain(engine, converters, other.string(), "", "", false));
    EXPECT_EQ("no recorder file", readFile(other));
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(with(kFolders, {"in/RUN0815.QND", "in/notes.txt", "in/README"}), sandboxFiles());
  EXPECT_EQ("", doneList());
  EXPECT_NE(std::string::npos, context.errorLog().find("no converter for the file notes.txt"));
}

TEST_F(ConvertMain, ControlCharacterInAPathIsRefusedBeforeAnythingElse) {
  const fs::path broken = sandbox / "in" / "a\nb.QND";
  writeFile(broken, kSourceText);
  const std::string target = (sandbox / "out" / "t").string();
  const struct {
    const char* label;
    std::string source;
    std::string subPath;
    std::string targetName;
    std::string named;  // what the report names
  } cases[] = {
      {"a line feed in the source's name", broken.string(), "", "", "the source " + broken.string()},
      {"a line feed in the subfolder", source().string(), "a\nb/", "", "the subfolder a\nb/"},
      {"a control character in the target", source().string(), "", target + "\x01", "the target " + target + "\x01"},
      {"DEL in the target", source().string(), "", target + "\x7F", "the target " + target + "\x7F"},
  };
  for (const double mode : {0.0, 1.0, 2.0}) {
    context->options.binfilemodus = mode;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", binfilemodus " + std::to_string(int(mode)));
      fs::remove(context.folder() + "/error.log");
      EXPECT_EQ(ConvertOutcome::Failed, fkt_convertmain(engine, converters, c.source, c.subPath, c.targetName, false));
      const std::string log = context.errorLog();
      EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
      // The log keeps one line: its control characters become blanks.
      std::string named = c.named;
      std::replace_if(named.begin(), named.end(), platform::isControlCharacter, ' ');
      EXPECT_NE(std::string::npos, log.find(named + " holds a control character and is not converted")) << log;
    }
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(with(kFolders, {"in/RUN0815.QND", "in/a\nb.QND"}), sandboxFiles());
  EXPECT_EQ(kSourceText, readFile(broken));
  EXPECT_FALSE(fs::exists(donelist::doneListPath(context.folder()))) << "refused before the done-list lookup";
}

TEST_F(ConvertMain, ControlCharactersOfThePatternBecomeUnderscores) {
  auto& o = context->options;
  o.targetname = 1;
  const struct {
    const char* pattern;
    const char* output;
  } cases[] = {{"c\x01x", "c_x.csv"}, {"a\nb\r$O\x7F", "a_b_RUN0815_.csv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    fs::remove(donelist::doneListPath(context.folder()));
    o.targetnameformat = c.pattern;
    EXPECT_EQ(ConvertOutcome::Converted, convert());
    EXPECT_TRUE(fs::exists(sandbox / "out" / c.output));
    // One done-list line, whose right column is the pattern name.
    const std::string stem = fs::path(c.output).stem().string();
    EXPECT_EQ("RUN0815.QND    " + stem + ".qnd\r\n", doneList());
  }
}

TEST_F(ConvertMain, SourceGoneBeforeItIsHeldIsNoError) {
  writeFile(fs::path(context.folder()) / "test.lng", "[MSG]\r\nfilenotexist=Weg:\r\n");
  context->options.language = (fs::path(context.folder()) / "test.lng").string();
  RecordingRunPage page;
  context->runtime.runpageactive = true;
  context->runtime.runform = &page;
  fs::remove(source());

  EXPECT_EQ(ConvertOutcome::SourceMissing, convert(true));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ("", context.errorLog());
  EXPECT_EQ(std::vector<std::string>{"Weg: " + source().string()}, page.lines) << "only the run page says so";
}

TEST_F(ConvertMain, MissingFolderStopsBeforeAnyOutput) {
  auto& o = context->options;
  const struct {
    const char* label;
    std::string target;
    double mode;
    std::string backup;
  } cases[] = {
      {"target folder missing", (sandbox / "nowhere").string(), 2, ""},
      {"backup folder cannot be made", (sandbox / "out" / "$YYYY").string(), 0,
       (sandbox / "in" / "RUN0815.QND" / "backup").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    o.targetpath = o.targetpathtemplate = c.target;
    o.targetpathsourcefile = o.targetpathsourcefiletemplate = c.backup;
    o.binfilemodus = c.mode;
    EXPECT_EQ(ConvertOutcome::PathMissing, convert());
    // The report names the folder after the translated text.
    const std::string reported = c.mode == 0 ? c.backup : c.target;
    EXPECT_NE(std::string::npos, context.errorLog().find(" " + reported + " ; Errorsource: ;")) << context.errorLog();
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(with(kFolders, {"in/RUN0815.QND", "out/2009/"}), sandboxFiles());
  EXPECT_EQ("", doneList());
}

// The levels a folder template's tokens give below a folder others may
// write are entered only as real folders: a link another user put at one
// receives nothing, and the source stays as it was.
TEST_F(ConvertMain, ALinkAtALevelOfAFolderTemplateReceivesNothing) {
  auto& o = context->options;
  const fs::path elsewhere = sandbox / "elsewhere";
  fs::create_directories(elsewhere);
  for (const char* shared : {"out", "backup"}) {
    SCOPED_TRACE(shared);
    fs::permissions(sandbox / shared, fs::perms::all);
    fs::create_directory_symlink(elsewhere, sandbox / shared / "2009");
    o.targetpath = o.targetpathtemplate = (sandbox / "out" / "$YYYY").string();
    o.targetpathsourcefile = o.targetpathsourcefiletemplate = (sandbox / "backup" / "$YYYY").string();
    o.binfilemodus = 0;

    EXPECT_NE(ConvertOutcome::Converted, convert());
    EXPECT_EQ(std::set<std::string>{}, testsupport::namesIn(elsewhere));
    EXPECT_EQ(kSourceText, readFile(source()));
    EXPECT_EQ("", doneList());
    fs::remove(sandbox / shared / "2009");
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(ConvertMain, TraversalCreatesNothingOutsideTheTargetRoot) {
  auto& o = context->options;
  o.targetpathtemplate = (sandbox / "out" / "$1" / "$F").string();
  o.targetpathsourcefiletemplate = (sandbox / "backup" / "$S").string();
  o.targetname = 1;
  o.sourcenamesametarget = "1";
  o.targetnameformat = "$S$1";
  o.binfilemodus = 0;
  elements.ti_1 = "../../escape";
  elements.ti_F = "..";
  elements.ti_S = "../x";

  EXPECT_EQ(ConvertOutcome::Converted, convert());
  for (const auto& entry : sandboxFiles()) {
    EXPECT_TRUE(entry.starts_with("out/") || entry.starts_with("backup/") || entry == "in/") << entry;
  }
  EXPECT_TRUE(fs::exists(sandbox / "out" / ".._.._escape" / "_" / ".._x.._.._escape.csv"));
  EXPECT_TRUE(fs::exists(sandbox / "backup" / ".._x" / ".._x.._.._escape.qnd"));

  // Literal steps out of the root, in a template or the subfolder, are refused.
  writeFile(source(), kSourceText);
  const Files before = sandboxFiles();
  o.targetpathtemplate = (sandbox / "out" / "$YYYY" / ".." / "..").string();
  EXPECT_EQ(ConvertOutcome::PathMissing, convert());
  o.targetpathtemplate = (sandbox / "out" / "$YYYY").string();
  o.targetpathsourcefiletemplate = (sandbox / "backup" / "$YYYY" / ".." / ".." / "..").string();
  EXPECT_EQ(ConvertOutcome::PathMissing, convert());
  o.targetpathsourcefiletemplate = (sandbox / "backup").string();
  EXPECT_EQ(ConvertOutcome::PathMissing, convert(false, "../../escape/"));
  EXPECT_EQ(with(before, {"out/2009/"}), sandboxFiles());
  EXPECT_EQ(1u, calls.size());
}

TEST_F(ConvertMain, ReportIsDeletedOnlyWhenItWasPrinted) {
  context->options.delreportfile = true;
  context->options.binfilemodus = 3;
  std::vector<std::string> printed;
  EXPECT_EQ(ConvertOutcome::Converted, convert());
  EXPECT_TRUE(fs::exists(sandbox / "out" / "RUN0815.csv"));  // nothing printed

  fs::remove(sandbox / "out" / "RUN0815.csv");
  engine.printing.PrintFile = [&](const std::string& name, int, std::int32_t) {
    printed.push_back(name);
    return true;
  };
  onConvert = [this] {
    const std::string written = calls.back().targetBase + ".tmp";
    const fileio::FileDescriptor output(engine.outputs.openForReading(written));
    engine.printing.PrintFile(written, output.get(), 1);
  };
  EXPECT_EQ(ConvertOutcome::Converted, convert());
  EXPECT_EQ(1u, printed.size());
  EXPECT_FALSE(fs::exists(sandbox / "out" / "RUN0815.csv"));

  // A printer that refused the job keeps the report.
  engine.printing.PrintFile = [&](const std::string& name, int, std::int32_t) {
    printed.push_back(name);
    return false;
  };
  EXPECT_EQ(ConvertOutcome::Converted, convert());
  EXPECT_EQ(2u, printed.size());
  EXPECT_TRUE(fs::exists(sandbox / "out" / "RUN0815.csv"));
}

TEST_F(ConvertMain, EachWorkbookIsDeletedOnlyWhenAPrinterTookItsJob) {
  auto& o = context->options;
  o.targetformat = 2;
  o.delreportfile = true;
  o.binfilemodus = 3;
  o.excelsourcefilealarmseparate = "1";
  o.alarminclusive = true;
  engine.printing.PrintPdf = [](const std::string& printer, const std::string&, const std::string&) {
    return printer == "Office" ? PdfPrint::Submitted : PdfPrint::UnknownPrinter;
  };
  // The main workbook goes to a printer; the alarm workbook's printer is not there.
  onConvert = [this] {
    const bool main = calls.back().name == "template";
    engine.printing.PrintPdf(main ? "Office" : "Gone", calls.back().targetBase + ".pdf", "");
  };
  EXPECT_EQ(ConvertOutcome::Converted, convert());
  EXPECT_EQ(with(kFolders, {"out/RUN0815_AL_ML.xlsx", "in/RUN0815.QND"}), sandboxFiles());
}

TEST_F(ConvertMain, TemplateKindWithoutTemplateExportIsRefusedUntouched) {
  const TemplateWorkbooks workbooks = converters.workbooks;
  converters = standardConverterTable();
  converters.workbooks = workbooks;
  context->options.binfilemodus = 1;
  context->options.targetformat = 2;
  const fs::path teal = sandbox / "in" / "RUN0815.VBD";
  writeFile(teal, kSourceText);

  EXPECT_EQ(ConvertOutcome::Failed, fkt_convertmain(engine, converters, teal.string(), "", "", false));
  EXPECT_EQ(kSourceText, readFile(teal));
  EXPECT_EQ("", doneList());
  EXPECT_NE(std::string::npos, context.errorLog().find("no converter for the output kind 2"));
}

TEST_F(ConvertMain, StatusLinesFollowTheSteps) {
  writeFile(fs::path(context.folder()) / "test.lng",
            "[MSG]\r\npuzzlefilename=Name\r\nstartconverting=Start\r\nfinished=Fertig\r\ntime=Zeit\r\n");
  context->options.language = (fs::path(context.folder()) / "test.lng").string();
  RecordingRunPage page;
  context->runtime.runpageactive = true;
  context->runtime.runform = &page;

  EXPECT_EQ(ConvertOutcome::Converted, convert());
  ASSERT_EQ(5u, page.lines.size());
  EXPECT_EQ("Name", page.lines[0]);
  EXPECT_EQ("Start", page.lines[1]);
  EXPECT_EQ((sandbox / "out" / "RUN0815.tmp").string(), page.lines[2]);
  EXPECT_EQ("Fertig", page.lines[3]);
  EXPECT_EQ("Zeit0,00 ms", page.lines[4]);  // the counter stands still
}

TEST(IsDataFile, KnowsTheTwelveExtensions) {
  services::TestContext context;
  for (const char* name : {"a.vev", "a.VDS", "a.vse", "a.vsd", "a.vae", "a.vad", "a.vbd", "a.vbe", "a.qnd", "a.QNS",
                           "a.lev", "a.lds"}) {
    EXPECT_TRUE(fkt_IsDataFile(*context, std::string("/in/") + name)) << name;
  }
  EXPECT_FALSE(fkt_IsDataFile(*context, "/in/a.csv"));
  EXPECT_EQ("", context.errorLog());
  EXPECT_FALSE(fkt_IsDataFile(*context, "/in.vds/README"));
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_IsDataFile of Modul mod_convert_main"));
}

}  // namespace
}  // namespace qm::engine
