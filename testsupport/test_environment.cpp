// A temporary folder (TMPDIR), runtime folder (XDG_RUNTIME_DIR), state
// folder (XDG_STATE_HOME, where runs keep their records) and configuration
// folder (XDG_CONFIG_HOME, where Qt keeps dialog state and the settings
// store writes) of the test program's own, made under the shared temporary
// folder before main and removed with everything in it when the program
// ends: what the test, the programs it starts and the office they start put
// there never stays in the shared folder or the home, however the program is
// started (a preset, ctest on a build folder, the program by hand). Linked as
// an object so that it runs in every test program that links it.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

class TestFolders {
 public:
  TestFolders() {
    std::string name = (fs::temp_directory_path() / "quillmark-run-XXXXXX").string();
    if (!::mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), "cannot make " + name);
    root_ = name;
    const fs::path temporary = root_ / "tmp";
    const fs::path runtime = root_ / "runtime";
    const fs::path state = root_ / "state";
    const fs::path config = root_ / "config";
    // Tests run programs as other users too (nobody): the temporary folder is
    // open to all of them as /tmp is. A runtime folder must be its user's
    // alone, so a run as another user is given its own (ProgramFolder).
    if (::chmod(root_.c_str(), 0755) != 0 || ::mkdir(temporary.c_str(), 0700) != 0 ||
        ::chmod(temporary.c_str(), 01777) != 0 || ::mkdir(runtime.c_str(), 0700) != 0 ||
        ::mkdir(state.c_str(), 0700) != 0 || ::mkdir(config.c_str(), 0700) != 0) {
      const int error = errno;
      removeAll();
      throw std::system_error(error, std::generic_category(), "cannot set up " + root_.string());
    }
    ::setenv("TMPDIR", temporary.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }

  ~TestFolders() {
    // A forked child that ends by exit() leaves the folder to the program.
    if (::getpid() == owner_) removeAll();
  }

  TestFolders(const TestFolders&) = delete;
  TestFolders& operator=(const TestFolders&) = delete;

 private:
  void removeAll() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const pid_t owner_ = ::getpid();
  fs::path root_;
};

// Before every other static object, so that none of them sees the shared folder.
__attribute__((init_priority(101))) TestFolders testFolders;

}  // namespace
