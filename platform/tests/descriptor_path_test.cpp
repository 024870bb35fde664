// Paths through an open folder descriptor: they keep reaching the folder that
// was opened when its name is renamed away or taken by a link, name this
// process as the mounted /proc does, and are checked before another program
// is handed one.
#include "platform/held_files/descriptor_path.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "fileio/file_descriptor.h"
#include "fileio/posix_file.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

// O_DIRECTORY makes the open fail unless the path is a folder, and O_CLOEXEC keeps the descriptor
// out of any program this one executes; callers check valid() before relying on it.
fileio::FileDescriptor openFolder(const fs::path& folder) {
  return fileio::FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// An empty optional becomes the word "none", so a passing check reads as plain text and EXPECT_EQ
// can compare it.
std::string faultText(const std::optional<std::system_error>& fault) { return fault ? fault->what() : "none"; }

// Runs `body` in a forked child and hands back what it returned.
std::string inChild(const std::function<std::string()>& body) {
  // The pipe carries the child's text back to the parent; each side closes the end it does not
  // use, so readAll in the parent sees end of file once the child exits.
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    // _exit after writing skips the atexit handlers and stdio flushing that the child inherited
    // from the test process.
    const std::string text = body();
    fileio::writeAll(answer[1], text);
    ::_exit(0);
  }
  ::close(answer[1]);
  // Reading comes before waitpid, so a child that writes more than the pipe holds is never left
  // blocked while the parent waits for it.
  std::string text = fileio::readAll(answer[0]).value_or("unreadable");
  ::close(answer[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

// The folder is opened before its name changes hands, so only a path through the descriptor, not
// through the name, can still reach it.
TEST(DescriptorPath, ReachesTheOpenedFolderWhateverBecomesOfItsName) {
  testsupport::TempDir dir;
  fs::create_directories(dir / "work");
  fs::create_directories(dir / "elsewhere");
  const fileio::FileDescriptor folder = openFolder(dir / "work");
  ASSERT_TRUE(folder.valid());
  // Renaming the folder away and putting a link to another folder at its old name means a path
  // resolved by name would land in "elsewhere".
  fs::rename(dir / "work", dir / "away");
  fs::create_directory_symlink(dir / "elsewhere", dir / "work");

  std::ofstream(descriptorPath(folder.get(), "book.xlsx")) << "filled";
  EXPECT_TRUE(fs::exists(dir / "away" / "book.xlsx"));
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

// descriptorOf maps the parent of its own path back to 7 and gives -1 for anything else: a plain
// folder, another process's descriptor path, the full file path, the folder path with an extra
// character, and the empty string.
TEST(DescriptorPath, TellsItsOwnFolderFromAnyOther) {
  const std::string path = descriptorPath(7, "book.xlsx");
  EXPECT_EQ(7, descriptorOf(fs::path(path).parent_path()));
  const std::string others[] = {"/tmp", "/proc/1/fd/7", path, fs::path(path).parent_path().string() + "x", ""};
  for (const std::string& other : others) {
    EXPECT_EQ(-1, descriptorOf(other)) << other;
  }
}

TEST(DescriptorPath, NamesThisProcessAsTheMountedProcDoes) {
  // The expected pid comes from the /proc/self link, so the path carries the number the mounted
  // /proc uses, not the text "self".
  EXPECT_EQ("/proc/" + fs::read_symlink("/proc/self").string() + "/fd/7/book.xlsx", descriptorPath(7, "book.xlsx"));

  // In a PID namespace of its own, with this /proc still mounted, a process
  // is 1 to itself and another number to /proc.
  testsupport::TempDir dir;
  const fileio::FileDescriptor folder = openFolder(dir.path());
  ASSERT_TRUE(folder.valid());
  // unshare(CLONE_NEWPID) moves only children forked afterwards into the new namespace, so the
  // inner child is the process that is pid 1 to itself.
  const std::string seen = inChild([&] {
    if (::unshare(CLONE_NEWPID) != 0) return std::string("no namespace: ") + std::strerror(errno);
    return inChild([&] {
      const std::string path = descriptorPath(folder.get(), "book.xlsx");
      struct stat reached {};
      struct stat opened {};
      // Inode and device numbers show whether the path reaches the very folder the descriptor
      // holds.
      const bool same = ::stat(fs::path(path).parent_path().c_str(), &reached) == 0 &&
                        ::fstat(folder.get(), &opened) == 0 && reached.st_ino == opened.st_ino &&
                        reached.st_dev == opened.st_dev;
      const bool named = path == "/proc/" + fs::read_symlink("/proc/self").string() + "/fd/" +
                                     std::to_string(folder.get()) + "/book.xlsx";
      // All findings go into one string, so a single starts_with check covers them; the path comes
      // last for the failure message.
      return "pid " + std::to_string(::getpid()) + (named ? ", named as /proc/self" : ", named otherwise") +
             (same ? ", reaches the folder, " : ", reaches another, ") + faultText(descriptorPathFault(folder.get())) +
             "; " + path;
    });
  });
  // Making a PID namespace needs privileges the test may lack.
  if (seen.starts_with("no namespace")) GTEST_SKIP() << seen;
  EXPECT_TRUE(seen.starts_with("pid 1, named as /proc/self, reaches the folder, none; /proc/")) << seen;
}

TEST(DescriptorPath, CheckPassesForAnOpenFolderInThisProcessAndAForkedOne) {
  testsupport::TempDir dir;
  fs::create_directory(dir / "child");
  const fileio::FileDescriptor folder = openFolder(dir.path());
  ASSERT_TRUE(folder.valid());
  EXPECT_EQ("none", faultText(descriptorPathFault(folder.get())));
  // A forked child is named by its own pid: a folder only it holds passes.
  EXPECT_EQ("none", inChild([&] {
              const fileio::FileDescriptor own = openFolder(dir / "child");
              return faultText(descriptorPathFault(own.get()));
            }));
}

// A process whose descriptor of the same number is another folder, until
// the test lets it go.
class OtherHolder {
 public:
  // The child puts another folder at the same descriptor number, reports through the ready pipe,
  // then blocks reading release_ until every write end is closed.
  OtherHolder(int number, const fs::path& otherFolder) {
    int ready[2];
    // If a pipe fails, pid_ stays -1, so ready() is false and the destructor waits for no child.
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);
      const int other = ::open(otherFolder.c_str(), O_RDONLY | O_DIRECTORY);
      ::dup2(other, number);
      fileio::writeAll(ready[1], "ready");
      ::close(ready[1]);
      char c;
      while (::read(release_[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    // readAll ends only when the child closes its copy of ready[1], which happens after dup2, so
    // the number is taken before the constructor returns.
    readyText_ = fileio::readAll(ready[0]).value_or("");
    ::close(ready[0]);
  }
  // Closing the last write end lets the child's read return 0, ending its loop so waitpid can reap
  // it.
  ~OtherHolder() {
    ::close(release_[1]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  bool ready() const { return readyText_ == "ready"; }
  std::string pid() const { return std::to_string(pid_); }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  std::string readyText_;
};

TEST(DescriptorPath, CheckRefusesInWords) {
  testsupport::TempDir dir;
  fs::create_directory(dir / "work");
  fs::create_directory(dir / "other");
  fs::create_directory(dir / "no-proc");
  const fileio::FileDescriptor folder = openFolder(dir / "work");
  ASSERT_TRUE(folder.valid());
  const std::string number = std::to_string(folder.get());
  // /proc/<holder>/fd/<number> then names a real folder, but not the one this process opened.
  const OtherHolder holder(folder.get(), dir / "other");
  ASSERT_TRUE(holder.ready());
  // Every refusal starts with this text, then the reason, then ": " and further detail, so only
  // the start is compared.
  const std::string prefix = "the office cannot reach the work folder through /proc: ";

  const struct {
    const char* label;
    std::function<std::optional<std::system_error>()> check;
    std::string why;
  } cases[] = {
      {"another process's descriptor of that number",
       [&] { return descriptorPathFault(folder.get(), "/proc", holder.pid()); },
       "/proc/" + holder.pid() + "/fd/" + number + " is not this program's descriptor (another PID namespace?)"},
      {"a pid no process has", [&] { return descriptorPathFault(folder.get(), "/proc", "0"); },
       "/proc/0/fd/" + number + " is not this program's descriptor (another PID namespace?)"},
      {"no /proc mounted there", [&] { return descriptorPathFault(folder.get(), dir / "no-proc", "self"); },
       (dir / "no-proc").string() + " is not mounted"},
      {"a closed descriptor", [&] { return descriptorPathFault(-1); }, "descriptor -1 is not open"},
  };
  // Each case passes the folder descriptor, a /proc root and pid text, or a closed descriptor, and
  // must name its own reason after the prefix.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(faultText(c.check()).starts_with(prefix + c.why + ": ")) << faultText(c.check());
  }

  // A program that may not be dumped: others may not read its /proc entry.
  const std::string undumpable = inChild([&] {
    ::prctl(PR_SET_DUMPABLE, 0);
    // The undumpable flag is set in a forked child, so the test process itself stays dumpable.
    return faultText(descriptorPathFault(folder.get()));
  });
  EXPECT_TRUE(undumpable.starts_with(prefix +
                                     "this program is not dumpable, so other programs may not read its /proc entry"))
      << undumpable;
}

}  // namespace
}  // namespace qm::platform
