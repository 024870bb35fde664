// The records in which runs note the hidden names they make, and what a
// later run does by them. A records folder is used only where it keeps a
// record safe (a real folder of the user's alone, on a file system that
// keeps modes), else the runtime folder's, else the runs go unrecorded, said
// in one error.log line: the conversion goes on either way, no run ever
// waits on the folder, and a run that ends leaves no record behind. Where
// no record is kept, no recording ever waits in a hidden folder; a run
// killed once its outputs have their final names is finished by the next
// without a second conversion; a killed run's hidden names on NTFS go with
// the next run. A user's backup folder on a disk root mounted (every entry
// root's, 0777) is filled as a local one. As root with a home that is
// missing or another user's, no settings folder is made there.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/startup/exit_status.h"
#include "app/startup/tests/file_system_run.h"
#include "app/startup/tests/lumo_recording.h"
#include "testsupport/mounted_image.h"
#include "testsupport/temp_dir.h"

namespace qm::startup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Image;
using testsupport::kCardUser;
using testsupport::MountedKind;
using testsupport::namesIn;
using Names = std::set<std::string>;

constexpr uid_t kOther = 4242;  // a recorder account beside the running user
constexpr const char* kUnrecordedNote = "runs go unrecorded";

Image recording() { return lumoRecording("TI801", 400); }

// The records folder below a state or runtime folder.
fs::path runsBelow(const fs::path& base) { return base / "quillmark" / "runs"; }

// The records (plain files named *.run) in a records folder.
Names recordsIn(const fs::path& runs) {
  Names records;
  std::error_code error;
  for (fs::directory_iterator entry(runs, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->is_regular_file() && entry->path().extension() == ".run") records.insert(entry->path().filename());
  }
  return records;
}

std::vector<std::string> linesOf(const std::string& log) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(log.substr(start, end - start));
  }
  return lines;
}

class RunRecords : public FileSystemRun {
 protected:
  // A service account's: a home that does not exist, no state or runtime folder.
  void withoutHome() {
    environment_ = {{"HOME", "/nonexistent"}, {"XDG_STATE_HOME", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}};
  }

  // The source converted and listed; error.log holds the one line that says
  // the runs go unrecorded where `unrecorded`, else nothing; no record is
  // left in the records folders `runs`.
  void expectListedConversion(int status, bool unrecorded, const std::vector<fs::path>& runs) {
    EXPECT_EQ(kExitConverted, status) << folder_.lastOutput;
    EXPECT_EQ(Names{"x.csv"}, namesIn(out_));
    EXPECT_EQ("x.lds    x.lds\r\n", doneList());
    const auto lines = linesOf(errorLog());
    if (unrecorded) {
      ASSERT_EQ(1u, lines.size()) << errorLog();
      EXPECT_NE(std::string::npos, lines[0].find(kUnrecordedNote)) << lines[0];
    } else {
      EXPECT_EQ(std::vector<std::string>{}, lines);
    }
    for (const fs::path& folder : runs) EXPECT_EQ(Names{}, recordsIn(folder)) << folder;
  }
};

// ---------------------------------------------------------------------------
// A state folder whose records folder cannot keep a record safe, with and
// without a runtime folder to fall back on. A run that waited on the folder
// would never end: a shorter limit ends it.

constexpr auto kHangLimit = 20s;

struct StateFolder {
  const char* label;
  std::optional<MountedKind> on;  // the state folder on a mount, else beside the program folder
  mode_t runsMode;                // the records folder made beforehand with this mode; 0: not made
  uid_t runsOwner;
};

void PrintTo(const StateFolder& state, std::ostream* out) { *out << state.label; }

const StateFolder kStateFolders[] = {
    {"OnExFat", MountedKind::ExFat, 0, 0},
    {"OnFixedModeShare", MountedKind::FixedModeShare, 0, 0},
    {"Runs0770", std::nullopt, 0770, 0},
    {"Runs0777", std::nullopt, 0777, 0},
    {"RunsOfAnotherUser", std::nullopt, 0700, kOther},
};

using StateCase = std::tuple<StateFolder, bool>;  // and whether a runtime folder is given

class UnfitRecordsFolder : public RunRecords, public ::testing::WithParamInterface<StateCase> {};

TEST_P(UnfitRecordsFolder, IsPassedOverAndTheRunConverts) {
  const auto& [state, runtimeGiven] = GetParam();
  runLimit_ = kHangLimit;
  fs::path stateHome = folder_ / "state";
  if (state.on) {
    if (const std::string whyNot = mount(*state.on); !whyNot.empty()) GTEST_SKIP() << whyNot;
    stateHome = card_->path() / "state";
    fs::create_directories(stateHome);
    environment_["XDG_STATE_HOME"] = stateHome.string();
  }
  if (state.runsMode != 0) {
    const fs::path runs = runsBelow(stateHome);
    fs::create_directories(runs);
    ASSERT_EQ(0, ::chown(runs.c_str(), state.runsOwner, state.runsOwner));
    ASSERT_EQ(0, ::chmod(runs.c_str(), state.runsMode));
  }
  if (!runtimeGiven) environment_["XDG_RUNTIME_DIR"] = std::nullopt;
  place(kAllLocal);
  writeOptions(2);
  writeSource(recording());

  expectListedConversion(run(source_), !runtimeGiven, {runsBelow(stateHome), runsBelow(folder_ / "runtime")});
}

