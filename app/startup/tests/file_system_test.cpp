// Conversions on the file systems that recorder files come on, mounted
// through FUSE: memory cards (exFAT, also mounted for one user as a desktop
// does, and FAT32), a Windows disk (NTFS) and a share that shows every entry
// with one fixed mode. They keep no modes, and lack some of hard links,
// extended attributes, O_TMPFILE and the no-replace rename; every step on
// the source still ends as on a local disk, with the source folder, the
// target and backup folders or all of them there, and a run leaves none of
// its hidden names behind.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <optional>
#include <regex>
#include <ostream>
#include <set>
#include <tuple>

#include "app/startup/exit_status.h"
#include "app/startup/tests/lumo_recording.h"
#include "app/startup/tests/program_folder.h"
#include "testsupport/mounted_image.h"
#include "testsupport/temp_dir.h"

namespace qm::startup {
namespace {

namespace fs = std::filesystem;
using testsupport::Image;
using testsupport::kCardUser;
using testsupport::MountedImage;
using testsupport::MountedKind;
using testsupport::namesIn;
using Names = std::set<std::string>;

Image recording() { return lumoRecording("TI701", 300); }

Image damagedRecording() { return damaged(recording()); }

// Which of the source, target and backup folders lie on the mounted file system.
struct Layout {
  const char* label;
  bool source;
  bool targetAndBackup;
};

// The program folder, and the in/, out/ and backup folder bak/ of a layout,
// each on the mounted file system or beside the program folder; the runs go
// as root, or as the user the row names.
class FileSystemRun : public ::testing::Test {
 protected:
  // "" once mounted, else why not.
  std::string mount(MountedKind kind) {
    std::string whyNot;
    card_ = MountedImage::make(kind, folder_ / "card", whyNot);
    return whyNot;
  }

  void place(const Layout& layout) {
    const fs::path card = card_->path();
    in_ = layout.source ? card / "in" : folder_ / "in";
    out_ = layout.targetAndBackup ? card / "out" : folder_ / "out";
    bak_ = layout.targetAndBackup ? card / "bak" : folder_ / "bak";
    for (const fs::path& folder : {in_, out_, bak_}) fs::create_directories(folder);
    source_ = in_ / "x.lds";
  }

  // The run writes to its program folder and the local folders: they become
  // the user's. What lies on the mount shows the owner the mount gives.
  void runAs(uid_t user) {
    runner_ = user;
    for (const fs::path& folder : {folder_ / "program", folder_ / "config", in_, out_, bak_}) handOver(folder);
  }

  void writeSource(const Image& bytes) {
    testsupport::writeImage(source_, bytes);
    handOver(source_);
  }

  // Written here, as the target folder may lie on the mount: ProgramFolder's
  // option file always names out/ beside the program folder.
  void writeOptions(int binfilemodus, const std::string& fileKeys = {}) {
    std::ofstream(folder_ / "program" / "Quillmark.ini", std::ios::binary)
        << "[file]\r\ntargetpath=" << out_.string() << "\r\ntargetpathsourcefile=" << bak_.string()
        << "\r\nbinfilemodus=" << binfilemodus << "\r\n"
        << fileKeys << "[userdefined]\r\nChannels=ALL\r\nlistseparator=;\r\ndecseparator=.\r\n";
    handOver(folder_ / "program" / "Quillmark.ini");
  }

  int run(const fs::path& source) {
    return folder_.run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string()},
                       RunSetup{.fileSizeLimit = std::nullopt, .user = runner_});
  }

  std::string doneList() const { return readFile(folder_ / "program" / "sourcefiledb.dat"); }
  std::string errorLog() const { return readFile(folder_ / "program" / "error.log"); }

  ProgramFolder folder_;
  std::optional<MountedImage> card_;  // after folder_: unmounted before its folder goes
  fs::path in_;
  fs::path out_;
  fs::path bak_;
  fs::path source_;
  std::optional<uid_t> runner_;

 private:
  // Entries on the mount keep the owner the mount shows.
  void handOver(const fs::path& path) const {
    if (!runner_ || path.string().starts_with(card_->path().string() + "/")) return;
    ASSERT_EQ(0, ::chown(path.c_str(), *runner_, *runner_)) << path;
  }
};

// ---------------------------------------------------------------------------
// Each step on the source, in each layout, on each file system.

