// Every reader export that opens a file by path reads the held source while
// a conversion runs, and only the source: other paths, and every call after
// the conversion, go through as they are.
#include "app/engine/frame/held_source_reads.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "app/engine/tests/engine_test_context.h"
#include "fileio/file_descriptor.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;
using testing::EngineTestContext;
using testing::fileText;

// An export that opens by path: a fake of it that records what it was
// handed, and a call of it as a binding makes.
struct PathExport {
  const char* name;
  std::function<void(EngineContext&, std::string& opened)> fake;
  std::function<void(EngineContext&, const std::string& path)> call;
};

const PathExport kPathExports[] = {
    {"DllQNOpenReadFile",
     [](EngineContext& e, std::string& opened) {
       e.qnFunctions.DllQNOpenReadFile = [&opened](const char* path, std::uint32_t*) {
         opened = path;
         return 0;
       };
     },
     [](EngineContext& e, const std::string& path) {
       std::uint32_t handle = 0;
       e.qnFunctions.DllQNOpenReadFile(path.c_str(), &handle);
     }},
    {"DllVelopenReadFile",
     [](EngineContext& e, std::string& opened) {
       e.velFunctions.DllVelopenReadFile = [&opened](const char* path, std::uint32_t*) {
         opened = path;
         return 0;
       };
     },
     [](EngineContext& e, const std::string& path) {
       std::uint32_t handle = 0;
       e.velFunctions.DllVelopenReadFile(path.c_str(), &handle);
     }},
    {"DllVelgetTypeFile",
     [](EngineContext& e, std::string& opened) {
       e.velFunctions.DllVelgetTypeFile = [&opened](const char* path) {
         opened = path;
         return std::int16_t{0};
       };
     },
     [](EngineContext& e, const std::string& path) { e.velFunctions.DllVelgetTypeFile(path.c_str()); }},
    {"DllSorrelOpenReadFile",
     [](EngineContext& e, std::string& opened) {
       e.sorrelFunctions.DllSorrelOpenReadFile = [&opened](const char* path, std::uint32_t*) {
         opened = path;
         return 0;
       };
     },
     [](EngineContext& e, const std::string& path) {
       std::uint32_t handle = 0;
       e.sorrelFunctions.DllSorrelOpenReadFile(path.c_str(), &handle);
     }},
    {"DllLumoopenReadFile",
     [](EngineContext& e, std::string& opened) {
       e.lumoFunctions.DllLumoopenReadFile = [&opened](const char* path, std::uint32_t*) {
         opened = path;
         return 0;
       };
     },
     [](EngineContext& e, const std::string& path) {
       std::uint32_t handle = 0;
       e.lumoFunctions.DllLumoopenReadFile(path.c_str(), &handle);
     }},
    {"DllTealopenReadFile",
     [](EngineContext& e, std::string& opened) {
       e.tealFunctions.DllTealopenReadFile = [&opened](const char* path, std::int32_t*, std::uint32_t*) {
         opened = path;
         return 0;
       };
     },
     [](EngineContext& e, const std::string& path) {
       std::int32_t blocks = 0;
       std::uint32_t handle = 0;
       e.tealFunctions.DllTealopenReadFile(path.c_str(), &blocks, &handle);
     }},
};

TEST(HeldSourceReads, EveryExportThatOpensByPathReadsTheHeldSource) {
  testsupport::TempDir dir;
  const fs::path source = dir / "RUN0815.sdf";
  std::ofstream(source, std::ios::binary) << "older recording";
  const fileio::FileDescriptor held(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(held.valid());
  std::ofstream(dir / "incoming", std::ios::binary) << "newer recording";
  fs::rename(dir / "incoming", source);
  const std::string other = (dir / "other.sdf").string();

  for (const PathExport& entry : kPathExports) {
    SCOPED_TRACE(entry.name);
    EngineTestContext engine;
    std::string opened;
    entry.fake(*engine, opened);
    {
      const HeldSourceReads reads(*engine, source.string(), held.get(), dir.path());
      entry.call(*engine, source.string());
      EXPECT_EQ("RUN0815.sdf", fs::path(opened).filename()) << "a reader tells the format by the extension";
      EXPECT_EQ("older recording", fileText(opened));
      entry.call(*engine, other);
      EXPECT_EQ(other, opened);
    }
    entry.call(*engine, source.string());
    EXPECT_EQ(source.string(), opened) << "restored when the conversion ends";
  }
}

// The system clears the runtime folder: a killed run's read path goes there
// where the user has one of their own, else to the temporary folder. Nothing
// goes into another's runtime folder (root's run with a user's, as
// `sudo -E` passes it), nor one others may enter, nor a link (which Qt
// refuses as a runtime folder too).
TEST(HeldSourceReads, TheReadPathLiesInTheRuntimeFolderWhereThereIsOneOfTheUsersOwn) {
  constexpr uid_t kNobody = 65534;
  testsupport::TempDir dir;
  for (const char* folder : {"tmp", "runtime", "open", "others"}) fs::create_directory(dir / folder);
  fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(dir / "open", fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
  fs::permissions(dir / "others", fs::perms::owner_all, fs::perm_options::replace);
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(0, ::chown((dir / "others").c_str(), kNobody, kNobody));
  }
  fs::create_directory_symlink(dir / "runtime", dir / "link");
  std::ofstream(dir / "file") << "no folder";
  const testsupport::ScopedEnv temporary("TMPDIR", (dir / "tmp").string());
  const struct {
    const char* label;
    std::optional<std::string> runtime;
    fs::path expected;
  } cases[] = {
      {"a runtime folder", (dir / "runtime").string(), dir / "runtime"},
      {"none", std::nullopt, dir / "tmp"},
      {"a relative path", "runtime", dir / "tmp"},
      {"a missing folder", (dir / "missing").string(), dir / "tmp"},
      {"a file", (dir / "file").string(), dir / "tmp"},
      {"a folder others may write", (dir / "open").string(), dir / "tmp"},
      {"a link to the user's", (dir / "link").string(), dir / "tmp"},
      {"another user's", (dir / "others").string(), asRoot ? dir / "tmp" : dir / "others"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(c.expected, heldReadsFolder());
  }
}

}  // namespace
}  // namespace qm::engine