INSTANTIATE_TEST_SUITE_P(StateFolders, UnfitRecordsFolder,
                         ::testing::Combine(::testing::ValuesIn(kStateFolders), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<StateCase>& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) ? "_WithRuntimeFolder" : "_WithoutRuntimeFolder");
                         });

TEST_F(RunRecords, ARunThatEndsLeavesNoRecord) {
  place(kAllLocal);
  writeOptions(2);
  writeSource(recording());

  expectListedConversion(run(source_), false, {runsBelow(folder_ / "state"), runsBelow(folder_ / "runtime")});
}

TEST_F(RunRecords, WithoutAHomeTheRunsGoUnrecordedAndNoHomeIsMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  if (fs::exists("/nonexistent")) GTEST_SKIP() << "/nonexistent exists on this machine";
  runLimit_ = kHangLimit;
  place(kAllLocal);
  runAs(kCardUser);
  withoutHome();
  writeOptions(2);
  writeSource(recording());

  expectListedConversion(run(source_), true, {runsBelow(folder_ / "state"), runsBelow(folder_ / "runtime")});
  EXPECT_FALSE(fs::exists("/nonexistent"));
}

// As root (sudo -E, a unit without User=) with a home that is missing or
// another user's, the run keeps its settings for the run only: no settings
// folder is made there, and the run converts as ever.
class HomeNotTheUsersOwn : public RunRecords, public ::testing::WithParamInterface<bool> {};

TEST_P(HomeNotTheUsersOwn, GetsNoSettingsFolder) {
  const bool missing = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "another user's home needs root";
  const fs::path home = missing ? fs::path("/nonexistent") : folder_ / "home";
  if (missing && fs::exists(home)) GTEST_SKIP() << home << " exists on this machine";
  if (!missing) {
    fs::create_directory(home);
    ASSERT_EQ(0, ::chown(home.c_str(), kOther, kOther));
  }
  environment_ = {{"HOME", home.string()}, {"XDG_CONFIG_HOME", std::nullopt}};
  place(kAllLocal);
  writeOptions(2);
  writeSource(recording());

  expectListedConversion(run(source_), false, {runsBelow(folder_ / "state"), runsBelow(folder_ / "runtime")});
  EXPECT_FALSE(fs::exists(home / ".config"));
  EXPECT_EQ(!missing, fs::exists(home));
}

INSTANTIATE_TEST_SUITE_P(Homes, HomeNotTheUsersOwn, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Missing" : "OfAnotherUser";
});

