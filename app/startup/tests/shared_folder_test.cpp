// A run in folders that other users share, as a user who is not root beside
// another user who owns recordings there or puts entries under the names the
// run gives: every step on the source ends as usual or leaves the source as
// it was, and nothing of the run ever lands inside or behind an entry of
// the other user.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>
#include <tuple>

#include "app/startup/exit_status.h"
#include "app/startup/tests/lumo_recording.h"
#include "app/startup/tests/program_folder.h"
#include "fileio/file_descriptor.h"
#include "testsupport/folder_watch.h"
#include "testsupport/intruder.h"
#include "testsupport/other_file_system.h"
#include "testsupport/temp_dir.h"

extern char** environ;

namespace qm::startup {
namespace {

namespace fs = std::filesystem;
using testsupport::Image;
using testsupport::namesIn;
using testsupport::OtherFileSystemFolder;
using Names = std::set<std::string>;

constexpr uid_t kRunner = 65534;  // nobody: the run's user and group
constexpr uid_t kOther = 4242;    // a second account of the shared folders
constexpr mode_t kSticky = S_ISVTX;

// Whose a folder is, and its mode.
struct Ownership {
  uid_t user;
  gid_t group;
  mode_t mode;
};

constexpr Ownership kRunnersFolder{kRunner, kRunner, 0755};
constexpr Ownership kRootsOpen{0, 0, 0777};
constexpr Ownership kRootsSticky{0, 0, 01777};
constexpr Ownership kGroupShare{kOther, kRunner, 02775};  // the other user's, shared with the run's group
constexpr Ownership kStickyGroupShare{kOther, kRunner, 03775};

Image recording() { return lumoRecording("TI601", 200); }

Image damagedRecording() { return damaged(recording()); }

void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// Hands an entry to a user and group with its mode; a link keeps its own.
void own(const fs::path& path, uid_t user, gid_t group, mode_t mode) {
  if (::lchown(path.c_str(), user, group) != 0) fail("cannot hand over " + path.string());
  if (!fs::is_symlink(path) && ::chmod(path.c_str(), mode) != 0) fail("cannot set the mode of " + path.string());
}

void own(const fs::path& path, const Ownership& ownership) {
  own(path, ownership.user, ownership.group, ownership.mode);
}

void makeFolder(const fs::path& path, const Ownership& ownership) {
  fs::create_directories(path);
  own(path, ownership);
}

void writeOwned(const fs::path& path, const Image& bytes, uid_t user) {
  testsupport::writeImage(path, bytes);
  own(path, user, user, 0644);
}

// An entry as it stands: what it is, whose, and what it holds (a file's
// bytes, a folder's names, a link's target and the names behind it). A FIFO
// is never opened.
struct Entry {
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t user = 0;
  std::string bytes;
  std::string target;
  Names inside;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << "inode " << entry.inode << ", mode " << std::oct << entry.mode << std::dec << ", user " << entry.user
       << ", " << entry.bytes.size() << " bytes, link to '" << entry.target << "', " << entry.inside.size()
       << " names inside";
}

std::optional<Entry> entryAt(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  Entry entry{status.st_ino, status.st_mode, status.st_uid, {}, {}, {}};
  if (S_ISREG(status.st_mode)) entry.bytes = readFile(path);
  if (S_ISLNK(status.st_mode)) entry.target = fs::read_symlink(path).string();
  std::error_code error;
  if (fs::is_directory(path, error)) entry.inside = namesIn(path);
  return entry;
}

enum class Kind { File, Folder, Link, Fifo };

// The other user's entry at `path`, open to everyone, so that a run that
// wrote into it or behind it would change it; a link leads to `theirs`.
void plant(Kind kind, const fs::path& path, const fs::path& theirs) {
  switch (kind) {
    case Kind::File:
      std::ofstream(path, std::ios::binary) << "the other user's own\n";
      break;
    case Kind::Folder:
      fs::create_directory(path);
      break;
    case Kind::Link:
      fs::create_directory_symlink(theirs, path);
      break;
    case Kind::Fifo:
      if (::mkfifo(path.c_str(), 0666) != 0) fail("cannot make the FIFO " + path.string());
      break;
  }
  own(path, kOther, kOther, kind == Kind::Folder ? 0777 : 0666);
}

// Whether this test may hand files to other users and run as kRunner.
bool mayRunAsAnotherUser(const fs::path& probe) {
  if (::geteuid() != 0 || ::chown(probe.c_str(), kOther, kOther) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(::setgroups(0, nullptr) == 0 && ::setgid(kRunner) == 0 && ::setuid(kRunner) == 0 ? 0 : 1);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program folder with its in/, out/ and backup folder bak/, all the
// running user's until a case shares one; the runs go as kRunner.
class SharedFolderRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mayRunAsAnotherUser(in_)) GTEST_SKIP() << "no unprivileged user to run as";
    for (const fs::path& folder : {folder_ / "program", folder_ / "config", in_, out_}) {
      own(folder, kRunnersFolder);
    }
    makeFolder(bak_, kRunnersFolder);
    makeFolder(theirs_, {kOther, kOther, 0777});
  }