struct FileSystem {
  const char* label;
  MountedKind kind;
  std::optional<uid_t> runner;  // root where none
};

void PrintTo(const FileSystem& fileSystem, std::ostream* out) { *out << fileSystem.label; }

const FileSystem kFileSystems[] = {
    {"ExFat", MountedKind::ExFat, std::nullopt},
    {"ExFatOfItsUser", MountedKind::ExFatOfOneUser, kCardUser},
    {"ExFatOfAUserRunByRoot", MountedKind::ExFatOfOneUser, std::nullopt},
    {"Fat32", MountedKind::Fat32, std::nullopt},
    {"Ntfs", MountedKind::Ntfs, std::nullopt},
    {"FixedModeShare", MountedKind::FixedModeShare, std::nullopt},
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.label; }

constexpr Layout kLayouts[] = {
    {"AllFolders", true, true},
    {"SourceFolder", true, false},
    {"TargetAndBackupFolders", false, true},
};

struct Step {
  const char* label;
  int binfilemodus;
  bool damaged;
  bool patternNamed;   // named as its output: "$O_k"
  const char* keptAs;  // the source's name in in/ afterwards; nullptr: it left in/
  bool backedUp;       // in the backup folder under its own name
  const char* output;
};

void PrintTo(const Step& step, std::ostream* out) { *out << step.label; }

constexpr Step kSteps[] = {
    {"MoveToBackup", 0, false, false, nullptr, true, "x.csv"},
    {"Delete", 1, false, false, nullptr, false, "x.csv"},
    {"List", 2, false, false, "x.lds", false, "x.csv"},
    {"ErrorName", 2, true, false, "x.lds.Error.lds", false, "x.csv.Error.csv"},
    {"PatternName", 2, false, true, "x_k.lds", false, "x_k.csv"},
};

using Case = std::tuple<FileSystem, Layout, Step>;

class FileSystemConversion : public FileSystemRun, public ::testing::WithParamInterface<Case> {};

TEST_P(FileSystemConversion, StepEndsAsOnALocalDisk) {
  const auto& [fileSystem, layout, step] = GetParam();
  if (const std::string whyNot = mount(fileSystem.kind); !whyNot.empty()) GTEST_SKIP() << whyNot;
  place(layout);
  if (fileSystem.runner) runAs(*fileSystem.runner);
  writeOptions(step.binfilemodus,
               step.patternNamed ? "targetname=1\r\nsourcenamesametarget=1\r\ntargetnameformat=>$O_k\r\n" : "");
  const Image bytes = step.damaged ? damagedRecording() : recording();
  writeSource(bytes);

  EXPECT_EQ(step.damaged ? kExitConversionFailed : kExitConverted, run(source_)) << folder_.lastOutput;

  // Exact names: no hidden name of the run (.qm-*, .quillmark-*) stays either.
  EXPECT_EQ(Names{step.output}, namesIn(out_));
  EXPECT_NE("", readFile(out_ / step.output));
  const Names kept = step.keptAs ? Names{step.keptAs} : Names{};
  EXPECT_EQ(kept, namesIn(in_));
  if (step.keptAs) {
    EXPECT_TRUE(holds(in_ / step.keptAs, bytes));
  }
  EXPECT_EQ(step.backedUp ? Names{"x.lds"} : Names{}, namesIn(bak_));
  if (step.backedUp) {
    EXPECT_TRUE(holds(bak_ / "x.lds", bytes));
  }
  EXPECT_EQ("", errorLog());
  const bool listed = step.binfilemodus == 2;
  if (listed) {
    EXPECT_NE(std::string::npos, doneList().find(std::string("    ") + step.keptAs + "\r\n")) << doneList();
  } else {
    EXPECT_EQ("", doneList());
  }

  // The step was taken: a second run of the name the source has now finds it
  // listed or gone and makes no second output.
  if (namesIn(in_) != kept) return;  // it was not: reported above
  const Names outputs = namesIn(out_);
  EXPECT_EQ(listed ? kExitAlreadyConverted : kExitStartFileMissing, run(step.keptAs ? in_ / step.keptAs : source_))
      << folder_.lastOutput;
  EXPECT_EQ(outputs, namesIn(out_));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FileSystemConversion,
                         ::testing::Combine(::testing::ValuesIn(kFileSystems), ::testing::ValuesIn(kLayouts),
                                            ::testing::ValuesIn(kSteps)),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label +
                                  "_" + std::get<2>(info.param).label;
                         });

