// File operations: never overwrite, report a missing source, split paths.
#include "app/services/files/cls_apifile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/services/program/tests/test_context.h"
#include "platform/files/file_replace.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::services {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh TestContext whose folder holds all its files; files is built from that
// context, so it must stay declared after context.
class ClsApiFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return context.folder() + "/" + name; }
  // Creates the parent folders before writing and returns the full path, so a call can serve
  // directly as a source argument.
  std::string make(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(path(name)).parent_path());
    EXPECT_TRUE(platform::writeFileAtomically(path(name), bytes));
    return path(name);
  }
  // A missing file reads as "<missing>", which no test writes, so a vanished file fails the
  // comparison instead of matching an empty text.
  std::string bytes(const std::string& name) { return platform::readWholeFile(path(name)).value_or("<missing>"); }

  TestContext context;
  Cls_APIFile files{*context};
};

// Copies keep the source, never touch an existing target, and create a missing destination folder
// with all its parents.
TEST_F(ClsApiFileTest, CopyNeverOverwritesAndCreatesTheFolder) {
  const std::string source = make("in/report.CSV", "new");
  make("out/report.CSV", "taken");
  make("out/report1.CSV", "taken too");
  // out already holds report.CSV and report1.CSV, so the copy takes the first free number, 2,
  // placed before the extension.
  EXPECT_EQ(path("out/report2.CSV"), files.CopyFile(source, path("out")));
  EXPECT_EQ(path("new/deep/report.CSV"), files.CopyFile(source, path("new/deep")));
  EXPECT_EQ("taken", bytes("out/report.CSV"));
  EXPECT_EQ("taken too", bytes("out/report1.CSV"));
  EXPECT_EQ("new", bytes("out/report2.CSV"));
  EXPECT_EQ("new", bytes("new/deep/report.CSV"));
  EXPECT_EQ("new", bytes("in/report.CSV"));
}

// make recreates a.vds before each move, and the last check shows that every move removed its
// source.
TEST_F(ClsApiFileTest, MoveNeverOverwrites) {
  make("out/a.vds", "taken");
  // The destination names an existing file, so the number goes into that name: a1.vds.
  EXPECT_EQ(path("out/a1.vds"), files.MoveFile(make("a.vds", "first"), path("out/a.vds")));
  // A folder as destination keeps the source name; a.vds and a1.vds are taken by now, so it
  // becomes a2.vds.
  EXPECT_EQ(path("out/a2.vds"), files.MoveFile(make("a.vds", "second"), path("out")));
  EXPECT_EQ(path("backup/2024/a.vds"), files.MoveFile(make("a.vds", "third"), path("backup/2024/a.vds")));
  // A trailing slash marks a destination folder that does not exist yet: it is created and the
  // file keeps its own name.
  EXPECT_EQ(path("new/a.vds"), files.MoveFile(make("a.vds", "fourth"), path("new/")));
  EXPECT_EQ("taken", bytes("out/a.vds"));
  EXPECT_EQ("first", bytes("out/a1.vds"));
  EXPECT_EQ("second", bytes("out/a2.vds"));
  EXPECT_EQ("third", bytes("backup/2024/a.vds"));
  EXPECT_EQ("fourth", bytes("new/a.vds"));
  EXPECT_FALSE(fs::exists(path("a.vds")));
}