  // The run writes its option file back: it is the running user's too.
  void writeOptions(int binfilemodus, const std::string& fileKeys = {}) {
    folder_.writeOptions("targetpathsourcefile=" + bak_.string() + "\r\n" + fileKeys, binfilemodus);
    own(folder_ / "program" / "Quillmark.ini", kRunner, kRunner, 0644);
  }

  int run(const fs::path& source, const std::string& subfolder = {}) {
    return folder_.run({"/STARTSFROMSERVICE", "/SOURCE:" + source.string(), "/SUBFOLDER:" + subfolder},
                       RunSetup{.fileSizeLimit = std::nullopt, .user = kRunner});
  }

  std::string doneList() const { return readFile(folder_ / "program" / "sourcefiledb.dat"); }

  // What each error.log line describes.
  std::vector<std::string> reportedFaults() const {
    static const std::string kDescription = "Errordescription: ";
    const std::string log = readFile(folder_ / "program" / "error.log");
    std::vector<std::string> faults;
    for (std::size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = log.substr(start, end - start);
      const auto at = line.find(kDescription);
      faults.push_back(at == std::string::npos ? line : line.substr(at + kDescription.size()));
    }
    return faults;
  }

  // What the one line of error.log describes; "" (and a failure) when it holds none or more.
  std::string theOneFault() const {
    const auto faults = reportedFaults();
    EXPECT_EQ(1u, faults.size()) << ::testing::PrintToString(faults);
    return faults.size() == 1 ? faults[0] : std::string();
  }

  // No hidden name of a run (a leaving source, a copy, a claim) stays.
  static void expectNoHiddenLeftovers(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
      for (const std::string& name : namesIn(folder)) EXPECT_FALSE(name.starts_with(".qm-")) << folder / name;
    }
  }

  ProgramFolder folder_;
  const fs::path in_ = folder_ / "in";
  const fs::path out_ = folder_ / "out";
  fs::path bak_ = folder_ / "bak";
  const fs::path theirs_ = folder_ / "theirs";  // a folder of the other user's, open to everyone
  const fs::path source_ = in_ / "x.lds";
};

// ---------------------------------------------------------------------------
// Each step on the source in each source folder, the recording the running
// user's or the other user's.

struct SourceStep {
  const char* label;
  int binfilemodus;
  bool damaged;
  bool patternNamed;      // named as its output: "$O_k"
  bool otherFileSystem;   // the backup folder under /dev/shm
  const char* keptAs;     // the source's name in in/ afterwards; nullptr: it left in/
  bool backedUp;          // in the backup folder under its own name
  const char* output;
  const char* refusal;    // how the report goes on where the system refuses the step
};

void PrintTo(const SourceStep& step, std::ostream* out) { *out << step.label; }

constexpr SourceStep kSourceSteps[] = {
    {"ErrorName", 2, true, false, false, "x.lds.Error.lds", false, "x.csv.Error.csv", "cannot be renamed to "},
    {"PatternName", 2, false, true, false, "x_k.lds", false, "x_k.csv", "cannot be renamed to "},
    {"MoveOnThisFileSystem", 0, false, false, false, nullptr, true, "x.csv", "cannot be moved to "},
    {"MoveToAnotherFileSystem", 0, false, false, true, nullptr, true, "x.csv", "cannot be moved to "},
    {"Delete", 1, false, false, false, nullptr, false, "x.csv", "cannot be deleted"},
    {"List", 2, false, false, false, "x.lds", false, "x.csv", nullptr},
};

struct FolderKind {
  const char* label;
  Ownership ownership;
};

void PrintTo(const FolderKind& folder, std::ostream* out) { *out << folder.label; }

constexpr FolderKind kSourceFolders[] = {
    {"Own0755", kRunnersFolder},
    {"Root0777", kRootsOpen},
    {"RootSticky1777", kRootsSticky},
    {"OtherUsersGroup2775", kGroupShare},
};