// ---------------------------------------------------------------------------
// A worksheet is written under its temporary name and renamed as a CSV is.

TEST_F(FileSystemRun, WorksheetArrivesOnExFat) {
  if (const std::string whyNot = mount(MountedKind::ExFat); !whyNot.empty()) GTEST_SKIP() << whyNot;
  place({"TargetAndBackupFolders", false, true});
  writeOptions(2, "targetformat=1\r\n");
  writeSource(recording());

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput;

  EXPECT_EQ(Names{"x.xls"}, namesIn(out_));
  EXPECT_NE("", readFile(out_ / "x.xls"));
  EXPECT_EQ(Names{"x.lds"}, namesIn(in_));
  EXPECT_EQ("", errorLog());
  EXPECT_EQ("x.lds    x.lds\r\n", doneList());
}


// ---------------------------------------------------------------------------
// A run killed (SIGKILL) at one step on the card, then run again on the same
// path: nothing is lost, nothing arrives twice, no hidden name stays. strace
// places the kill: a first traced run tells which call of its thread the step
// is, and the killed run gets SIGKILL on entering that call.

struct KillPoint {
  const char* label;
  Layout layout;
  int binfilemodus;
  const char* syscall;
  const char* marker;  // a pattern of the traced call's line
  int rerun;           // the rerun's exit status
  Names outputs;       // in out/ after the rerun
};

void PrintTo(const KillPoint& point, std::ostream* out) { *out << point.label; }

const KillPoint kKillPoints[] = {
    // The output's naming: the no-replace rename tried from its hidden
    // arriving folder to x.csv, which the card refuses before the plain one.
    {"OutputNaming", {"AllFolders", true, true}, 1, "renameat2", "\"x\\.csv\", RENAME_NOREPLACE", kExitConverted, {"x.csv"}},
    // The output claimed under its written name on the card, where a claim is
    // made under that name itself: the rerun removes it by the killed run's
    // record and writes the plain name.
    {"OutputClaim", {"AllFolders", true, true}, 1, "fsetxattr", "/out/[^>]*\\.tmp>", kExitConverted, {"x.csv"}},
    // The copy into bak/ on the card, its bytes written but not yet whole
    // (times, flush, name): no write of the copy's own can be singled out, as
    // the program's other thread writes too. The output had arrived: the
    // rerun finishes the move of the source, still in in/, and converts
    // nothing again.
    {"BackupCopy", {"TargetAndBackupFolders", false, true}, 0, "utimensat", "/\\.qm-copy-", kExitConverted,
     {"x.csv"}},
    // The recording in the run's passing folder on its way to bak/ (the card
    // makes no second name of a file): the rerun gives it back its name by
    // the killed run's record, and converts it again.
    {"Passing", {"AllFolders", true, true}, 0, "renameat2", "qm-passing-[^>]*>, \"x\\.lds\", [0-9]+<[^>]*/bak>",
     kExitConverted, {"x.csv", "x1.csv"}},
    // The source's removal, once its copy has its name in bak/: the rerun finds
    // no x.lds.
    {"SourceRemoval", {"SourceFolder", true, false}, 0, "unlinkat", "/in>, \"\\.qm-leaving-",
     kExitStartFileMissing, {"x.csv"}},
};

class KilledRun : public FileSystemRun, public ::testing::WithParamInterface<KillPoint> {
 protected:
  // The next run goes under strace with `options`; a one-shot stand-in puts
  // the program back first, as the program folder is that of its own path.
  void traceNextRun(const std::string& options) {
    const fs::path program = folder_ / "program";
    fs::rename(program / "Quillmark", program / "Quillmark.bin");
    // LeakSanitizer cannot work under ptrace.
    std::ofstream(program / "Quillmark")
        << "#!/bin/sh\nd=$(dirname \"$0\")\nmv -f \"$d/Quillmark.bin\" \"$d/Quillmark\" || exit 125\n"
        << "ASAN_OPTIONS=detect_leaks=0 exec strace -f " << options << " -- \"$d/Quillmark\" \"$@\"\n";
    fs::permissions(program / "Quillmark", fs::perms::owner_all);
  }

