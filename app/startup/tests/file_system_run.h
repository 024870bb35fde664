// Runs of the program with its source, target and backup folders on a
// mounted file system (mounted_image.h) or beside the program folder, as
// root or as another user, and runs killed (SIGKILL) at one step of their
// own, given a system's error there, or stopped there (SIGSTOP) while the
// test changes something, placed by strace.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/startup/tests/program_folder.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/mounted_image.h"

namespace qm::startup {

// Which of the source, target and backup folders lie on the mounted file system.
struct Layout {
  const char* label;
  bool source;
  bool target;
  bool backup;
};

void PrintTo(const Layout& layout, std::ostream* out);

inline constexpr Layout kAllFolders{"AllFolders", true, true, true};
inline constexpr Layout kSourceFolder{"SourceFolder", true, false, false};
inline constexpr Layout kTargetAndBackupFolders{"TargetAndBackupFolders", false, true, true};
inline constexpr Layout kBackupFolder{"BackupFolder", false, false, true};
inline constexpr Layout kAllLocal{"AllLocal", false, false, false};

// Calls of a run told by their strace lines: `count` calls of `syscall` in
// one thread, from the first whose line matches `marker` after the first
// line that matches `after` (from the run's start where empty). Where `on`
// names folders, only the calls that name one of them, by its path or an
// open descriptor, count (strace -P), so that the other threads' many calls
// elsewhere leave the count to the thread that works there.
struct TracedCalls {
  std::string syscall;
  std::string marker;
  std::string after{};
  std::vector<std::filesystem::path> on{};
  int count = 1;
};

// The program folder, and the in/, out/ and backup folder bak/ of a layout,
// each on the mounted file system or beside the program folder; the runs go
// as root, or as the user runAs names.
class FileSystemRun : public ::testing::Test {
 protected:
  using Names = std::set<std::string>;

  // "" once mounted, else why not.
  std::string mount(testsupport::MountedKind kind);
  void place(const Layout& layout);

  // The run writes to its program folder and the local folders: they become
  // the user's. What lies on the mount shows the owner the mount gives.
  void runAs(uid_t user);

  // The source x.lds in in/: the runner's, or sourceOwner_'s.
  void writeSource(const testsupport::Image& bytes);
  // Written here, as the target folder may lie on the mount: ProgramFolder's
  // option file always names out/ beside the program folder.
  void writeOptions(int binfilemodus, const std::string& fileKeys = {});

  int run(const std::filesystem::path& source);

  std::string doneList() const { return readFile(folder_ / "program" / "sourcefiledb.dat"); }
  std::string errorLog() const { return readFile(folder_ / "program" / "error.log"); }

  // The next run is killed on entering the first of `calls`: a traced run,
  // ending with `status`, tells which call of its thread that is; then
  // everything goes back to before it (the source holding `bytes`) and the
  // killed run is made. Skips where the call cannot be singled out; the
  // caller returns on IsSkipped() and HasFatalFailure().
  void killAt(const TracedCalls& calls, int status, const testsupport::Image& bytes);
  // As killAt, but the next run, left to the caller, gets the error `error`
  // (as strace names it: "EIO") from each of `calls`, as from a medium
  // pulled out.
  void failNextRunAt(const TracedCalls& calls, const std::string& error, int status,
                     const testsupport::Image& bytes);
  // As killAt, but the next run stops (SIGSTOP) once it has made the first
  // call of `calls`; `whileStopped` is done as soon as strace tells the
  // run's thread stopped there, and the run then goes on (SIGCONT): its exit
  // status, or -1 where it never stopped there (a failure).
  int runStoppedAt(const TracedCalls& calls, int status, const testsupport::Image& bytes,
                   const std::function<void()>& whileStopped);

  // The names in in/, out/ and bak/, for failure messages.
  std::string namesLeft() const;
  // bak/ holds the recording `bytes` alone where the step moves the source
  // there (binfilemodus 0), else nothing; no hidden name of a run stays in
  // in/, out/ or bak/. `left` goes with the failure messages.
  void expectBackupAndNoHiddenNames(int binfilemodus, const testsupport::Image& bytes,
                                    const std::string& left = {}) const;
  // A run's hidden names (.qm-*, .quillmark-*) in a folder.
  static Names hiddenIn(const std::filesystem::path& folder);

  ProgramFolder folder_;
  std::optional<testsupport::MountedImage> card_;  // after folder_: unmounted before its folder goes
  std::filesystem::path in_;
  std::filesystem::path out_;
  std::filesystem::path bak_;
  std::filesystem::path source_;
  std::optional<uid_t> runner_;
  std::optional<uid_t> sourceOwner_;
  std::map<std::string, std::optional<std::string>> environment_;  // over ProgramFolder's
  std::chrono::seconds runLimit_ = kRunLimit;

 private:
  // The traced run and the state before it again, as killAt says; the next
  // run then gets strace's inject `action` on `calls`, and traces as
  // `output` says (strace's options).
  void injectIntoNextRun(const TracedCalls& calls, const std::string& action, int status,
                         const testsupport::Image& bytes, const std::string& output = "-o /dev/null");
  // The program's arguments and setup for a run of `source`.
  static std::vector<std::string> arguments(const std::filesystem::path& source);
  RunSetup setup() const;
  // The next run goes under strace with `options`.
  void traceNextRun(const std::string& options);
  // Which call of `calls.syscall` in its thread is the first of `calls`; 0
  // when none, or when another thread makes as many.
  static int occurrence(const std::filesystem::path& trace, const TracedCalls& calls);
  // Back to the state before the first run.
  void startAfresh(const testsupport::Image& bytes);
  // Entries on the mount keep the owner the mount shows.
  void handOver(const std::filesystem::path& path, std::optional<uid_t> user) const;
  void handOver(const std::filesystem::path& path) const { handOver(path, runner_); }
};

}  // namespace qm::startup