using SourceCase = std::tuple<SourceStep, FolderKind, uid_t>;

class SharedSourceFolder : public SharedFolderRun, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SharedSourceFolder, StepEndsAsUsualOrLeavesTheSourceAsItWas) {
  const auto& [step, folderKind, owner] = GetParam();
  SCOPED_TRACE(std::string(step.label) + " in " + folderKind.label + ", the recording of user " +
               std::to_string(owner));
  std::optional<OtherFileSystemFolder> away;
  if (step.otherFileSystem) {
    away.emplace(in_);
    if (away->path().empty()) GTEST_SKIP() << "no second file system at /dev/shm";
    bak_ = away->path() / "bak";
    makeFolder(bak_, kRunnersFolder);
  }
  own(in_, folderKind.ownership);
  writeOptions(step.binfilemodus,
               step.patternNamed ? "targetname=1\r\nsourcenamesametarget=1\r\ntargetnameformat=>$O_k\r\n" : "");
  const Image bytes = step.damaged ? damagedRecording() : recording();
  writeOwned(source_, bytes, owner);
  const auto before = entryAt(source_);

  const int status = run(source_);

  // Only a sticky folder keeps this user from renaming or removing another user's file.
  const bool refused = (folderKind.ownership.mode & kSticky) != 0 && owner != kRunner && step.refusal != nullptr;
  if (refused) {
    EXPECT_EQ(kExitConversionFailed, status) << folder_.lastOutput;
    const std::string fault = theOneFault();
    EXPECT_TRUE(fault.starts_with("the source " + source_.string() + " " + step.refusal)) << fault;
    EXPECT_EQ(Names{"x.lds"}, namesIn(in_));
    EXPECT_EQ(before, entryAt(source_));
    EXPECT_EQ("", doneList());
    EXPECT_EQ(Names{}, namesIn(bak_));
    expectNoHiddenLeftovers({in_, out_, bak_});
    return;
  }
  EXPECT_EQ(step.damaged ? kExitConversionFailed : kExitConverted, status) << folder_.lastOutput;
  EXPECT_EQ(std::vector<std::string>{}, reportedFaults());
  EXPECT_EQ(Names{step.output}, namesIn(out_));
  const Names kept = step.keptAs ? Names{step.keptAs} : Names{};
  EXPECT_EQ(kept, namesIn(in_));
  if (step.keptAs) {
    // Renamed or listed, it is the very file: same inode, owner, mode and bytes.
    EXPECT_EQ(before, entryAt(in_ / step.keptAs));
  }
  EXPECT_EQ(step.backedUp ? Names{"x.lds"} : Names{}, namesIn(bak_));
  if (step.backedUp) {
    EXPECT_TRUE(holds(bak_ / "x.lds", bytes));
  }
  const bool listed = step.binfilemodus == 2;
  if (listed) {
    EXPECT_NE(std::string::npos, doneList().find(std::string("    ") + step.keptAs + "\r\n")) << doneList();
  } else {
    EXPECT_EQ("", doneList());
  }
  expectNoHiddenLeftovers({in_, out_, bak_});

  // The step was taken: a second run of the name the source has now finds it
  // listed or gone and makes no second output.
  if (namesIn(in_) != kept) return;  // it was not: reported above
  const Names outputs = namesIn(out_);
  EXPECT_EQ(listed ? kExitAlreadyConverted : kExitStartFileMissing, run(step.keptAs ? in_ / step.keptAs : source_))
      << folder_.lastOutput;
  EXPECT_EQ(outputs, namesIn(out_));
}

INSTANTIATE_TEST_SUITE_P(SourceSteps, SharedSourceFolder,
                         ::testing::Combine(::testing::ValuesIn(kSourceSteps), ::testing::ValuesIn(kSourceFolders),
                                            ::testing::Values(kRunner, kOther)),
                         [](const ::testing::TestParamInfo<SourceCase>& info) {
                           return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label +
                                  (std::get<2>(info.param) == kRunner ? "_RunnersFile" : "_OtherUsersFile");
                         });

