// The GIO file starter against a desktop of the test's own: XDG folders with
// one application that records its arguments, the default for text files and
// for the scheme "qmtest".
#include "platform/desktop/file_starter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/files/file_replace.h"
#include "testsupport/eventually.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders, writes the file atomically, then sets its permissions, 0644 by
// default. A failing ASSERT_TRUE returns only from this helper.
void writeFile(const fs::path& path, const std::string& text, fs::perms permissions = fs::perms(0644)) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(writeFileAtomically(path, text));
  fs::permissions(path, permissions);
}

// GLib reads the XDG folders once, at its first use, so they are set for the
// whole program before any test runs.
class TestDesktop : public ::testing::Environment {
 public:
  // Builds a private XDG tree whose defaults send text/plain and the qmtest scheme to one recorder
  // script, then points GLib's XDG variables at it.
  void SetUp() override {
    root_.emplace();
    const fs::path& root = root_->path();
    const fs::path recorder = TestDesktop::recorder();
    writeFile(recorder,
              "#!/bin/sh\n"
              "out=\"" + calls().string() + "/$$\"\n"
              "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > \"$out.part\" && mv \"$out.part\" \"$out\"\n",
              fs::perms(0755));
    // Programs that were started record into this folder; each test empties it first.
    fs::create_directories(calls());
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Argument recorder\nExec=" + recorder.string();
    // %f hands the application a file path and %u a URI, which is why one recorder serves both
    // entries.
    writeFile(root / "data/applications/qm-text-recorder.desktop", entry + " %f\nMimeType=text/plain;\n");
    writeFile(root / "data/applications/qm-link-recorder.desktop",
              entry + " %u\nMimeType=x-scheme-handler/qmtest;\n");
    writeFile(root / "config/mimeapps.list",
              "[Default Applications]\ntext/plain=qm-text-recorder.desktop\n"
              "x-scheme-handler/qmtest=qm-link-recorder.desktop\n");
    // Content types come from the system's MIME database; applications only from here.
    fs::create_directories(root / "share");
    // The system MIME database is linked in so content types resolve; applications come only from
    // this tree.
    fs::create_directory_symlink("/usr/share/mime", root / "share/mime");
    // The config dirs point at an empty folder, so only this tree's mimeapps.list sets defaults.
    fs::create_directories(root / "config-dirs");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root / "config-dirs").c_str(), 1);
    // GIO_USE_VFS=local keeps GIO on the local file system.
    setenv("GIO_USE_VFS", "local", 1);
  }
  void TearDown() override { root_.reset(); }

  static fs::path calls() { return root_->path() / "calls"; }
  // A "#!" script that records its arguments.
  static fs::path recorder() { return root_->path() / "record-arguments"; }

 private:
  // Created in SetUp and dropped in TearDown, so the tree exists only while the tests run.
  static std::optional<testsupport::TempDir> root_;
};

std::optional<testsupport::TempDir> TestDesktop::root_;
// Registration during static initialisation makes SetUp run before any test.
const auto* const kTestDesktop = ::testing::AddGlobalTestEnvironment(new TestDesktop);

// Each line of the file without its '\n'.
std::vector<std::string> lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> result;
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

class FileStarterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records left by an earlier test would otherwise be taken as this test's start.
    for (const auto& call : fs::directory_iterator(TestDesktop::calls())) fs::remove(call.path());
  }

  // The arguments of the one started program, once it has written them.
  static std::optional<std::vector<std::string>> recordedArguments() {
    // Polls until some finished file exists and reads the first such file. A ".part" file is still
    // being written and is skipped. Nothing is returned if no file ever appears.
    std::optional<std::vector<std::string>> arguments;
    testsupport::eventually([&] {
      for (const auto& call : fs::directory_iterator(TestDesktop::calls())) {
        if (call.path().extension() == ".part") continue;
        arguments = lines(call.path());
        break;
      }
      return arguments.has_value();
    });
    return arguments;
  }

  testsupport::TempDir dir_;
  GioFileStarter starter_;
};

// For a document, the parameters are not handed on. The application receives only the absolute
// path.
TEST_F(FileStarterTest, DocumentOpensWithTheDefaultApplicationOfItsType) {
  const fs::path notes = dir_ / "Schichtnotizen 12.txt";
  writeFile(notes, "Kessel 3: Druck normal.\n");
  EXPECT_EQ(kStarted, starter_.start(notes.string(), "--ignored", kShowMaximized));
  EXPECT_EQ(std::vector<std::string>{notes.string()}, recordedArguments());
}

// Execute permission without a "#!" line does not make a file a program, so the default text
// application opens it.
TEST_F(FileStarterTest, TextWithExecutePermissionButNoProgramHeaderIsADocument) {
  const fs::path notes = dir_ / "notes.txt";
  writeFile(notes, "echo should not run\n", fs::perms(0755));
  EXPECT_EQ(kStarted, starter_.start(notes.string(), "", kShowNormal));
  EXPECT_EQ(std::vector<std::string>{notes.string()}, recordedArguments());
}

