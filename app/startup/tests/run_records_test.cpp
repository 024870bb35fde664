// The records in which runs note the hidden names they make, and what a
// later run does by them. A records folder is used only where it keeps a
// record safe (a real folder of the user's alone, on a file system that
// keeps modes), else the runtime folder's, else the runs go unrecorded, said
// in one error.log line: the conversion goes on either way, no run ever
// waits on the folder, and a run that ends leaves no record behind. Where
// no record is kept, no recording ever waits in a hidden folder; a run
// killed once its outputs have their final names is finished by the next
// only on the very recording, unchanged, with every output it made, else
// converted again, and its move only on a backup copy of its own; a
// recording written over during its own run, or renamed over the source
// inside the step's own rename or its last look, is left as it is for the
// next; a killed run's hidden names on NTFS go with the next run. A source
// folder that fails the step on the source (no inode left for the run's
// folder there, a look at the source refused, a read that fails) leaves the
// source as it was and says why. A user's backup folder on a disk root mounted
// (every entry root's, 0777) is filled as a local one. As root with a home,
// configuration, runtime or temporary folder that is missing or another
// user's, nothing is made there.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/startup/exit_status.h"
#include "app/startup/tests/file_system_run.h"
#include "app/startup/tests/lumo_recording.h"
#include "fileio/file_descriptor.h"
#include "testsupport/damage.h"
#include "testsupport/folder_watch.h"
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
// The output's arrival at its name, ".Error." and pattern names too.
constexpr char kOutputNamed[] = "\"(P_)?x\\.csv(\\.Error\\.csv)?\", RENAME_NOREPLACE";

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

// The recording in `folder` where the run has it now: under its name, or
// set aside in the folder or in a folder of the run's own there.
fs::path recordingIn(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) return entry.path();
  }
  return folder / "x.lds";
}

class RunRecords : public FileSystemRun {
 protected:
  // A service account's: a home that does not exist, no state or runtime folder.
  void withoutHome() {
    environment_ = {{"HOME", "/nonexistent"}, {"XDG_STATE_HOME", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}};
  }