// Another user makes, ahead of the run, the passing-folder names an earlier
// version gave (whose run, the next process ids, a count): the run's own
// carry a random part, so the move of the other account's recording, which
// passes through one, goes as usual.
TEST_F(SharedFolderRun, PlantedPassingNamesLeaveAStepThroughThePassingFolderAsUsual) {
  own(in_, kRootsOpen);
  Names planted;
  for (pid_t pid = ::getpid(); pid < ::getpid() + 50; ++pid) {
    for (int count = 0; count < 10; ++count) {
      const std::string name = ".qm-passing-" + std::to_string(kRunner) + "-" + std::to_string(pid) + "-" +
                               std::to_string(count);
      plant(Kind::Folder, in_ / name, theirs_);
      planted.insert(name);
    }
  }
  writeOptions(0);
  const Image bytes = recording();
  writeOwned(source_, bytes, kOther);

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput;

  EXPECT_EQ(planted, namesIn(in_));
  EXPECT_TRUE(holds(bak_ / "x.lds", bytes));
  EXPECT_EQ(Names{"x.csv"}, namesIn(out_));
  EXPECT_EQ(std::vector<std::string>{}, reportedFaults());
}

// ---------------------------------------------------------------------------
// An entry of the other user's at each name the run gives in a shared folder.

enum class Outcome {
  NextNumber,       // a taken name: the run takes the next number
  SubfolderFault,   // a fault of the target: nothing converted
  ArrivesByRename,  // the output still reaches its final name by a rename
};

struct PlantedName {
  const char* label;
  bool inBackup;  // the shared folder is the backup folder, else the target folder
  const char* name;
  int binfilemodus;
  const char* subfolder;
  Outcome outcome;
  const char* numbered;  // the name the run takes instead (NextNumber)
};

void PrintTo(const PlantedName& place, std::ostream* out) { *out << place.label; }

constexpr PlantedName kPlantedNames[] = {
    {"BackupName", true, "x.lds", 0, "", Outcome::NextNumber, "x1.lds"},
    {"TargetSubfolder", false, "sub", 2, "sub/", Outcome::SubfolderFault, nullptr},
    {"BackupSubfolder", true, "sub", 0, "sub/", Outcome::SubfolderFault, nullptr},
    {"OutputName", false, "x.csv", 2, "", Outcome::NextNumber, "x1.csv"},
    {"WorkFolder", false, ".quillmark-65534", 2, "", Outcome::ArrivesByRename, nullptr},
};

struct KindName {
  Kind kind;
  const char* label;
};

void PrintTo(const KindName& kind, std::ostream* out) { *out << kind.label; }

constexpr KindName kLinkToTheirFolder{Kind::Link, "LinkToTheirFolder"};

constexpr KindName kKinds[] = {
    {Kind::File, "File"}, {Kind::Folder, "Folder"}, kLinkToTheirFolder, {Kind::Fifo, "Fifo"}};

// The rows of kPlantedNames at a subfolder level.
std::vector<PlantedName> plantedSubfolders() {
  std::vector<PlantedName> rows;
  for (const PlantedName& place : kPlantedNames) {
    if (place.outcome == Outcome::SubfolderFault) rows.push_back(place);
  }
  return rows;
}

constexpr FolderKind kRootsSharedFolders[] = {{"Sticky1777", kRootsSticky}, {"Open0777", kRootsOpen}};
// A member of the run's group plants the link: its own real folder would
// be trusted as the group is, a link never.
constexpr FolderKind kGroupShares[] = {{"OtherUsersGroup2775", kGroupShare},
                                       {"OtherUsersGroupSticky3775", kStickyGroupShare}};

using PlantedCase = std::tuple<PlantedName, KindName, FolderKind>;

class PlantedEntry : public SharedFolderRun, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedEntry, NeverReceivesTheRunsFilesAndStaysAsItWas) {
  const auto& [place, kind, sharedFolder] = GetParam();
  SCOPED_TRACE(std::string(kind.label) + " at the " + place.label + " in " + sharedFolder.label);
  const fs::path shared = place.inBackup ? bak_ : out_;
  own(shared, sharedFolder.ownership);
  const fs::path planted = shared / place.name;
  plant(kind.kind, planted, theirs_);
  const auto plantedBefore = entryAt(planted);
  writeOptions(place.binfilemodus);
  const Image bytes = recording();
  writeOwned(source_, bytes, kRunner);
  const auto sourceBefore = entryAt(source_);
  testsupport::FolderWatch target(out_);

  const int status = run(source_, place.subfolder);