  // Which call of `syscall` in its thread is the first one whose line matches
  // `marker`; 0 when none, or when another thread makes as many such calls
  // (strace counts per thread, so the kill could land there).
  static int occurrence(const fs::path& trace, const std::string& syscall, const std::string& marker) {
    const std::regex pattern(marker);
    std::map<std::string, int> calls;
    std::string thread;
    int found = 0;
    std::istringstream lines(readFile(trace));
    for (std::string line; std::getline(lines, line);) {
      // strace pads the thread's id to a column: "123   call(" as "12345 call(".
      const auto space = line.find(' ');
      const auto call = line.find_first_not_of(' ', space);
      if (call == std::string::npos || line.compare(call, syscall.size() + 1, syscall + "(") != 0) continue;
      const std::string tid = line.substr(0, space);
      const int count = ++calls[tid];
      if (!found && std::regex_search(line, pattern)) {
        thread = tid;
        found = count;
      }
    }
    for (const auto& [tid, count] : calls) {
      if (found && tid != thread && count >= found) return 0;
    }
    return found;
  }

  // Back to the state before the first run.
  void startAfresh(const Image& bytes) {
    for (const fs::path& folder : {in_, out_, bak_}) {
      for (const std::string& name : namesIn(folder)) fs::remove_all(folder / name);
    }
    fs::remove(folder_ / "program" / "error.log");
    fs::remove(folder_ / "program" / "sourcefiledb.dat");
    // The first run's record, which the next run would take away with calls
    // of its own before the step.
    fs::remove_all(folder_ / "state" / "quillmark");
    writeSource(bytes);
  }

  static Names hiddenIn(const fs::path& folder) {
    Names hidden;
    for (const std::string& name : namesIn(folder)) {
      if (name.starts_with(".qm-") || name.starts_with(".quillmark-")) hidden.insert(name);
    }
    return hidden;
  }
};

TEST_P(KilledRun, RerunEndsTheStep) {
  const KillPoint& point = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "the card is mounted by root only";
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is missing (scripts/setup installs it)";
  if (const std::string whyNot = mount(MountedKind::ExFat); !whyNot.empty()) GTEST_SKIP() << whyNot;
  place(point.layout);
  writeOptions(point.binfilemodus);
  const Image bytes = recording();
  writeSource(bytes);

  const fs::path trace = folder_ / "trace.txt";
  traceNextRun("-yy -o " + trace.string());
  ASSERT_EQ(kExitConverted, run(source_)) << folder_.lastOutput;
  const int call = occurrence(trace, point.syscall, point.marker);
  // strace counts calls per thread: where another thread makes as many, the
  // kill cannot be placed on this step alone.
  if (call == 0) GTEST_SKIP() << "no " << point.syscall << " call of one thread alone holds " << point.marker;

  startAfresh(bytes);
  traceNextRun("-o /dev/null -e inject=" + std::string(point.syscall) + ":signal=SIGKILL:when=" + std::to_string(call));
  ASSERT_EQ(kExitBySignal + SIGKILL, run(source_)) << folder_.lastOutput;
  // What the killed run left, for the failure messages below.
  std::ostringstream left;
  for (const fs::path& folder : {in_, out_, bak_}) {
    left << folder.filename().string() << ":";
    for (const std::string& name : namesIn(folder)) left << " " << name;
    left << "\n";
  }

  EXPECT_EQ(point.rerun, run(source_)) << folder_.lastOutput << left.str();

  EXPECT_EQ(point.outputs, namesIn(out_)) << left.str();
  EXPECT_NE("", readFile(out_ / "x.csv"));
  EXPECT_EQ(Names{}, namesIn(in_)) << left.str();
  if (point.binfilemodus == 0) {
    EXPECT_EQ(Names{"x.lds"}, namesIn(bak_)) << left.str();
    EXPECT_TRUE(holds(bak_ / "x.lds", bytes));
  } else {
    EXPECT_EQ(Names{}, namesIn(bak_)) << left.str();
  }
  for (const fs::path& folder : {in_, out_, bak_}) EXPECT_EQ(Names{}, hiddenIn(folder)) << folder;
  EXPECT_EQ("", errorLog());
}

INSTANTIATE_TEST_SUITE_P(ExFat, KilledRun, ::testing::ValuesIn(kKillPoints),
                         [](const ::testing::TestParamInfo<KillPoint>& info) { return info.param.label; });
}  // namespace
}  // namespace qm::startup