  // The run as the card user, on another account's recording in a folder
  // of root's that everybody may write.
  void anotherAccountsSourceInAnOpenFolder() {
    runAs(kCardUser);
    ASSERT_EQ(0, ::chown(in_.c_str(), 0, 0));
    ASSERT_EQ(0, ::chmod(in_.c_str(), 0777));
    sourceOwner_ = kOther;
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

  // A recording written over during its run left for the next (below).
  void expectLeftForTheNextRun(const Image& newer, int binfilemodus, const std::string& left);

  // The CSV outputs holding `tag`.
  std::size_t outputsHolding(const std::string& tag) const {
    std::size_t holding = 0;
    for (const std::string& name : namesIn(out_)) holding += readFile(out_ / name).find(tag) != std::string::npos;
    return holding;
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

// A run that ends leaves no record, also where the recording and its
// output passed through folders of the run's own on NTFS, which tells an
// entry by its creation time only while the entry has a name.
struct EndedRun {
  const char* label;
  std::optional<MountedKind> on;  // every folder on a mount, else local
  int binfilemodus;
};

void PrintTo(const EndedRun& ended, std::ostream* out) { *out << ended.label; }

const EndedRun kEndedRuns[] = {
    {"LocalListed", std::nullopt, 2},
    {"NtfsMoved", MountedKind::Ntfs, 0},
    {"NtfsListed", MountedKind::Ntfs, 2},
};

class EndedRunRecord : public RunRecords, public ::testing::WithParamInterface<EndedRun> {};

TEST_P(EndedRunRecord, IsNoneLeft) {
  const EndedRun& ended = GetParam();
  if (ended.on) {
    if (const std::string whyNot = mount(*ended.on); !whyNot.empty()) GTEST_SKIP() << whyNot;
  }
  place(ended.on ? kAllFolders : kAllLocal);
  writeOptions(ended.binfilemodus);
  const Image bytes = recording();
  writeSource(bytes);

  const int status = run(source_);

  EXPECT_EQ(kExitConverted, status) << folder_.lastOutput;
  EXPECT_EQ(Names{"x.csv"}, namesIn(out_));
  EXPECT_EQ("", errorLog());
  if (ended.binfilemodus == 2) {
    EXPECT_EQ("x.lds    x.lds\r\n", doneList());
  }
  expectBackupAndNoHiddenNames(ended.binfilemodus, bytes, namesLeft());
  for (const fs::path& runs : {runsBelow(folder_ / "state"), runsBelow(folder_ / "runtime")}) {
    EXPECT_EQ(Names{}, recordsIn(runs)) << runs;
  }
}

INSTANTIATE_TEST_SUITE_P(EndedRuns, EndedRunRecord, ::testing::ValuesIn(kEndedRuns),
                         [](const ::testing::TestParamInfo<EndedRun>& info) { return info.param.label; });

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

// Without a record no folder of the run's own is made for the outputs to
// pass through: each still gets its final name by a rename of its written
// name, as a program that waits for it (inotifywait -e moved_to) sees it,
// never made there as a new name of a file.
TEST_F(RunRecords, AnUnrecordedRunsOutputsArriveByARename) {
  if (fs::exists("/nonexistent")) GTEST_SKIP() << "/nonexistent exists on this machine";
  const struct {
    int targetformat;
    const char* output;
    int status;
  } kinds[] = {
      {0, "x.csv", kExitConverted},
      {1, "x.xls", kExitConverted},
      {3, "x.txt.Error.txt", kExitConversionFailed},  // a Lumo recording gives no customer text
  };
  place(kAllLocal);
  withoutHome();
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.output);
    for (const fs::path& folder : {in_, out_}) {
      for (const std::string& name : namesIn(folder)) fs::remove(folder / name);
    }
    writeOptions(1, "targetformat=" + std::to_string(kind.targetformat) + "\r\n");
    writeSource(recording());
    testsupport::FolderWatch watch(out_);

    EXPECT_EQ(kind.status, run(source_)) << folder_.lastOutput;
    EXPECT_EQ(Names{kind.output}, namesIn(out_));
    EXPECT_TRUE(watch.arrivals().movedTo.contains(kind.output));
    EXPECT_FALSE(watch.arrivals().created.contains(kind.output));
  }
  EXPECT_NE(std::string::npos, errorLog().find(kUnrecordedNote)) << errorLog();
}

// The service's account has no home, but the service manager gives it a
// state folder (StateDirectory=), passed on to the runs the service starts:
// they keep their records there.
TEST_F(RunRecords, AServiceAccountWithoutAHomeKeepsRecordsInItsStateFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  if (fs::exists("/nonexistent")) GTEST_SKIP() << "/nonexistent exists on this machine";
  const fs::path state = folder_ / "service-state";
  fs::create_directory(state);
  ASSERT_EQ(0, ::chown(state.c_str(), kCardUser, kCardUser));
  fs::permissions(state, fs::perms::owner_all, fs::perm_options::replace);
  place(kAllLocal);
  runAs(kCardUser);
  withoutHome();
  environment_["STATE_DIRECTORY"] = state.string();
  writeOptions(2);
  writeSource(recording());

  expectListedConversion(run(source_), false, {state / "runs"});
  EXPECT_TRUE(fs::is_directory(state / "runs"));
  EXPECT_FALSE(fs::exists("/nonexistent"));
}

// As root (sudo -E, a unit without User=) with a home, configuration,
// runtime or temporary folder that is missing or another user's, or a
// runtime folder others may enter: the run keeps its settings for the run
// only and its record in a folder of its own, nothing is made in that folder
// (not even for the run's time), Qt makes no runtime folder of its own in
// the temporary folder nor warns, and the run converts as ever.
struct NotTheUsersOwn {
  const char* label;
  const char* variable;
  std::optional<uid_t> owner;  // of the folder the variable names; nullopt: a missing one
  mode_t mode;
};

void PrintTo(const NotTheUsersOwn& folder, std::ostream* out) { *out << folder.label; }

constexpr NotTheUsersOwn kNotTheUsersOwn[] = {
    {"MissingHome", "HOME", std::nullopt, 0},
    {"HomeOfAnotherUser", "HOME", kOther, 0755},
    {"ConfigFolderOfAnotherUser", "XDG_CONFIG_HOME", kOther, 0755},
    {"RuntimeFolderOfAnotherUser", "XDG_RUNTIME_DIR", kOther, 0700},
    {"RuntimeFolderOpenToAll", "XDG_RUNTIME_DIR", 0, 01777},
    // As pam_tmpdir gives one; no runtime folder either, so the read folder
    // and Qt's lent folder would go to the temporary folder.
    {"TemporaryFolderOfAnotherUser", "TMPDIR", kOther, 0700},
};

class HomeNotTheUsersOwn : public RunRecords, public ::testing::WithParamInterface<NotTheUsersOwn> {};

TEST_P(HomeNotTheUsersOwn, GetsNothingMadeInIt) {
  const NotTheUsersOwn& theirs = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root";
  const fs::path folder = theirs.owner ? folder_ / "theirs" : fs::path("/nonexistent");
  if (!theirs.owner && fs::exists(folder)) GTEST_SKIP() << folder << " exists on this machine";
  if (theirs.owner) {
    fs::create_directory(folder);
    ASSERT_EQ(0, ::chown(folder.c_str(), *theirs.owner, *theirs.owner));
    ASSERT_EQ(0, ::chmod(folder.c_str(), theirs.mode));
  }
  environment_[theirs.variable] = folder.string();
  if (theirs.variable == std::string("HOME")) {
    environment_["XDG_CONFIG_HOME"] = std::nullopt;
    environment_["XDG_STATE_HOME"] = std::nullopt;
  }
  if (theirs.variable == std::string("TMPDIR")) environment_["XDG_RUNTIME_DIR"] = std::nullopt;
  place(kAllLocal);
  writeOptions(2);
  writeSource(recording());
  std::optional<testsupport::FolderWatch> watch;
  if (theirs.owner) watch.emplace(folder);

  expectListedConversion(run(source_), false, {runsBelow(folder_ / "state"), runsBelow(folder_ / "runtime")});
  EXPECT_EQ(theirs.owner.has_value(), fs::exists(folder));
  if (theirs.owner) {
    EXPECT_EQ(Names{}, namesIn(folder));
    EXPECT_EQ(Names{}, watch->arrivals().created) << "made there during the run";
  }
  EXPECT_EQ(Names{}, namesIn(folder_ / "tmp"));
  EXPECT_EQ(std::string::npos, folder_.lastOutput.find("QStandardPaths")) << folder_.lastOutput;
}

INSTANTIATE_TEST_SUITE_P(Homes, HomeNotTheUsersOwn, ::testing::ValuesIn(kNotTheUsersOwn),
                         [](const ::testing::TestParamInfo<NotTheUsersOwn>& info) { return info.param.label; });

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
  const char* after = "";        // a pattern of a line before the traced call's (TracedCalls::after)
  bool onTarget = false;         // only calls on out/ count (TracedCalls::on)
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
    // Copied into bak/ on a card, and killed as the source goes from the
    // folder of the run's own it was set aside in, which the rerun's sweep
    // gives it back from: the copy under its backup name is the move's,
    // never made twice.
    {"SourceSetAsideAfterItsCopyOnACard", MountedKind::Fat32, kBackupFolder, 0, false, "unlinkat",
     "/in/\\.qm-passing-[^/>]*>, \"x\\.lds\", 0\\)", {kExitConverted}, Names{"x.csv"}, {}},
    // Set aside under its leaving name, which the rerun's sweep gives back
    // by a rename: that moves its change time, and only that.
    {"DeleteOnceSetAside", std::nullopt, kAllLocal, 1, false, "unlinkat", "/in>, \"\\.qm-leaving-", {kExitConverted},
     Names{"x.csv"}, {}},
    // The output's hidden claim made, and the run killed as it next looks at
    // out/, before it could write anything more: the rerun takes it away.
    {"ClaimMade", std::nullopt, kAllLocal, 1, false, "statx", "/out>, \"\"", {kExitConverted}, Names{"x.csv"}, {},
     "\\.qm-claim-", true},
    // NTFS gives a file a second name but renames none without replacing:
    // each step links the new name, then takes away the old. Killed between
    // the two, for the output's claim, its arrival and the source's leaving
    // (whose further name moved the recording's change time, which plays no
    // part where the recording's bytes tell it unchanged: not converted again).
    {"NtfsClaim", MountedKind::Ntfs, kAllFolders, 1, false, "unlinkat", "/out>, \"\\.qm-claim-", {kExitConverted},
     Names{"x.csv"}, {}},
    {"NtfsArrival", MountedKind::Ntfs, kAllFolders, 1, false, "unlinkat", "/\\.qm-arriving-[^/>]*>, \"\\.qm-arriving-",
     {kExitConverted}, Names{"x.csv"}, {}},
    {"NtfsSourceLeaving", MountedKind::Ntfs, kAllFolders, 0, false, "unlinkat", "/in>, \"x\\.lds\", 0\\)",
     {kExitConverted}, Names{"x.csv"}, {}},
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
    ASSERT_NO_FATAL_FAILURE(anotherAccountsSourceInAnOpenFolder());
    withoutHome();
    bytes = damaged(bytes);
  }
  writeOptions(step.binfilemodus);
  writeSource(bytes);
  std::vector<fs::path> on;
  if (step.onTarget) on.push_back(out_);
  killAt({.syscall = step.syscall, .marker = step.marker, .after = step.after, .on = on},
         step.unrecorded ? kExitConversionFailed : kExitConverted, bytes);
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