  EXPECT_EQ(plantedBefore, entryAt(planted)) << "the other user's entry as it was, nothing inside or behind it";
  EXPECT_EQ(Names{}, namesIn(theirs_));
  switch (place.outcome) {
    case Outcome::NextNumber:
      EXPECT_EQ(kExitConverted, status) << folder_.lastOutput;
      EXPECT_EQ((Names{place.name, place.numbered}), namesIn(shared));
      if (place.inBackup) {
        EXPECT_TRUE(holds(bak_ / place.numbered, bytes));
        EXPECT_EQ(Names{}, namesIn(in_));
        EXPECT_EQ(Names{"x.csv"}, namesIn(out_));
      } else {
        EXPECT_NE("", readFile(out_ / place.numbered));
        EXPECT_EQ("x.lds    x.lds\r\n", doneList());
      }
      break;
    case Outcome::SubfolderFault: {
      EXPECT_EQ(kExitConversionFailed, status) << folder_.lastOutput;
      const std::string fault = theOneFault();
      EXPECT_TRUE(fault.starts_with("the subfolder " + planted.string() + " ")) << fault;
      EXPECT_EQ(sourceBefore, entryAt(source_));
      EXPECT_EQ("", doneList());
      break;
    }
    case Outcome::ArrivesByRename:
      EXPECT_EQ(kExitConverted, status) << folder_.lastOutput;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out_ / "x.csv")));
      EXPECT_NE("", readFile(out_ / "x.csv"));
      EXPECT_EQ(1u, target.arrivals().movedTo.count("x.csv")) << "the output arrived without a rename";
      break;
  }
  expectNoHiddenLeftovers({in_, out_, bak_});
}

std::string plantedCaseName(const ::testing::TestParamInfo<PlantedCase>& info) {
  return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label + "_" +
         std::get<2>(info.param).label;
}

INSTANTIATE_TEST_SUITE_P(PlantedNames, PlantedEntry,
                         ::testing::Combine(::testing::ValuesIn(kPlantedNames), ::testing::ValuesIn(kKinds),
                                            ::testing::ValuesIn(kRootsSharedFolders)),
                         plantedCaseName);

INSTANTIATE_TEST_SUITE_P(GroupShares, PlantedEntry,
                         ::testing::Combine(::testing::ValuesIn(plantedSubfolders()),
                                            ::testing::Values(kLinkToTheirFolder), ::testing::ValuesIn(kGroupShares)),
                         plantedCaseName);

// ---------------------------------------------------------------------------
// The user's own entries under names like those a run makes for itself, as
// another user who may rename in the shared folder can put them there: the
// user's next run leaves each where it is, with all it holds.

// Names of each kind a run gives its own hidden entries, also as earlier
// versions made them (whose run, and a process that no longer runs).
constexpr const char* kLookAlikeNames[] = {
    ".qm-passing-65534-31999-", ".qm-arriving-65534-31980-abcdef", ".qm-leaving-65534-31999-0-1234-x.lds-",
    ".qm-copy-65534-31999-",    ".qm-claim-31999-",                 ".qm-probe-Ab12cd",
    "quillmark-read-65534-31999-Ab12cd",
};

struct SharedPlace {
  const char* label;
  Ownership ownership;
};

void PrintTo(const SharedPlace& place, std::ostream* out) { *out << place.label; }

constexpr SharedPlace kSharedPlaces[] = {
    {"Root0777", kRootsOpen}, {"OtherUsersGroup2775", kGroupShare}, {"RootSticky1777", kRootsSticky}};

enum class Where { Source, Target, Backup };

using LookAlikeCase = std::tuple<Where, SharedPlace>;

class LookAlikeNames : public SharedFolderRun, public ::testing::WithParamInterface<LookAlikeCase> {};

TEST_P(LookAlikeNames, TheUsersEntriesUnderThemStayWithAllTheyHold) {
  const auto& [where, place] = GetParam();
  const fs::path shared = where == Where::Source ? in_ : where == Where::Target ? out_ : bak_;
  own(shared, place.ownership);
  // Under each name: a folder of the user's recordings, a folder only the
  // user may enter, a file of the user's.
  std::map<fs::path, Entry> planted;
  const auto plantAll = [&](const std::string& name, int what) {
    const fs::path at = shared / name;
    if (what == 2) {
      writeOwned(at, recording(), kRunner);
    } else {
      makeFolder(at, what == 0 ? kRunnersFolder : Ownership{kRunner, kRunner, 0700});
      writeOwned(at / (what == 0 ? "a.lds" : "private"), recording(), kRunner);
    }
    planted[at] = *entryAt(at);
    if (what != 2) planted[at / (what == 0 ? "a.lds" : "private")] = *entryAt(at / (what == 0 ? "a.lds" : "private"));
  };
  for (const char* name : kLookAlikeNames) {
    for (int what = 0; what < 3; ++what) plantAll(name + std::to_string(what), what);
  }
  plantAll(".quillmark-65534", 0);  // the user's work folder's name
  writeOptions(0);
  const Image bytes = recording();
  writeOwned(source_, bytes, kRunner);

  EXPECT_EQ(kExitConverted, run(source_)) << folder_.lastOutput;

  for (const auto& [path, before] : planted) EXPECT_EQ(before, entryAt(path)) << path;
  EXPECT_TRUE(holds(bak_ / "x.lds", bytes));
  EXPECT_NE("", readFile(out_ / "x.csv"));
  EXPECT_EQ(std::vector<std::string>{}, reportedFaults());
}

