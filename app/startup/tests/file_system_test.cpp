// Conversions on the file systems that recorder files come on, mounted
// through FUSE: memory cards (exFAT, also mounted for one user as a desktop
// does, and FAT32), a Windows disk (NTFS) and a share that shows every entry
// with one fixed mode. They keep no modes, and lack some of hard links,
// extended attributes, O_TMPFILE and the no-replace rename; every step on
// the source still ends as on a local disk, with the source folder, the
// target and backup folders or all of them there, and a run leaves none of
// its hidden names behind.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <tuple>

#include "app/startup/exit_status.h"
#include "app/startup/tests/file_system_run.h"
#include "app/startup/tests/lumo_recording.h"
#include "testsupport/mounted_image.h"
#include "testsupport/temp_dir.h"

namespace qm::startup {
namespace {

using testsupport::Image;
using testsupport::kCardUser;
using testsupport::MountedKind;
using testsupport::namesIn;
using Names = std::set<std::string>;

Image recording() { return lumoRecording("TI701", 300); }

Image damagedRecording() { return damaged(recording()); }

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

constexpr Layout kLayouts[] = {kAllFolders, kSourceFolder, kTargetAndBackupFolders};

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
  place(kTargetAndBackupFolders);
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
// path: nothing is lost, no hidden name stays. The card tells a file by
// nothing lasting, so no run makes a hidden name there and no record can
// tell what a killed run left: a kill leaves at most a visible name (the
// output's `x.tmp`, a backup copy's `x.lds.tmp`, the probe of what the card
// keeps), never a cut file under a recording's name, and the rerun converts
// again. strace places the kill: a first traced run tells which call of its
// thread the step is, and the killed run gets SIGKILL on entering that call.

struct KillPoint {
  const char* label;
  Layout layout;
  int binfilemodus;
  const char* syscall;
  const char* marker;  // a pattern of the traced call's line
  int rerun;           // the rerun's exit status
  Names outputs;       // in out/ after the rerun
  Names backups;       // in bak/ after the rerun
  const char* backup;  // the one of them that holds the recording
};

void PrintTo(const KillPoint& point, std::ostream* out) { *out << point.label; }

const KillPoint kKillPoints[] = {
    // The output's naming: the no-replace rename tried from its written name
    // to x.csv, which the card refuses before the plain one. The whole
    // output stays as x.tmp.
    {"OutputNaming", kAllFolders, 1, "renameat2", "\"x\\.csv\", RENAME_NOREPLACE", kExitConverted, {"x.csv", "x.tmp"}, {},
     nullptr},
    // The output claimed under its written name, as the card's claims are.
    {"OutputClaim", kAllFolders, 1, "fsetxattr", "/out/[^>]*\\.tmp>", kExitConverted, {"x.csv", "x.tmp"}, {},
     nullptr},
    // The copy into bak/ on the card from a local disk, its bytes written
    // but not yet whole (times, flush): under a visible temporary name,
    // which stays. The rerun finishes the step the local record holds, and
    // the recording gets its own name only whole.
    {"BackupCopy", kBackupFolder, 0, "utimensat", "/bak/x\\.lds(\\.tmp)?>", kExitConverted, {"x.csv"},
     {"x.lds", "x.lds.tmp"}, "x.lds"},
    // The plain rename of the recording into bak/ (the card makes no second
    // name of a file and keeps no owners).
    {"BackupRename", kAllFolders, 0, "renameat", ", \"x\\.lds\", [0-9]+<[^>]*/bak>, \"x\\.lds\"\\)", kExitConverted,
     {"x.csv", "x1.csv"}, {"x.lds"}, "x.lds"},
    // The source's removal from the card, once its copy has its name in bak/.
    {"SourceRemoval", kSourceFolder, 0, "unlinkat", "/in>, \"x\\.lds\", 0\\)", kExitConverted, {"x.csv", "x1.csv"},
     {"x.lds", "x1.lds"}, "x1.lds"},
    // The probe of what the card keeps, before the output is named, at the
    // second name it tries: the probe's file is under a visible name, as
    // the output's.
    {"Probe", kAllFolders, 1, "linkat", "/out>, \"[^\"]*probe[^\"]*-link", kExitConverted,
     {"x.csv", "x.tmp", "quillmark-probe.tmp"}, {}, nullptr},
};

class KilledRun : public FileSystemRun, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(KilledRun, RerunEndsTheStep) {
  const KillPoint& point = GetParam();
  if (const std::string whyNot = mount(MountedKind::ExFat); !whyNot.empty()) GTEST_SKIP() << whyNot;
  place(point.layout);
  writeOptions(point.binfilemodus);
  const Image bytes = recording();
  writeSource(bytes);
  killAt({.syscall = point.syscall, .marker = point.marker}, kExitConverted, bytes);
  if (IsSkipped() || HasFatalFailure()) return;
  // What the killed run left, for the failure messages below.
  const std::string left = namesLeft();

  EXPECT_EQ(point.rerun, run(source_)) << folder_.lastOutput << left;

  EXPECT_EQ(point.outputs, namesIn(out_)) << left;
  EXPECT_NE("", readFile(out_ / "x.csv"));
  EXPECT_EQ(Names{}, namesIn(in_)) << left;
  EXPECT_EQ(point.backups, namesIn(bak_)) << left;
  if (point.backup) {
    EXPECT_TRUE(holds(bak_ / point.backup, bytes));
  }
  for (const auto& folder : {in_, out_, bak_}) EXPECT_EQ(Names{}, hiddenIn(folder)) << folder << "\n" << left;
  EXPECT_EQ("", errorLog());
}

INSTANTIATE_TEST_SUITE_P(ExFat, KilledRun, ::testing::ValuesIn(kKillPoints),
                         [](const ::testing::TestParamInfo<KillPoint>& info) { return info.param.label; });
}  // namespace
}  // namespace qm::startup