// A run killed as it gives the recording its name in a backup folder on
// another file system that every account may write (1777), and a file of
// the same bytes that another account put under that name since: not the
// run's copy, which that account could delete at will. The rerun copies the
// recording anew under the next free name, and only then does the source go.
TEST_F(RunRecords, AnotherAccountsFileAtAKilledMovesBackupNameIsNotItsCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  if (const std::string whyNot = mount(MountedKind::WholeSecondExt4); !whyNot.empty()) GTEST_SKIP() << whyNot;
  place(kBackupFolder);
  runAs(kCardUser);
  ASSERT_EQ(0, ::chown(bak_.c_str(), 0, 0));
  ASSERT_EQ(0, ::chmod(bak_.c_str(), 01777));
  writeOptions(0);
  const Image bytes = recording();
  writeSource(bytes);
  killAt({.syscall = "linkat", .marker = "/bak>, \"x\\.lds\""}, kExitConverted, bytes);
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_EQ(Names{}, namesIn(bak_)) << namesLeft();
  testsupport::writeImage(bak_ / "x.lds", bytes);
  ASSERT_EQ(0, ::chown((bak_ / "x.lds").c_str(), kOther, kOther));

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput << namesLeft();

  const std::string left = namesLeft();
  EXPECT_EQ(Names{}, namesIn(in_)) << left;
  EXPECT_EQ(Names{"x.csv"}, namesIn(out_)) << left;
  EXPECT_EQ((Names{"x.lds", "x1.lds"}), namesIn(bak_)) << left;
  struct stat copy {};
  ASSERT_EQ(0, ::stat((bak_ / "x1.lds").c_str(), &copy));
  EXPECT_EQ(kCardUser, copy.st_uid);
  EXPECT_TRUE(holds(bak_ / "x1.lds", bytes));
  EXPECT_EQ("", errorLog());
}

// A run killed while it lends Qt a runtime folder, or while it reads its
// recording through a folder of its own, leaves that folder in the
// temporary folder, also where it keeps no record (a service account
// without a home or runtime folder): the next run takes it away.
struct KilledInItsFolder {
  const char* label;
  const char* syscall;
  const char* marker;  // a pattern of the traced call's line
  const char* prefix;  // of the folder left
};

void PrintTo(const KilledInItsFolder& kill, std::ostream* out) { *out << kill.label; }

constexpr KilledInItsFolder kKilledInItsFolder[] = {
    // Qt's own look at the runtime folder it was lent.
    {"WhileQtStarts", "mkdir", "/quillmark-qt-runtime-", "quillmark-qt-runtime-"},
    {"WhileReading", "symlinkat", "/quillmark-reading-", "quillmark-reading-"},
};

class KilledRunsFolder : public RunRecords, public ::testing::WithParamInterface<KilledInItsFolder> {};