INSTANTIATE_TEST_SUITE_P(SharedFolders, LookAlikeNames,
                         ::testing::Combine(::testing::Values(Where::Source, Where::Target, Where::Backup),
                                            ::testing::ValuesIn(kSharedPlaces)),
                         [](const ::testing::TestParamInfo<LookAlikeCase>& info) {
                           const Where where = std::get<0>(info.param);
                           return std::string(where == Where::Source   ? "Source"
                                              : where == Where::Target ? "Target"
                                                                       : "Backup") +
                                  "_" + std::get<1>(info.param).label;
                         });

// ---------------------------------------------------------------------------
// Target folders every user may write, with a real subfolder in them, and a
// group share as the target: used as before.

struct TargetFolder {
  const char* label;
  Ownership target;
  std::optional<Ownership> sub;  // standing before the run
  const char* subfolder;
  const char* output;  // under out/
};

void PrintTo(const TargetFolder& folder, std::ostream* out) { *out << folder.label; }

const TargetFolder kTargetFolders[] = {
    {"RunnersSubfolderInSticky1777", kRootsSticky, kRunnersFolder, "sub/", "sub/x.csv"},
    {"RunnersSubfolderInOpen0777", kRootsOpen, kRunnersFolder, "sub/", "sub/x.csv"},
    {"RootsSubfolderInSticky1777", kRootsSticky, kRootsSticky, "sub/", "sub/x.csv"},
    {"RootsSubfolderInOpen0777", kRootsOpen, kRootsSticky, "sub/", "sub/x.csv"},
    {"OtherUsersGroup2775", kGroupShare, std::nullopt, "", "x.csv"},
    {"NewSubfolderInOtherUsersGroup2775", kGroupShare, std::nullopt, "sub/", "sub/x.csv"},
};

class SharedTargetFolder : public SharedFolderRun, public ::testing::WithParamInterface<TargetFolder> {};

TEST_P(SharedTargetFolder, IsUsedAsBefore) {
  const TargetFolder& c = GetParam();
  SCOPED_TRACE(c.label);
  own(out_, c.target);
  if (c.sub) makeFolder(out_ / "sub", *c.sub);
  writeOptions(2);
  writeOwned(source_, recording(), kRunner);

  EXPECT_EQ(kExitConverted, run(source_, c.subfolder)) << folder_.lastOutput;

  EXPECT_NE("", readFile(out_ / c.output));
  EXPECT_EQ(std::vector<std::string>{}, reportedFaults());
  EXPECT_EQ("x.lds    x.lds\r\n", doneList());
  expectNoHiddenLeftovers({in_, out_});
}