// When the target is taken, the number goes before the extension and the extension comes out in
// lower case (report.CSV gives report1.csv); a dot in a folder name such as v.1 is not taken as an
// extension.
TEST_F(ClsApiFileTest, RenameNumbersATakenTarget) {
  struct Case {
    const char* target;
    std::vector<const char*> taken;
    const char* used;
  } cases[] = {
      {"report.csv", {}, "report.csv"},
      {"report.CSV", {"report.CSV"}, "report1.csv"},
      {"report.CSV", {"report.CSV", "report1.csv"}, "report2.csv"},
      {"report", {"report"}, "report1"},
      {"v.1/report", {"v.1/report"}, "v.1/report1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Each case gets its own context, so files from an earlier case cannot take a name.
    TestContext fresh;
    Cls_APIFile api(*fresh);
    const auto at = [&](const std::string& name) { return fresh.folder() + "/" + name; };
    fs::create_directories(fs::path(at(c.target)).parent_path());
    for (const char* name : c.taken) ASSERT_TRUE(platform::writeFileAtomically(at(name), "taken"));
    ASSERT_TRUE(platform::writeFileAtomically(at("source.tmp"), "output"));
    std::string target = at(c.target);
    // RenameFile writes the name it actually used back into target.
    ASSERT_TRUE(api.RenameFile(at("source.tmp"), target));
    EXPECT_EQ(at(c.used), target);
    EXPECT_EQ("output", platform::readWholeFile(target).value_or(""));
    for (const char* name : c.taken) EXPECT_EQ("taken", platform::readWholeFile(at(name)).value_or(""));
  }
}

// Every operation fails on a missing source and creates nothing, not even the destination folder.
TEST_F(ClsApiFileTest, MissingSourceIsReportedAndNothingHappens) {
  const std::string missing = path("gone.vds");
  std::string target = path("t.csv");
  EXPECT_FALSE(files.CopyFile(missing, path("out")));
  EXPECT_FALSE(files.MoveFile(missing, path("out")));
  EXPECT_FALSE(files.DeleteFile(missing));
  EXPECT_FALSE(files.RenameFile(missing, target));
  EXPECT_FALSE(files.DeleteComfort(missing, false));
  EXPECT_FALSE(fs::exists(path("out")));
  const std::string log = context.errorLog();
  for (const std::string text :
       {"APIFileOperations.CopyFile cannot execute because the file to copy from (",
        "APIFileOperations.MoveFile cannot execute because the file to move (",
        "APIFileOperations.DeleteFile cannot execute because the file to be deleted (",
        "APIFileOperations.RenameFile cannot execute because the file to be renamed ("}) {
    // Each line carries the missing path in parentheses and an empty error source.
    EXPECT_NE(std::string::npos, log.find(text + missing + ") cannot be found. ; Errorsource: ;")) << text;
  }
  // Five failing calls yield four alerts, one for each text checked above.
  EXPECT_EQ(4u, context.alerts().shown.size());
}

// XDG_DATA_HOME points into the test folder, so the trash is made there: DeleteComfort with true
// moves the file to Trash/files and writes a .trashinfo beside it under Trash/info, while false
// deletes it for good.
TEST_F(ClsApiFileTest, DeletionsForGoodOrToTheTrash) {
  testsupport::ScopedEnv data("XDG_DATA_HOME", path("data"));
  EXPECT_TRUE(files.DeleteFile(make("a.csv", "a")));
  EXPECT_TRUE(files.DeleteComfort(make("b.csv", "b"), false));
  EXPECT_TRUE(files.DeleteComfort(make("c.csv", "c"), true));
  EXPECT_FALSE(fs::exists(path("a.csv")));
  EXPECT_FALSE(fs::exists(path("b.csv")));
  EXPECT_FALSE(fs::exists(path("c.csv")));
  EXPECT_EQ("c", bytes("data/Trash/files/c.csv"));
  EXPECT_TRUE(fs::exists(path("data/Trash/info/c.csv.trashinfo")));
}

TEST_F(ClsApiFileTest, MakeFolderPathAndFileExists) {
  EXPECT_TRUE(files.MakeFolderPath(path("a/b/c")));
  EXPECT_TRUE(fs::is_directory(path("a/b/c")));
  // Creating a folder that already exists succeeds, with or without a trailing slash.
  EXPECT_TRUE(files.MakeFolderPath(path("a/b/c/")));
  const std::string file = make("plain", "x");
  // A folder cannot be made below a plain file, and an empty path fails.
  EXPECT_FALSE(files.MakeFolderPath(file + "/sub"));
  EXPECT_FALSE(files.MakeFolderPath(""));
  EXPECT_TRUE(files.FileExists(file));
  // A folder does not count as a file for FileExists.
  EXPECT_FALSE(files.FileExists(path("a")));
  EXPECT_FALSE(files.FileExists(path("none")));
}

TEST(ClsApiFilePaths, Splitting) {
  // True lowers the extension's case and false keeps it.
  EXPECT_EQ("vds", Cls_APIFile::GetFileExtension("/data/file.VDS", true));
  EXPECT_EQ("VDS", Cls_APIFile::GetFileExtension("/data/file.VDS", false));
  // Without an extension the whole path comes back, not an empty text; a dot in a folder name does
  // not count, nor does a trailing dot.
  EXPECT_EQ("/data/file", Cls_APIFile::GetFileExtension("/data/file", true));
  EXPECT_EQ("/data.d/file", Cls_APIFile::GetFileExtension("/data.d/file", false));
  EXPECT_EQ("file.", Cls_APIFile::GetFileExtension("file.", false));
  EXPECT_EQ("/data/file", Cls_APIFile::GetFileNoExtension("/data/file.vds"));
  EXPECT_EQ("/data.d/file", Cls_APIFile::GetFileNoExtension("/data.d/file"));
  EXPECT_EQ("file.vds", Cls_APIFile::GetFileName("file.vds"));
  EXPECT_EQ("file.vds", Cls_APIFile::GetFileName("/data/file.vds"));
  EXPECT_EQ("", Cls_APIFile::GetFileName("/data/"));
  // Only the last extension is removed from the name.
  EXPECT_EQ("file.tar", Cls_APIFile::GetFileNameNoExtension("/data/file.tar.vds"));
  EXPECT_EQ("/data", Cls_APIFile::GetFilePath("/data/file.vds", true));
  // False drops the leading slash, so /data becomes data.
  EXPECT_EQ("data", Cls_APIFile::GetFilePath("/data/file.vds", false));
  EXPECT_EQ("/", Cls_APIFile::GetFilePath("/data/", true));
  // A bare name has no folder part and comes back whole.
  EXPECT_EQ("file.vds", Cls_APIFile::GetFilePath("file.vds", true));
  EXPECT_EQ("/", Cls_APIFile::GetDrive("/data/x", true));
  EXPECT_EQ("", Cls_APIFile::GetDrive("/data/x", false));
}

// HOME is a temporary folder and XDG_CONFIG_HOME is unset, so the .config folder is looked for
// under HOME. Folders come back with a trailing slash, and an id without a folder gives an empty
// text.
TEST(ClsApiFilePaths, SpecialFolders) {
  testsupport::TempDir home;
  testsupport::ScopedEnv setHome("HOME", home.path().string());
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  fs::create_directories(home / ".config");
  EXPECT_EQ(home.path().string() + "/", Cls_APIFile::GetSpecialFolderPath(0x0028));
  EXPECT_EQ(home.path().string() + "/.config/", Cls_APIFile::GetSpecialFolderPath(0x001A));
  EXPECT_EQ("", Cls_APIFile::GetSpecialFolderPath(0x0005));  // no Documents folder
  EXPECT_EQ("", Cls_APIFile::GetSpecialFolderPath(0x7FFF));

  testsupport::ScopedEnv temp("TMPDIR", home.path().string() + "/");
  // TMPDIR's trailing slash is dropped from the result, and an id with no folder gives an empty
  // text.
  EXPECT_EQ(home.path().string(), Cls_APIFile::GetWindowsSpecialFolder(2));
  EXPECT_EQ("", Cls_APIFile::GetWindowsSpecialFolder(0));
}

// The temporary folder a variable names serves where it is the user's own
// or a sticky one of the user's or root's, as /tmp; else /tmp serves: root
// with another user's (as `sudo -E` passes a pam_tmpdir folder) makes
// nothing there.
TEST(ClsApiFilePaths, TheTemporaryFolderIsTheUsersOwnOrAStickyOne) {
  constexpr uid_t kNobody = 65534;
  testsupport::TempDir dir;
  // Makes a folder with the given mode; chown runs only for a foreign owner, because only root may
  // give a folder away.
  const auto folder = [&](const char* name, mode_t mode, uid_t owner) {
    fs::create_directory(dir / name);
    EXPECT_EQ(0, ::chmod((dir / name).c_str(), mode));
    if (owner != ::geteuid()) {
      EXPECT_EQ(0, ::chown((dir / name).c_str(), owner, owner));
    }
    return (dir / name).string();
  };
  const bool asRoot = ::geteuid() == 0;
  const std::string own = folder("own", 0700, ::geteuid());
  const std::string sticky = folder("sticky", 01777, ::geteuid());
  // Another user's folders can be made by root only.
  const std::string others = asRoot ? folder("others", 0700, kNobody) : own;
  const std::string othersSticky = asRoot ? folder("others-sticky", 01777, kNobody) : own;
  // A plain file, to show that a variable naming something other than a folder falls back to /tmp.
  std::ofstream(dir / "file") << "no folder";
  const struct {
    const char* label;
    std::optional<std::string> named;
    std::string expected;
  } cases[] = {
      {"the user's own", own + "/", own},
      {"a sticky one", sticky, sticky},
      {"another user's", others, asRoot ? "/tmp" : own},
      {"a sticky one of another user's", othersSticky, asRoot ? "/tmp" : own},
      {"a missing one", (dir / "missing").string(), "/tmp"},
      {"a file", (dir / "file").string(), "/tmp"},
      {"none", std::nullopt, "/tmp"},
  };
  // The other temporary-folder variables are cleared so that only TMPDIR decides each case.
  testsupport::ScopedEnv tmp("TMP", std::nullopt);
  testsupport::ScopedEnv temp("TEMP", std::nullopt);
  testsupport::ScopedEnv tempDir("TEMPDIR", std::nullopt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A nullopt value unsets TMPDIR, which is the "none" case.
    testsupport::ScopedEnv named("TMPDIR", c.named);
    EXPECT_EQ(c.expected, Cls_APIFile::GetWindowsSpecialFolder(2));
  }
}

}  // namespace
}  // namespace qm::services