TEST_P(KilledRunsFolder, GoesWithTheNextRun) {
  const KilledInItsFolder& kill = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  if (fs::exists("/nonexistent")) GTEST_SKIP() << "/nonexistent exists on this machine";
  place(kAllLocal);
  runAs(kCardUser);
  withoutHome();
  // Settings for the run only too: the traced run and the killed one make
  // the same calls.
  environment_["XDG_CONFIG_HOME"] = std::nullopt;
  writeOptions(2);
  const Image bytes = recording();
  writeSource(bytes);
  killAt({.syscall = kill.syscall, .marker = kill.marker}, kExitConverted, bytes);
  if (IsSkipped() || HasFatalFailure()) return;
  const Names left = namesIn(folder_ / "tmp");
  ASSERT_EQ(1u, left.size()) << folder_.lastOutput;
  EXPECT_TRUE(left.begin()->starts_with(kill.prefix)) << *left.begin();

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput;

  EXPECT_EQ(Names{}, namesIn(folder_ / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledRunsFolder, ::testing::ValuesIn(kKilledInItsFolder),
                         [](const ::testing::TestParamInfo<KilledInItsFolder>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// A state folder on a full disk: the records folder is fine, but the record
// cannot take a line. The run goes unrecorded from there, says so once, and
// leaves nothing hidden at any kill; the folders known by their name and
// lock (the read folder, the one lent to Qt) are made all the same.

// A small tmpfs, unmounted with the object, that fill() fills up: its bytes
// with the file "fill", or its inodes with the folder "fill" of empty files.
class FullDisk {
 public:
  enum class Runs { OutOfBytes, OutOfInodes };

  explicit FullDisk(const fs::path& at, Runs runs = Runs::OutOfBytes) : at_(at), runs_(runs) {
    fs::create_directories(at);
    const char* options = runs == Runs::OutOfBytes ? "size=64k,mode=0755" : "nr_inodes=64,mode=0755";
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool mounted() const { return mounted_; }

  void fill() const {
    if (runs_ == Runs::OutOfInodes) {
      fs::create_directory(at_ / "fill");
      for (int i = 0; i < 64 && std::ofstream(at_ / "fill" / std::to_string(i)); ++i) {
      }
      return;
    }
    std::ofstream fill(at_ / "fill", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) fill.flush();
  }

 private:
  fs::path at_;
  Runs runs_;
  bool mounted_ = false;
};

struct FullStateKill {
  const char* label;
  const char* syscall;  // nullptr: not killed
  const char* marker;
  bool runtime;         // a runtime folder of the user's own: the read folder lies there
};

void PrintTo(const FullStateKill& kill, std::ostream* out) { *out << kill.label; }

// The damaged recording makes no output: its one step is the ".Error."
// name, which a recorded run takes through a folder of its own once the
// further name it tries first is refused (another user's file). (The
// rename itself cannot be singled out: the record's own rename is the
// main thread's one too.)
constexpr FullStateKill kFullStateKills[] = {
    {"NotKilled", nullptr, nullptr, false},
    {"AtTheErrorName", "linkat", ", \"x\\.lds\\.Error\\.lds\", AT_SYMLINK_FOLLOW", false},
    // The read folder, the first folder the run makes, is made unrecorded.
    {"WithARuntimeFolder", nullptr, nullptr, true},
};

class FullStateFolder : public RunRecords, public ::testing::WithParamInterface<FullStateKill> {};

TEST_P(FullStateFolder, TheRunGoesUnrecordedAndLeavesNothingHidden) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting and running as another user need root";
  const FullDisk state(folder_ / "fullstate");
  if (!state.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  state.fill();
  const fs::path runs = runsBelow(folder_ / "fullstate");
  fs::create_directories(runs);
  for (const fs::path& level : {runs.parent_path().parent_path(), runs.parent_path(), runs}) {
    ASSERT_EQ(0, ::chown(level.c_str(), kCardUser, kCardUser));
    fs::permissions(level, fs::perms::owner_all, fs::perm_options::replace);
  }
  place(kAllLocal);
  ASSERT_NO_FATAL_FAILURE(anotherAccountsSourceInAnOpenFolder());
  environment_["XDG_STATE_HOME"] = (folder_ / "fullstate").string();
  const FullStateKill& kill = GetParam();
  // Without one, Qt is lent a folder of the run's own in the temporary folder.
  if (!kill.runtime) environment_["XDG_RUNTIME_DIR"] = std::nullopt;
  const Image bytes = damaged(recording());
  writeOptions(1);
  writeSource(bytes);
  if (kill.syscall) {
    // Only the calls on in/: the record's own are another thread's.
    killAt({.syscall = kill.syscall, .marker = kill.marker, .on = {in_}}, kExitConversionFailed, bytes);
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string left = namesLeft();
    EXPECT_EQ(Names{}, hiddenIn(in_)) << left;
    EXPECT_EQ(Names{}, hiddenIn(out_)) << left;
    EXPECT_TRUE(holds(in_ / "x.lds", bytes) || holds(in_ / "x.lds.Error.lds", bytes)) << left;
  }

  EXPECT_EQ(kExitConversionFailed, run(source_)) << folder_.lastOutput << namesLeft();

  EXPECT_EQ(Names{"x.lds.Error.lds"}, namesIn(in_)) << namesLeft();
  EXPECT_TRUE(holds(in_ / "x.lds.Error.lds", bytes));
  EXPECT_EQ(Names{}, hiddenIn(out_)) << namesLeft();
  const std::string log = errorLog();
  EXPECT_NE(std::string::npos, log.find(kUnrecordedNote)) << log;
  EXPECT_EQ(log.find(kUnrecordedNote), log.rfind(kUnrecordedNote)) << "said once: " << log;
  EXPECT_NE(std::string::npos, log.find("cannot take the run's record")) << log;
  EXPECT_EQ(Names{}, recordsIn(runs));
  // Qt made no runtime folder of its own there.
  EXPECT_EQ(Names{}, namesIn(folder_ / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(FullStateFolders, FullStateFolder, ::testing::ValuesIn(kFullStateKills),
                         [](const ::testing::TestParamInfo<FullStateKill>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// A source folder that fails the step on the source: the recording stays as
// it was under its name, unlisted, and error.log says why in one line.

class FailedSourceFolder : public RunRecords {
 protected:
  void expectSourceAsItWas(const Image& bytes, const std::string& said, const Names& alsoInSource = {}) const {
    Names inSource = alsoInSource;
    inSource.insert("x.lds");
    EXPECT_EQ(inSource, namesIn(in_));
    EXPECT_TRUE(holds(source_, bytes));
    EXPECT_EQ(Names{}, namesIn(bak_));
    EXPECT_EQ("", doneList());
    // Said of the source where it is: never as a file that replaced it.
    const auto lines = linesOf(errorLog());
    ASSERT_EQ(1u, lines.size()) << errorLog();
    EXPECT_NE(std::string::npos, lines[0].find(said)) << lines[0];
  }
};

// Another user's recording in a folder others may write, whose name this
// user may not give a second time (fs.protected_hardlinks): its ".Error."
// name passes through a folder of the run's own beside it, which a source
// folder with no inode left cannot take.
TEST_F(FailedSourceFolder, WithoutAnInodeForThePassingFolderLeavesTheSourceAsItWas) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting and running as another user need root";
  if (readFile("/proc/sys/fs/protected_hardlinks") != "1\n") GTEST_SKIP() << "fs.protected_hardlinks is off";
  const FullDisk source(folder_ / "in", FullDisk::Runs::OutOfInodes);
  if (!source.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  place(kAllLocal);
  ASSERT_NO_FATAL_FAILURE(anotherAccountsSourceInAnOpenFolder());
  const Image bytes = damaged(recording());
  writeOptions(2);
  writeSource(bytes);
  source.fill();

  EXPECT_EQ(kExitConversionFailed, run(source_)) << folder_.lastOutput;

  expectSourceAsItWas(bytes,
                      "the source " + source_.string() + " stays as it was: its folder " + in_.string() +
                          "/ takes no folder of the run's own for the step: No space left on device",
                      {"fill"});
}

// The look at the source just before its step, once the output has its
// name, fails as on a medium pulled out (EIO): the look whether its name
// still names the held file, and the one at whatever stands under it.
// strace gives the error (FileSystemRun::failNextRunAt), counting the calls
// on the source and target folders alone, where only the converting thread
// works.
class FailedLookAtTheSource : public FailedSourceFolder, public ::testing::WithParamInterface<int> {};

TEST_P(FailedLookAtTheSource, LeavesTheSourceAsItWas) {
  const int binfilemodus = GetParam();
  place(kAllLocal);
  writeOptions(binfilemodus);
  const Image bytes = recording();
  writeSource(bytes);
  failNextRunAt({.syscall = "newfstatat",
                 .marker = "/in>, \"x\\.lds\", .*AT_SYMLINK_NOFOLLOW",
                 .after = "\"x\\.csv\", RENAME_NOREPLACE\\) = 0",
                 .on = {in_, out_},
                 .count = 2},
                "EIO", kExitConverted, bytes);
  if (IsSkipped() || HasFatalFailure()) return;

  EXPECT_EQ(kExitConversionFailed, run(source_)) << folder_.lastOutput;

  expectSourceAsItWas(bytes, "the source " + source_.string() + " cannot be looked at: Input/output error");
}

// Before the listing and before the move into the backup folder.
INSTANTIATE_TEST_SUITE_P(Steps, FailedLookAtTheSource, ::testing::Values(2, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 2 ? "BeforeTheListing" : "BeforeTheMove";
                         });

// A read of the recording's bytes on a card fails as on a medium pulled out
// (EIO): at the first, as the run holds it, or at the step's own look once
// the output has its name. That is no rewrite: the recording is not deleted,
// the line says it could not be read and why, and the run fails.
struct FailedRead {
  const char* label;
  // The read that fails is the first after this call's line; none: the
  // run's first, counted among the calls on the source alone (the other
  // threads read files of their own meanwhile).
  const char* after;
  Names outputs;
};

void PrintTo(const FailedRead& read, std::ostream* out) { *out << read.label; }

class FailedReadOfTheSource : public FailedSourceFolder, public ::testing::WithParamInterface<FailedRead> {};

TEST_P(FailedReadOfTheSource, IsNoChange) {
  const FailedRead& read = GetParam();
  if (const std::string whyNot = mount(MountedKind::ExFat); !whyNot.empty()) GTEST_SKIP() << whyNot;
  place(kAllFolders);
  writeOptions(1);
  const Image bytes = recording();
  writeSource(bytes);
  TracedCalls calls{.syscall = "pread64", .marker = "/in/x\\.lds>"};
  if (read.after) calls.after = read.after;
  if (!read.after) calls.on = {source_};
  failNextRunAt(calls, "EIO", kExitConverted, bytes);
  if (IsSkipped() || HasFatalFailure()) return;

  EXPECT_EQ(kExitConversionFailed, run(source_)) << folder_.lastOutput;

  EXPECT_EQ(read.outputs, namesIn(out_));
  expectSourceAsItWas(bytes, "the source " + source_.string() +
                                 " cannot be read, it stays for a later run: Input/output error");
}

INSTANTIATE_TEST_SUITE_P(Reads, FailedReadOfTheSource,
                         ::testing::Values(FailedRead{"AsTheRunHoldsIt", nullptr, {}},
                                           FailedRead{"AtTheStepsLook", kOutputNamed, {"x.csv"}}),
                         [](const ::testing::TestParamInfo<FailedRead>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// A run killed once its outputs have their names, and the recording changed
// before the next run: the next run finishes the killed run's step only on
// the very recording it converted, unchanged since, with every output it
// made; in doubt it converts again.

struct LateKill {
  const char* label;
  int binfilemodus;
  const char* converts;  // the killed run's noconversion
  const char* syscall;
  const char* marker;
};

void PrintTo(const LateKill& kill, std::ostream* out) { *out << kill.label; }

constexpr LateKill kLateKills[] = {
    {"MoveAtTheLinkIntoBackup", 0, "0", "linkat", "/bak>, \"x\\.lds\""},
    {"DeleteAsTheSourceLeaves", 1, "0", "renameat2", "/in>, \"x\\.lds\", [0-9]+<[^>]*/in>, \"\\.qm-leaving-"},
    // Set aside under its leaving name: a kill leaves it to go back, never to go.
    {"DeleteOnceSetAside", 1, "0", "unlinkat", "/in>, \"\\.qm-leaving-"},
    {"ListAtTheArrivingFolderRemoval", 2, "0", "unlinkat", "/out>, \"\\.qm-arriving-[^\"]*\", AT_REMOVEDIR"},
    {"NoConversionAtTheLinkIntoBackup", 0, "1", "linkat", "/bak>, \"x\\.lds\""},
};

class LateKilledRun : public RunRecords, public ::testing::WithParamInterface<LateKill> {
 protected:
  // The killed run as the row says; then the converting options for the rerun.
  void killLate(const Image& bytes) {
    const LateKill& kill = GetParam();
    place(kAllLocal);
    writeOptions(kill.binfilemodus, std::string("noconversion=") + kill.converts + "\r\n");
    writeSource(bytes);
    killAt({.syscall = kill.syscall, .marker = kill.marker}, kExitConverted, bytes);
    writeOptions(kill.binfilemodus);
  }
};

// Written over in place (same file, same birth), where the killed run left
// it: a newer recording that no run converted yet is converted, never
// deleted, moved or listed as done.
TEST_P(LateKilledRun, ARecordingRewrittenInPlaceIsConvertedAgain) {
  const Image older = recording();
  killLate(older);
  if (IsSkipped() || HasFatalFailure()) return;
  const Image newer = lumoRecording("TI802", 900);
  const fs::path left = recordingIn(in_);
  ASSERT_TRUE(fs::exists(left)) << namesLeft();
  const fs::file_status before = fs::status(left);
  {
    std::ofstream rewrite(left, std::ios::binary | std::ios::in | std::ios::out);
    rewrite.write(reinterpret_cast<const char*>(newer.data()), static_cast<std::streamsize>(newer.size()));
  }
  ASSERT_EQ(before.permissions(), fs::status(left).permissions());

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput << namesLeft();

  EXPECT_EQ(1u, outputsHolding("TI802")) << namesLeft();
  switch (GetParam().binfilemodus) {
    case 0: EXPECT_TRUE(holds(bak_ / "x.lds", newer)) << namesLeft(); break;
    case 1: EXPECT_EQ(Names{}, namesIn(in_)); break;
    default: EXPECT_TRUE(holds(source_, newer)); break;
  }
  EXPECT_EQ("", errorLog());
}

// Every output is there before the recording leaves its folder: one the
// killed run made and that is gone since, or none at all where the killed
// run converted nothing, makes the next run convert again.
TEST_P(LateKilledRun, EveryOutputIsThereBeforeTheStepIsFinished) {
  const Image bytes = recording();
  killLate(bytes);
  if (IsSkipped() || HasFatalFailure()) return;
  for (const std::string& name : namesIn(out_)) fs::remove(out_ / name);

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput << namesLeft();

  EXPECT_EQ(Names{"x.csv"}, namesIn(out_)) << namesLeft();
  EXPECT_EQ(1u, outputsHolding("TI801"));
}

INSTANTIATE_TEST_SUITE_P(LateKills, LateKilledRun, ::testing::ValuesIn(kLateKills),
                         [](const ::testing::TestParamInfo<LateKill>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// A recording written over in place (the same file and size, other bytes)
// while its own run goes, the run stopped by strace at one call of its own
// meanwhile (FileSystemRun::runStoppedAt): the run takes no step on it (no
// move, delete, ".Error." or pattern name, or listing) and says so in one
// line; changed before the outputs are named, none is named and the run
// fails. The next run converts the newer bytes. So on FAT32 and exFAT cards,
// whose times show no rewrite, in the moment after the run has set the
// source aside (its leaving name, its folder of the run's own, the done-list
// locked), and just before the step's own look and call, where the source
// is not set aside: it goes back under its name. So on a share too, written
// over in its backing folder while the share's cache still holds the older
// bytes.

struct StepOnTheSource {
  const char* label;
  int binfilemodus;
  bool damaged;                   // the recording converted is damaged: its step is the ".Error." name
  std::optional<MountedKind> on;  // where the layout's folders lie
  Layout layout;
  const char* options;  // further [file] keys
  // The call that sets the source aside, the run's last before its step; none where none is.
  const char* asideSyscall;
  const char* asideMarker;
  // The run's last call before the step's own look and call (a rename's
  // look comes after it); none where the step sets the source aside.
  const char* stepSyscall;
  const char* stepMarker;
  bool stepInTheFolders = false;  // only its calls in in/ and out/ count (the other threads make many)
  bool behindTheShare = false;    // rewritten in the share's backing folder, as its server or another client would
};

void PrintTo(const StepOnTheSource& step, std::ostream* out) { *out << step.label; }

constexpr char kPatternNamed[] = "targetname=1\r\nsourcenamesametarget=1\r\ntargetnameformat=>P_$O\r\n";
// The source's name looked at just before the step's look: the last call
// of a plain removal on a card before it.
constexpr char kSourceNameLookedAt[] = "/in>, \"x\\.lds\", ";
// The removal of the source's name in in/, the step's own call.
constexpr char kSourceNameRemoved[] = "/in>, \"x\\.lds\", 0\\)";

constexpr StepOnTheSource kStepsOnTheSource[] = {
    {"Move", 0, false, std::nullopt, kAllLocal, "", "renameat2",
     "/in>, \"x\\.lds\", [0-9]+<[^>]*/in/\\.qm-passing-[^>]*>, \"x\\.lds\"", nullptr, nullptr},
    {"Delete", 1, false, std::nullopt, kAllLocal, "", "renameat2",
     "/in>, \"x\\.lds\", [0-9]+<[^>]*/in>, \"\\.qm-leaving-", nullptr, nullptr},
    {"List", 2, false, std::nullopt, kAllLocal, "", "flock", "sourcefiledb\\.dat>, LOCK_EX", nullptr, nullptr},
    // The further name given before the old one goes.
    {"ErrorName", 1, true, std::nullopt, kAllLocal, "", nullptr, nullptr, "linkat", "\"x\\.lds\\.Error\\.lds\""},
    {"PatternName", 2, false, std::nullopt, kAllLocal, kPatternNamed, nullptr, nullptr, "linkat", "\"P_x\\.lds\""},
    {"MoveOnAFat32Card", 0, false, MountedKind::Fat32, kAllFolders, "", nullptr, nullptr, "newfstatat",
     kSourceNameLookedAt, true},
    {"DeleteOnAFat32Card", 1, false, MountedKind::Fat32, kAllFolders, "", nullptr, nullptr, "newfstatat",
     kSourceNameLookedAt, true},
    {"MoveOnAnExFatCard", 0, false, MountedKind::ExFat, kAllFolders, "", nullptr, nullptr, "newfstatat",
     kSourceNameLookedAt, true},
    {"DeleteOnAnExFatCard", 1, false, MountedKind::ExFat, kAllFolders, "", nullptr, nullptr, "newfstatat",
     kSourceNameLookedAt, true},
    // Copied to a backup folder on the local disk: held as the copy is
    // flushed (its times set just before), before it is named and the
    // source goes.
    {"MoveFromAFat32CardToTheLocalDisk", 0, false, MountedKind::Fat32, kSourceFolder, "", nullptr, nullptr,
     "utimensat", "/bak/#"},
    // Moved by a further name in bak/ and the removal of its name in in/,
    // where no record is kept (a share; a disk whose files tell no birth):
    // held once that name is gone, it is looked at once more through the
    // hold.
    {"MoveByALinkOnAShare", 0, false, MountedKind::FixedModeShare, kAllFolders, "", nullptr, nullptr, "unlinkat",
     kSourceNameRemoved, true},
    {"MoveByALinkOnAWholeSecondDisk", 0, false, MountedKind::WholeSecondExt4, kAllFolders, "", nullptr, nullptr,
     "unlinkat", kSourceNameRemoved, true},
    // Read through the share's cache, the run's descriptor shows the older
    // bytes until the share looks again.
    {"MoveOnAShareRewrittenBehindIt", 0, false, MountedKind::FixedModeShare, kAllFolders, "", nullptr, nullptr,
     nullptr, nullptr, false, true},
    {"DeleteOnAShareRewrittenBehindIt", 1, false, MountedKind::FixedModeShare, kAllFolders, "", nullptr, nullptr,
     nullptr, nullptr, false, true},
};

// Where a rewrite comes: at a call of the rewrite's own, or at the step's.
enum class AtTheStep { No, SetAside, OwnCall };

struct Rewrite {
  const char* label;
  const char* syscall;  // the run stops just after the first call; none: at the step, as `atTheStep` says
  const char* marker;
  bool onTheSource;   // only calls on the source count
  bool outputsNamed;  // by then
  AtTheStep atTheStep = AtTheStep::No;
};

void PrintTo(const Rewrite& rewrite, std::ostream* out) { *out << rewrite.label; }


// The read of the recording (in one call), the output's arrival at its
// name (".Error." too), the source set aside, and the step's own call.
constexpr Rewrite kRewrites[] = {
    {"BeforeTheOutputsAreNamed", "pread64", "/in/x\\.lds>", true, false},
    {"AfterTheOutputsAreNamed", "renameat2", kOutputNamed, false, true},
    {"AfterTheSourceIsSetAside", nullptr, nullptr, false, true, AtTheStep::SetAside},
    {"AtTheStepsOwnCall", nullptr, nullptr, false, true, AtTheStep::OwnCall},
};

// The call a rewrite stops the run at; no syscall where the step has none.
TracedCalls atTheStep(const StepOnTheSource& step, const Rewrite& rewrite) {
  const auto call = [](const char* syscall, const char* marker) {
    return syscall ? TracedCalls{.syscall = syscall, .marker = marker} : TracedCalls{};
  };
  switch (rewrite.atTheStep) {
    case AtTheStep::SetAside: return call(step.asideSyscall, step.asideMarker);
    case AtTheStep::OwnCall: return call(step.stepSyscall, step.stepMarker);
    case AtTheStep::No: break;
  }
  return call(rewrite.syscall, rewrite.marker);
}

// Every step with every rewrite, but at a call of the step's it has not;
// behind a share only once the outputs are named, as before that the
// conversion's own open of the recording makes the share look again.
std::vector<std::tuple<StepOnTheSource, Rewrite>> rewritesOfSteps() {
  std::vector<std::tuple<StepOnTheSource, Rewrite>> cases;
  for (const StepOnTheSource& step : kStepsOnTheSource) {
    for (const Rewrite& rewrite : kRewrites) {
      if (step.behindTheShare && !rewrite.outputsNamed) continue;
      if (!atTheStep(step, rewrite).syscall.empty()) cases.emplace_back(step, rewrite);
    }
  }
  return cases;
}

// The recording written over during its run (`newer`, tagged TI802) is left
// in in/ as it is, unlisted, nothing of it in bak/ and no hidden name, said in
// one error.log line; the next run converts it and takes its step by
// `binfilemodus`.
void RunRecords::expectLeftForTheNextRun(const Image& newer, int binfilemodus, const std::string& left) {
  EXPECT_EQ(Names{"x.lds"}, namesIn(in_)) << left;
  EXPECT_TRUE(holds(source_, newer));
  EXPECT_EQ("", doneList());
  // As where the step keeps the source: nothing in bak/, no hidden name.
  expectBackupAndNoHiddenNames(2, newer, left);
  const auto lines = linesOf(errorLog());
  ASSERT_EQ(1u, lines.size()) << errorLog();
  EXPECT_NE(std::string::npos, lines[0].find("the source " + source_.string() + " changed during its conversion"))
      << lines[0];

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput << namesLeft();

  EXPECT_EQ(1u, outputsHolding("TI802")) << namesLeft();
  expectBackupAndNoHiddenNames(binfilemodus, newer, namesLeft());
}

class RewrittenDuringItsRun : public RunRecords,
                              public ::testing::WithParamInterface<std::tuple<StepOnTheSource, Rewrite>> {};

TEST_P(RewrittenDuringItsRun, StaysAsItIsAndTheNextRunConvertsIt) {
  const auto& [step, rewrite] = GetParam();
  if (step.on) {
    if (const std::string whyNot = mount(*step.on); !whyNot.empty()) GTEST_SKIP() << whyNot;
  }
  place(step.layout);
  writeOptions(step.binfilemodus, step.options);
  const Image older = step.damaged ? damaged(recording()) : recording();
  const Image newer = lumoRecording("TI802", 900);
  ASSERT_EQ(older.size(), newer.size());
  writeSource(older);
  const int traced = step.damaged ? kExitConversionFailed : kExitConverted;
  const int converted = rewrite.outputsNamed ? traced : kExitConversionFailed;

  TracedCalls calls = atTheStep(step, rewrite);
  if (rewrite.onTheSource) calls.on = {source_};
  if (rewrite.atTheStep == AtTheStep::OwnCall && step.stepInTheFolders) calls.on = {in_, out_};
  // The step's calls come once the outputs have their names.
  if (rewrite.atTheStep == AtTheStep::OwnCall) calls.after = kOutputNamed;
  const int status = runStoppedAt(calls, traced, older, [&] {
    // Where the step took its name in in/, in bak/, where the move put it.
    const fs::path inSource = recordingIn(in_);
    fs::path recording = fs::exists(inSource) ? inSource : bak_ / "x.lds";
    if (step.behindTheShare) {
      recording = fs::path(card_->path().string() + ".back") / recording.lexically_relative(card_->path());
    }
    {
      std::ofstream source(recording, std::ios::binary | std::ios::in | std::ios::out);
      source.write(reinterpret_cast<const char*>(newer.data()), static_cast<std::streamsize>(newer.size()));
    }
    // Read back as another program would: FAT32 through FUSE otherwise cuts
    // later reads of this file at the bytes both recordings share.
    ASSERT_TRUE(holds(recording, newer));
  });
  if (IsSkipped() || HasFatalFailure()) return;

  const std::string left = namesLeft();
  EXPECT_EQ(converted, status) << folder_.lastOutput << left;
  EXPECT_EQ(rewrite.outputsNamed, !namesIn(out_).empty()) << left;
  EXPECT_EQ(0u, outputsHolding("TI802")) << left;
  expectLeftForTheNextRun(newer, step.binfilemodus, left);
}

INSTANTIATE_TEST_SUITE_P(StepsAndRewrites, RewrittenDuringItsRun, ::testing::ValuesIn(rewritesOfSteps()),
                         [](const ::testing::TestParamInfo<std::tuple<StepOnTheSource, Rewrite>>& info) {
                           return std::string(std::get<0>(info.param).label) + std::get<1>(info.param).label;
                         });

// ---------------------------------------------------------------------------
// A newer recording renamed over the source (as a recorder or copy tool
// brings one in) inside the step's own rename, or while the look just before
// a plain removal reads the recording, the run held there by strace: the
// newer one stays under the source's name in in/, unconverted and unlisted,
// one error.log line says so, and the next run converts it.

struct RenamedOver {
  const char* label;
  std::optional<MountedKind> on;  // where every folder lies; none: the local disk
  int binfilemodus;
  // The call the run is held at: the step's rename, or its look, has begun there.
  const char* syscall;
  const char* marker;
  const char* said;        // of the source, in error.log
  bool olderInBackup;      // the converted recording reached bak/ as it was
  const char* options = "";        // further [file] keys
  const char* keptAs = nullptr;    // the converted recording's name in in/, listed alone
};

void PrintTo(const RenamedOver& rename, std::ostream* out) { *out << rename.label; }

constexpr char kReplaced[] = " was replaced during its conversion";
constexpr char kChanged[] = " changed during its conversion";

constexpr RenamedOver kRenamedOver[] = {
    // NTFS renames no file without replacing one: the source's further name
    // (in its folder of the run's own, or its leaving name) is made first,
    // and its name in in/ removed after.
    {"MoveAtTheNtfsLink", MountedKind::Ntfs, 0, "linkat", "/in>, \"x\\.lds\", [0-9]+<[^>]*/in/\\.qm-passing-",
     kReplaced, true},
    {"DeleteAtTheNtfsLink", MountedKind::Ntfs, 1, "linkat", "/in>, \"x\\.lds\", [0-9]+<[^>]*/in>, \"\\.qm-leaving-",
     kReplaced, false},
    // A card renames the source into bak/ under a lock of bak/ that every
    // run takes for such a rename: held there, just before the rename.
    {"MoveOnAnExFatCard", MountedKind::ExFat, 0, "flock", "/bak>, LOCK_EX", kChanged, false},
    {"MoveOnAFat32Card", MountedKind::Fat32, 0, "flock", "/bak>, LOCK_EX", kChanged, false},
    // Where the source's name goes by a plain removal, its look reads the
    // whole recording first: held at that read, the name is still to be
    // looked at. On a share renamed through the mount.
    {"DeleteOnAnExFatCardAsItsLookReads", MountedKind::ExFat, 1, "pread64", "/in/x\\.lds>", kReplaced, false},
    {"MoveOnAShareAsItsLookReads", MountedKind::FixedModeShare, 0, "pread64", "/in/x\\.lds>", kReplaced, true},
    {"MoveOnAWholeSecondDiskAsItsLookReads", MountedKind::WholeSecondExt4, 0, "pread64", "/in/x\\.lds>", kReplaced,
     true},
    // Kept and listed under the pattern name, given as a further name before
    // the old one goes: the newer recording under the old name is no name
    // of the list's.
    {"PatternNameKeptOnALocalDisk", std::nullopt, 2, "linkat", "\"P_x\\.lds\"", kReplaced, false, kPatternNamed,
     "P_x.lds"},
};

class RenamedOverTheSource : public RunRecords, public ::testing::WithParamInterface<RenamedOver> {};

TEST_P(RenamedOverTheSource, InsideItsStepStaysForTheNextRun) {
  const RenamedOver& rename = GetParam();
  if (rename.on) {
    if (const std::string whyNot = mount(*rename.on); !whyNot.empty()) GTEST_SKIP() << whyNot;
  }
  place(rename.on ? kAllFolders : kAllLocal);
  writeOptions(rename.binfilemodus, rename.options);
  const Image older = recording();
  const Image newer = lumoRecording("TI802", 900);
  writeSource(older);
  const int status = runStoppedAt({.syscall = rename.syscall, .marker = rename.marker, .after = kOutputNamed},
                                  kExitConverted, older, [&] {
                                    const fs::path incoming = in_ / "incoming";
                                    testsupport::writeImage(incoming, newer);
                                    fs::rename(incoming, source_);
                                  });
  if (IsSkipped() || HasFatalFailure()) return;

  const std::string left = namesLeft();
  EXPECT_EQ(kExitConverted, status) << folder_.lastOutput << left;
  Names inSource{"x.lds"};
  if (rename.keptAs) {
    inSource.insert(rename.keptAs);
    EXPECT_TRUE(holds(in_ / rename.keptAs, older)) << left;
  }
  EXPECT_EQ(inSource, namesIn(in_)) << left;
  EXPECT_TRUE(holds(source_, newer)) << left;
  EXPECT_EQ(rename.olderInBackup ? Names{"x.lds"} : Names{}, namesIn(bak_)) << left;
  if (rename.olderInBackup) {
    EXPECT_TRUE(holds(bak_ / "x.lds", older));
  }
  EXPECT_EQ(rename.keptAs ? std::string(rename.keptAs) + "\r\n" : "", doneList());
  EXPECT_EQ(Names{}, hiddenIn(in_)) << left;
  const auto lines = linesOf(errorLog());
  ASSERT_EQ(1u, lines.size()) << errorLog();
  EXPECT_NE(std::string::npos, lines[0].find("the source " + source_.string() + rename.said)) << lines[0];

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput << namesLeft();

  EXPECT_EQ(1u, outputsHolding("TI802")) << namesLeft();
  if (rename.keptAs) {
    EXPECT_FALSE(namesIn(in_).contains("x.lds")) << namesLeft();
  } else {
    EXPECT_EQ(Names{}, namesIn(in_)) << namesLeft();
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, RenamedOverTheSource, ::testing::ValuesIn(kRenamedOver),
                         [](const ::testing::TestParamInfo<RenamedOver>& info) { return info.param.label; });

// A folder nobody may change while this lasts, not even root (the
// immutable attribute); made mutable again when it goes.
class Immutable {
 public:
  explicit Immutable(const fs::path& folder) : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    made_ = set(true);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  ~Immutable() {
    if (made_) set(false);
  }
  bool made() const { return made_; }

 private:
  bool set(bool immutable) {
    int flags = 0;
    if (!folder_.valid() || ::ioctl(folder_.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ::ioctl(folder_.get(), FS_IOC_SETFLAGS, &flags) == 0;
  }

  fileio::FileDescriptor folder_;
  bool made_ = false;
};

// Written over once set aside, in a source folder made immutable meanwhile,
// so that no rename gives it back: it stays where the step set it aside
// (its leaving name, its folder of the run's own), the line says where and
// that the next run gives it back, and the next run does and converts it.
class GiveBackRefused : public RunRecords, public ::testing::WithParamInterface<StepOnTheSource> {};

TEST_P(GiveBackRefused, SaysWhereTheRecordingIsAndTheNextRunConvertsIt) {
  const StepOnTheSource& step = GetParam();
  place(step.layout);
  if (!Immutable(in_).made()) GTEST_SKIP() << "no immutable folder here (root on a disk that keeps the attribute)";
  writeOptions(step.binfilemodus);
  const Image older = recording();
  const Image newer = lumoRecording("TI802", 900);
  writeSource(older);
  std::optional<Immutable> frozen;
  const int status =
      runStoppedAt({.syscall = step.asideSyscall, .marker = step.asideMarker}, kExitConverted, older, [&] {
        {
          std::ofstream source(recordingIn(in_), std::ios::binary | std::ios::in | std::ios::out);
          source.write(reinterpret_cast<const char*>(newer.data()), static_cast<std::streamsize>(newer.size()));
        }
        frozen.emplace(in_);
      });
  frozen.reset();
  if (IsSkipped() || HasFatalFailure()) return;

  const std::string left = namesLeft();
  EXPECT_EQ(kExitConverted, status) << folder_.lastOutput << left;
  const Names aside = hiddenIn(in_);
  ASSERT_EQ(aside, namesIn(in_)) << left;
  ASSERT_EQ(1u, aside.size()) << left;
  const fs::path where = recordingIn(in_);
  EXPECT_TRUE(holds(where, newer)) << left;
  const auto lines = linesOf(errorLog());
  ASSERT_EQ(1u, lines.size()) << errorLog();
  const std::string said = "the source " + source_.string() + " changed during its conversion: it is at " +
                           where.string() + " until the next run gives it back its name";
  EXPECT_NE(std::string::npos, lines[0].find(said)) << lines[0];

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput << namesLeft();

  EXPECT_EQ(1u, outputsHolding("TI802")) << namesLeft();
  expectBackupAndNoHiddenNames(step.binfilemodus, newer, namesLeft());
}

// The steps that set the source aside by a rename: Move and Delete.
INSTANTIATE_TEST_SUITE_P(SetAside, GiveBackRefused, ::testing::Values(kStepsOnTheSource[0], kStepsOnTheSource[1]),
                         [](const ::testing::TestParamInfo<StepOnTheSource>& info) { return info.param.label; });

// Written over while the run copies it into a backup folder on another file
// system (its bytes copied, the copy not yet named): the copy does not
// count, and the recording stays for a later run, which moves the newer one.
TEST_F(RunRecords, ARecordingWrittenOverAsItIsCopiedToTheBackupFolderStays) {
  if (const std::string whyNot = mount(MountedKind::ExFat); !whyNot.empty()) GTEST_SKIP() << whyNot;
  place(kBackupFolder);
  writeOptions(0);
  const Image older = recording();
  const Image newer = lumoRecording("TI802", 900);
  ASSERT_EQ(older.size(), newer.size());
  writeSource(older);

  const int status = runStoppedAt({.syscall = "utimensat", .marker = "/bak/x\\.lds(\\.tmp)?>"}, kExitConverted, older, [&] {
    std::ofstream source(source_, std::ios::binary | std::ios::in | std::ios::out);
    source.write(reinterpret_cast<const char*>(newer.data()), static_cast<std::streamsize>(newer.size()));
  });
  if (IsSkipped() || HasFatalFailure()) return;

  const std::string left = namesLeft();
  EXPECT_EQ(kExitConverted, status) << folder_.lastOutput << left;
  EXPECT_EQ(Names{"x.csv"}, namesIn(out_)) << left;
  expectLeftForTheNextRun(newer, 0, left);
}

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