INSTANTIATE_TEST_SUITE_P(TargetFolders, SharedTargetFolder, ::testing::ValuesIn(kTargetFolders),
                         [](const ::testing::TestParamInfo<TargetFolder>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// The other user renaming a subfolder of the run's away the moment the run
// has checked it, and putting a link to their own folder in its place: the
// run goes on in the folder it checked, wherever that went, and nothing of
// it lands behind the link.

struct SwappedSubfolder {
  const char* label;
  bool inBackup;  // the backup subfolder is swapped, else the target subfolder
  int binfilemodus;
};

void PrintTo(const SwappedSubfolder& swap, std::ostream* out) { *out << swap.label; }

constexpr SwappedSubfolder kSwappedSubfolders[] = {
    {"TargetSubfolderTheSourceDeleted", false, 1},
    {"TargetSubfolderTheSourceMoved", false, 0},
    {"BackupSubfolder", true, 0},
};

class SwappedCheckedSubfolder : public SharedFolderRun, public ::testing::WithParamInterface<SwappedSubfolder> {};

TEST_P(SwappedCheckedSubfolder, IsUsedAsCheckedAndTheLinkReceivesNothing) {
  const SwappedSubfolder& c = GetParam();
  SCOPED_TRACE(c.label);
  const fs::path shared = c.inBackup ? bak_ : out_;
  own(shared, kRootsOpen);
  makeFolder(shared / "sub", kRunnersFolder);
  writeOptions(c.binfilemodus);
  const Image bytes = recording();
  writeOwned(source_, bytes, kRunner);
  std::optional<Entry> link;
  // The run's first open of the subfolder is its check.
  const testsupport::Intruder other(shared, IN_OPEN, "sub", [&] {
    fs::rename(shared / "sub", shared / "checked");
    plant(Kind::Link, shared / "sub", theirs_);
    link = entryAt(shared / "sub");
  });
  if (!other.ready()) GTEST_SKIP() << "no real-time priority for the other user";

  const int status = run(source_, "sub/");

  ASSERT_TRUE(other.acted()) << folder_.lastOutput;
  EXPECT_EQ(Names{}, namesIn(theirs_));
  EXPECT_EQ(link, entryAt(shared / "sub"));
  EXPECT_EQ(kExitConverted, status) << folder_.lastOutput;
  EXPECT_EQ(std::vector<std::string>{}, reportedFaults());
  EXPECT_EQ(Names{}, namesIn(in_));
  const fs::path outputs = out_ / (c.inBackup ? "sub" : "checked");
  EXPECT_EQ(Names{"x.csv"}, namesIn(outputs));
  EXPECT_NE("", readFile(outputs / "x.csv"));
  if (c.binfilemodus == 0) {
    const fs::path backup = bak_ / (c.inBackup ? "checked" : "sub");
    EXPECT_EQ(Names{"x.lds"}, namesIn(backup));
    EXPECT_TRUE(holds(backup / "x.lds", bytes));
  }
  expectNoHiddenLeftovers({in_, out_, bak_, shared / "checked"});
}

INSTANTIATE_TEST_SUITE_P(CheckedSubfolders, SwappedCheckedSubfolder, ::testing::ValuesIn(kSwappedSubfolders),
                         [](const ::testing::TestParamInfo<SwappedSubfolder>& info) { return info.param.label; });

// ---------------------------------------------------------------------------
// The other user swapping the backup name the moment the run gives it.

// The other user taking the backup name the moment the run gives it: the
// entry goes to "stolen" and a file of theirs takes the name. Its watch runs
// at a real-time priority on the run's processor, so it acts before the
// run's next step. One watch on the source and the backup folder, set
// before the run starts, sees every step in the order it happened: whether
// the source had already left its name when the name was taken (where the
// priority could not be had), so that the run could no longer see it.
class NameThief {
 public:
  enum class Swap { None, AfterTheSourceLeft, BeforeTheSourceLeft };

  NameThief(const fs::path& sourceFolder, const fs::path& backupFolder, std::string name, int processor)
      : folder_(backupFolder),
        name_(std::move(name)),
        watch_(processor, {{sourceFolder, IN_MOVED_FROM | IN_DELETE}, {backupFolder, IN_CREATE | IN_MOVED_TO}},
               [this](const testsupport::FolderEvent& event) { see(event); }) {}

  // Ends the watch.
  Swap stop() {
    watch_.stop();
    return swap_;
  }
  // Their file under the name, as they put it.
  const std::optional<Entry>& theirs() const { return theirs_; }

 private:
  static constexpr std::size_t kSourceFolder = 0;

  void see(const testsupport::FolderEvent& event) {
    if (done_) return;
    if (event.folder == kSourceFolder) {
      if (event.name == name_) sourceLeft_ = true;
    } else if (!taken_ && event.name == name_) {
      taken_ = take();
      done_ = !taken_;
    } else if (taken_ && event.name == "stolen") {
      // The rename's own event: whatever came before it came before the swap.
      swap_ = sourceLeft_ ? Swap::AfterTheSourceLeft : Swap::BeforeTheSourceLeft;
      done_ = true;
    }
  }

  bool take() {
    const fs::path taken = folder_ / name_;
    if (::rename(taken.c_str(), (folder_ / "stolen").c_str()) != 0) return false;
    {
      std::ofstream(taken, std::ios::binary) << "the other user's own\n";
    }
    if (::chown(taken.c_str(), kOther, kOther) != 0) return false;
    theirs_ = entryAt(taken);
    return true;
  }

  const fs::path folder_;
  const std::string name_;
  bool sourceLeft_ = false;
  bool taken_ = false;
  bool done_ = false;
  Swap swap_ = Swap::None;
  std::optional<Entry> theirs_;
  testsupport::RealTimeWatch watch_;  // last: it calls on all of the above
};

class SwappedBackupName : public SharedFolderRun, public ::testing::WithParamInterface<bool> {};

TEST_P(SwappedBackupName, IsAFaultOfTheBackupFolderAndTheSourceStays) {
  const bool otherFileSystem = GetParam();
  SCOPED_TRACE(otherFileSystem ? "backup folder under /dev/shm" : "backup folder on the source's file system");
  // Where the real-time priority cannot be had, the swap may come only after
  // the source has left its name, which no run can see: that attempt is made again.
  constexpr int kAttempts = 50;
  std::optional<OtherFileSystemFolder> away;
  if (otherFileSystem) {
    away.emplace(in_);
    if (away->path().empty()) GTEST_SKIP() << "no second file system at /dev/shm";
    bak_ = away->path() / "bak";
  }
  makeFolder(bak_, kRootsOpen);
  writeOptions(0);
  const Image bytes = recording();
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    for (const fs::path& folder : {in_, out_, bak_}) {
      for (const std::string& name : namesIn(folder)) fs::remove_all(folder / name);
    }
    fs::remove(folder_ / "program" / "error.log");
    writeOwned(source_, bytes, kRunner);
    const auto sourceBefore = entryAt(source_);
    const int processor = ::sched_getcpu();
    NameThief thief(in_, bak_, "x.lds", processor);

    const int status = [&] {
      const testsupport::PinnedTo sameProcessor(processor);
      return run(source_);
    }();

    const NameThief::Swap swap = thief.stop();
    if (swap == NameThief::Swap::AfterTheSourceLeft) continue;
    ASSERT_EQ(NameThief::Swap::BeforeTheSourceLeft, swap) << "the backup name was never taken; " << folder_.lastOutput;
    EXPECT_EQ(kExitConversionFailed, status) << folder_.lastOutput;
    const std::string fault = theOneFault();
    EXPECT_NE(std::string::npos, fault.find("another file took the name")) << fault;
    EXPECT_NE(std::string::npos, fault.find(bak_.string())) << fault;
    EXPECT_EQ(Names{"x.lds"}, namesIn(in_));
    EXPECT_EQ(sourceBefore, entryAt(source_));
    EXPECT_EQ("", doneList());
    EXPECT_EQ(thief.theirs(), entryAt(bak_ / "x.lds"));
    expectNoHiddenLeftovers({in_, out_, bak_});
    return;
  }
  FAIL() << "in " << kAttempts << " attempts the source always left its name before the backup name was taken";
}

INSTANTIATE_TEST_SUITE_P(BackupFolders, SwappedBackupName, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OnAnotherFileSystem" : "OnTheSameFileSystem";
                         });