// The relative name holds shell syntax. The recorder gets exactly the absolute path, and no
// "pwned" file appears in either folder, so no shell read the name. The working folder is restored
// before the checks.
TEST_F(FileStarterTest, NoShellSeesTheFileName) {
  writeFile(dir_ / "x; touch pwned", "plain text\n");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_.path());
  const int result = starter_.start("x; touch pwned", "", kShowNormal);
  const auto recorded = recordedArguments();
  fs::current_path(previous);
  EXPECT_EQ(kStarted, result);
  EXPECT_EQ(std::vector<std::string>{(dir_ / "x; touch pwned").string()}, recorded);
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
  EXPECT_FALSE(fs::exists(previous / "pwned"));
}

TEST_F(FileStarterTest, TypeWithoutDefaultApplication) {
  // The length 12 is given because the text holds a NUL byte, which would otherwise end it early.
  writeFile(dir_ / "trace.qmraw", std::string("\x00\x01\x02\xff\xfe binary", 12));
  EXPECT_EQ(kStartNoAssociation, starter_.start((dir_ / "trace.qmraw").string(), "", kShowNormal));
}

TEST_F(FileStarterTest, LinkOpensWithTheHandlerOfItsScheme) {
  // The link, with its "$(...)" part, reaches the scheme's handler unchanged. A scheme with no
  // handler gives kStartNoAssociation.
  EXPECT_EQ(kStarted, starter_.start("qmtest:report?id=12&x=$(touch pwned)", "", kShowNormal));
  EXPECT_EQ(std::vector<std::string>{"qmtest:report?id=12&x=$(touch pwned)"}, recordedArguments());
  EXPECT_EQ(kStartNoAssociation, starter_.start("qmnohandler:report", "", kShowNormal));
}

TEST_F(FileStarterTest, ProgramGetsTheParametersAsArgumentsWithoutAShell) {
  // A program is started directly. Its parameters are split by splitParameters, so the quotes
  // group "b c" and the shell syntax stays literal.
  EXPECT_EQ(kStarted, starter_.start(TestDesktop::recorder().string(), "a \"b c\" $(touch pwned);touch pwned",
                                     kShowMinimized));
  const std::vector<std::string> expected{"a", "b c", "$(touch", "pwned);touch", "pwned"};
  EXPECT_EQ(expected, recordedArguments());
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(FileStarterTest, ProgramNamedLikeAnOptionStartsFromTheWorkingFolder) {
  // The program's name starts with "-", yet it is started from the working folder, and "--help" is
  // its only argument.
  fs::copy_file(TestDesktop::recorder(), dir_ / "-v");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_.path());
  const int result = starter_.start("-v", "--help", kShowNormal);
  fs::current_path(previous);
  EXPECT_EQ(kStarted, result);
  EXPECT_EQ(std::vector<std::string>{"--help"}, recordedArguments());
}

TEST_F(FileStarterTest, ProgramThatCannotRun) {
  const struct {
    const char* name;
    std::string content;
    int expected;
  } cases[] = {
      {"missing-interpreter", "#!/nonexistent/interpreter\n", kStartFileNotFound},
      {"damaged-program", std::string("\x7f" "ELF\x02\x01\x01 damaged", 16), kStartBadExecutable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir_ / c.name, c.content, fs::perms(0755));
    EXPECT_EQ(c.expected, starter_.start((dir_ / c.name).string(), "", kShowNormal));
  }
}

// The cases are: a missing file in an existing folder, a missing folder, a path below a regular
// file, and an empty target.
TEST_F(FileStarterTest, PathsThatCannotBeOpened) {
  writeFile(dir_ / "file", "x");
  const struct {
    std::string target;
    int expected;
  } cases[] = {
      {(dir_ / "missing.pdf").string(), kStartFileNotFound},
      {(dir_ / "no folder/missing.pdf").string(), kStartPathNotFound},
      {(dir_ / "file/below a file").string(), kStartPathNotFound},
      {"", kStartFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(c.expected, starter_.start(c.target, "", kShowNormal));
  }
}

TEST_F(FileStarterTest, UnreadableFileIsDenied) {
  // A file with no permissions is denied only to users other than root.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  writeFile(dir_ / "secret.txt", "x", fs::perms::none);
  EXPECT_EQ(kStartAccessDenied, starter_.start((dir_ / "secret.txt").string(), "", kShowNormal));
}

// Blanks and tabs split words. Quotes group words and may sit inside one, so x"y z"w becomes "xy
// zw". An empty pair of quotes gives an empty argument. An unclosed quote runs to the end. Shell
// characters stay as plain text.
TEST(SplitParameters, BlanksSplitAndQuotesGroup) {
  const struct {
    const char* parameters;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a", {"a"}},
      {"a \"b c\"", {"a", "b c"}},
      {"  a\t b  ", {"a", "b"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"x\"y z\"w", {"xy zw"}},
      {"\"open end", {"open end"}},
      {"$(rm -rf x); `id`", {"$(rm", "-rf", "x);", "`id`"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    EXPECT_EQ(c.expected, splitParameters(c.parameters));
  }
}

}  // namespace
}  // namespace qm::platform