TEST_F(RunRecords, AFifoUnderARecordsNameStaysAndNoRunWaitsOnIt) {
  runLimit_ = kHangLimit;
  const fs::path runs = runsBelow(folder_ / "state");
  fs::create_directories(runs);
  for (const fs::path& folder : {runs.parent_path(), runs}) fs::permissions(folder, fs::perms::owner_all);
  const fs::path fifo = runs / "aaaaaaaaaaaaaaaa.run";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  place(kAllLocal);
  writeOptions(2);
  writeSource(recording());

  expectListedConversion(run(source_), false, {runs, runsBelow(folder_ / "runtime")});
  struct stat status {};
  EXPECT_TRUE(::lstat(fifo.c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
}

// ---------------------------------------------------------------------------
// A run killed at one step, then run again on the same path. strace places
// the kill (FileSystemRun::killAt).

struct KilledStep {
  const char* label;
  std::optional<MountedKind> on;  // where the layout's folders lie
  Layout layout;
  int binfilemodus;
  // Run as a service account without a home (no record can be kept) on a
  // damaged recording of kOther's in a source folder 0777 of root's.
  bool unrecorded;
  const char* syscall;
  const char* marker;            // a pattern of the traced call's line
  std::set<int> reruns;          // the rerun's exit status: one of these
  std::optional<Names> outputs;  // in out/ after the rerun; nullopt: not looked at
  Names kept;                    // in in/ after the rerun, each with the recording's bytes
};

void PrintTo(const KilledStep& step, std::ostream* out) { *out << step.label; }

const KilledStep kKilledSteps[] = {
    // The recording renamed to its error name with no record kept: it is
    // never left in a hidden folder, and the rerun gives it that name.
    {"UnrecordedErrorName", std::nullopt, kAllLocal, 2, true, "renameat2", ", \"x\\.lds\\.Error\\.lds\"",
     {kExitConversionFailed}, std::nullopt, {"x.lds.Error.lds"}},
    // The outputs have their final names: the rerun ends the move to bak/
    // without converting again, at the link into bak/ or as the source
    // leaves in/.
    {"LinkIntoBackup", std::nullopt, kAllLocal, 0, false, "linkat", "/bak>, \"x\\.lds\"", {kExitConverted},
     Names{"x.csv"}, {}},
    {"SourceLeavingAfterBackup", std::nullopt, kAllLocal, 0, false, "renameat2", "/in>, \"x\\.lds\", [0-9]+<",
     {kExitConverted, kExitStartFileMissing}, Names{"x.csv"}, {}},
    // NTFS gives a file a second name but renames none without replacing:
    // each step links the new name, then takes away the old. Killed between
    // the two, for the output's claim, its arrival and the source's leaving.
    {"NtfsClaim", MountedKind::Ntfs, kAllFolders, 1, false, "unlinkat", "/out>, \"\\.qm-claim-", {kExitConverted},
     Names{"x.csv"}, {}},
    {"NtfsArrival", MountedKind::Ntfs, kAllFolders, 1, false, "unlinkat", "/\\.qm-arriving-[^/>]*>, \"\\.qm-arriving-",
     {kExitConverted}, Names{"x.csv"}, {}},
    {"NtfsSourceLeaving", MountedKind::Ntfs, kAllFolders, 0, false, "unlinkat", "/in>, \"x\\.lds\", 0\\)",
     {kExitConverted, kExitStartFileMissing}, Names{"x.csv"}, {}},
};

class KilledRunRecord : public RunRecords, public ::testing::WithParamInterface<KilledStep> {};

TEST_P(KilledRunRecord, RerunEndsTheStep) {
  const KilledStep& step = GetParam();
  if (step.on) {
    if (const std::string whyNot = mount(*step.on); !whyNot.empty()) GTEST_SKIP() << whyNot;
  }
  place(step.layout);
  Image bytes = recording();
  if (step.unrecorded) {
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    runAs(kCardUser);
    withoutHome();
    ASSERT_EQ(0, ::chown(in_.c_str(), 0, 0));
    ASSERT_EQ(0, ::chmod(in_.c_str(), 0777));
    sourceOwner_ = kOther;
    bytes = damaged(bytes);
  }
  writeOptions(step.binfilemodus);
  writeSource(bytes);
  killAt(step.syscall, step.marker, step.unrecorded ? kExitConversionFailed : kExitConverted, bytes);
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string left = namesLeft();
  if (step.unrecorded) {
    // Under a name anyone sees, never in a folder of the killed run's.
    EXPECT_EQ(Names{}, hiddenIn(in_)) << left;
    EXPECT_TRUE(holds(in_ / "x.lds", bytes) || holds(in_ / "x.lds.Error.lds", bytes)) << left;
  }

  const int status = run(source_);

  EXPECT_TRUE(step.reruns.contains(status)) << status << "\n" << folder_.lastOutput << left;
  if (step.outputs) {
    EXPECT_EQ(*step.outputs, namesIn(out_)) << left;
  }
  EXPECT_EQ(step.kept, namesIn(in_)) << left;
  for (const std::string& name : step.kept) EXPECT_TRUE(holds(in_ / name, bytes));
  expectBackupAndNoHiddenNames(step.binfilemodus, bytes, left);
  if (!step.unrecorded) {
    EXPECT_EQ("", errorLog());
  }
}

INSTANTIATE_TEST_SUITE_P(KilledSteps, KilledRunRecord, ::testing::ValuesIn(kKilledSteps),
                         [](const ::testing::TestParamInfo<KilledStep>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// A user's run moving its own recording from a local in/ to a backup folder
// on a disk root mounted, where every entry is root's and 0777.

struct RootsDisk {
  const char* label;
  MountedKind kind;
};

void PrintTo(const RootsDisk& disk, std::ostream* out) { *out << disk.label; }

constexpr RootsDisk kRootsDisks[] = {{"Ntfs", MountedKind::Ntfs}, {"ExFat", MountedKind::ExFat}};

class BackupOnRootsDisk : public RunRecords, public ::testing::WithParamInterface<RootsDisk> {};

TEST_P(BackupOnRootsDisk, IsFilledAsALocalOne) {
  if (const std::string whyNot = mount(GetParam().kind); !whyNot.empty()) GTEST_SKIP() << whyNot;
  place(kBackupFolder);
  runAs(kCardUser);
  writeOptions(0);
  const Image bytes = recording();
  writeSource(bytes);

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput;

  EXPECT_EQ(Names{}, namesIn(in_));
  EXPECT_EQ(Names{"x.csv"}, namesIn(out_));
  EXPECT_EQ("", errorLog());
  expectBackupAndNoHiddenNames(0, bytes);
}

INSTANTIATE_TEST_SUITE_P(Disks, BackupOnRootsDisk, ::testing::ValuesIn(kRootsDisks),
                         [](const ::testing::TestParamInfo<RootsDisk>& info) { return info.param.label; });

}  // namespace
}  // namespace qm::startup