// ---------------------------------------------------------------------------
// A start where /proc is not mounted: the program cannot find its own folder.

TEST_F(SharedFolderRun, StartWithoutProcReportsOnStandardErrorAndWritesNothingInTheCurrentFolder) {
  constexpr int kNoMountNamespace = 126;
  const testsupport::TempDir current;
  own(current.path(), kRunnersFolder);
  writeOwned(source_, recording(), kRunner);
  const fs::path output = folder_ / "no-proc-output.txt";
  const fileio::FileDescriptor outputFile(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  ASSERT_TRUE(outputFile.valid());
  std::string program = (folder_ / "program" / "Quillmark").string();
  std::string serviceStart = "/STARTSFROMSERVICE";
  std::string sourceItem = "/SOURCE:" + source_.string();
  char* const argv[] = {program.data(), serviceStart.data(), sourceItem.data(), nullptr};

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only what may run between fork and exec.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::umount2("/proc", MNT_DETACH) != 0) {
      ::_exit(kNoMountNamespace);
    }
    if (::dup2(outputFile.get(), 1) < 0 || ::dup2(outputFile.get(), 2) < 0 || ::setgroups(0, nullptr) != 0 ||
        ::setgid(kRunner) != 0 || ::setuid(kRunner) != 0 || ::chdir(current.path().c_str()) != 0) {
      ::_exit(kRunSetupFailed);
    }
    ::execve(program.c_str(), argv, environ);
    ::_exit(kRunSetupFailed);
  }
  ASSERT_GT(pid, 0);
  const int status = folder_.wait(pid);
  if (status == kNoMountNamespace) GTEST_SKIP() << "no mount namespace of its own without /proc";

  const std::string said = readFile(output);
  EXPECT_EQ(kExitConversionFailed, status) << said;
  EXPECT_NE(std::string::npos,
            said.find("the program's own folder cannot be found: /proc/self/exe cannot be read (is /proc mounted?)"))
      << said;
  EXPECT_EQ(Names{}, namesIn(current.path()));
}

}  // namespace
}  // namespace qm::startup
