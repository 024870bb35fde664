// The front library loads the two inner libraries from its own folder, and
// does not load without them. This program links none of the three, and
// every load runs in a child process of its own, so the loader never reuses
// a library loaded before.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFront = VEL_FRONT_LIBRARY;
const fs::path kStandard = VEL_STANDARD_LIBRARY;
const fs::path kExtended = VEL_EXTENDED_LIBRARY;

// A folder of its own holding copies of the given libraries.
fs::path folderWith(const qm::testsupport::TempDir& dir, const std::string& name,
                    std::initializer_list<fs::path> libraries) {
  const fs::path folder = dir / name;
  fs::create_directory(folder);
  for (const fs::path& library : libraries) fs::copy_file(library, folder / library.filename());
  return folder;
}

enum LoadResult { kLoaded = 0, kNotLoaded = 1, kWrongAnswer = 2 };

// Loads the front in a child process and asks it for the type of a missing
// file, which the extended library answers with -1.
int loadInChild(const fs::path& front, const fs::path& missing) {
  const pid_t child = fork();
  if (child == 0) {
    void* library = dlopen(front.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) _exit(kNotLoaded);
    using TypeTest = int16_t (*)(const char*);
    const auto typeTest = reinterpret_cast<TypeTest>(dlsym(library, "DllVelgetTypeFile"));
    _exit(typeTest && typeTest(missing.c_str()) == -1 ? kLoaded : kWrongAnswer);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(VelFrontLoad, FindsBothInnerLibrariesInItsOwnFolder) {
  qm::testsupport::TempDir dir;
  const fs::path folder = folderWith(dir, "complete", {kFront, kStandard, kExtended});
  EXPECT_EQ(kLoaded, loadInChild(folder / kFront.filename(), dir / "missing.vds"));
}

TEST(VelFrontLoad, DoesNotLoadWithoutEitherInnerLibrary) {
  qm::testsupport::TempDir dir;
  for (const auto& [name, present] : {std::pair{"no-extended", kStandard}, {"no-standard", kExtended}}) {
    SCOPED_TRACE(name);
    const fs::path folder = folderWith(dir, name, {kFront, present});
    EXPECT_EQ(kNotLoaded, loadInChild(folder / kFront.filename(), dir / "missing.vds"));
  }
}

}  // namespace
