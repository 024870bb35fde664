// The INI file class on real files.
#include "app/services/ini_registry/cls_ini.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::services {
namespace {

using platform::readWholeFile;
using platform::writeFileAtomically;
using testsupport::TempDir;

// Each test gets a fresh temporary folder. dir is declared before file and ini, so it exists when
// they are initialized. The program location names the same folder and "Quillmark", so the default
// file equals file.
class ClsIniTest : public ::testing::Test {
 protected:
  ClsIniTest() { ini.setINIFile(file); }

  void given(const std::string& text) { ASSERT_TRUE(writeFileAtomically(file, text)); }
  // "<missing>" tells an absent file apart from an empty one.
  std::string text() const { return readWholeFile(file).value_or("<missing>"); }

  TempDir dir;
  std::string file = (dir / "Quillmark.ini").string();
  clsINI ini{platform::ProgramLocation{dir.path().string(), "Quillmark"}};
};

TEST_F(ClsIniTest, DefaultFileFollowsTheProgramName) {
  // The ".EXE" suffix is dropped, and a root folder does not double the slash.
  EXPECT_EQ("/opt/qm/Quillmark.ini", clsINI({"/opt/qm", "Quillmark.EXE"}).INIFile());
  EXPECT_EQ("/Quillmark.ini", clsINI({"/", "Quillmark"}).INIFile());
  ini.ResetINIFilePath();
  EXPECT_EQ(file, ini.INIFile());
  EXPECT_EQ("", ini.DefaultReturnValue());
}

TEST_F(ClsIniTest, ReadsFollowTheLayoutRules) {
  given(
      "loose=before any section\n"
      "[file]\n"
      "  Row  =  7  \n"
      "quoted=\" a b \"\n"
      "empty=\n"
      "row=second match\n"
      "[FILE]\n"
      "other=in the second section of that name\n");
  // Each case gives a section, a key and the expected read, with "default" as the default value.
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"file", "row", "7"},
      {"FILE", "ROW", "7"},
      {"file", "quoted", " a b "},
      {"file", "empty", "default"},
      {"file", "missing", "default"},
      {"missing", "row", "default"},
      {"file", "other", "default"},
      {"", "loose", "default"},
  };
  // The cases show that blanks around names and values and letter case are ignored, and that
  // quotes are removed while the blanks inside them stay. An empty value gives the default. The
  // second [FILE] section and the duplicate row are never searched, and a key before any section
  // cannot be reached.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(c.expected, ini.GetKeyValue(c.section, c.key, "", "default"));
  }
}

TEST_F(ClsIniTest, LongValueIsCutAt699Bytes) {
  ASSERT_TRUE(ini.CreateKeyValue("s", "long", std::string(800, 'x')));
  // All 800 bytes are written; the read gives back 699.
  EXPECT_EQ(std::string(699, 'x'), ini.GetKeyValue("s", "long"));
  // Never inside a character: 698 ASCII bytes and a two-byte letter.
  ASSERT_TRUE(ini.CreateKeyValue("s", "long", std::string(698, 'x') + "\xC3\xA4" + "y"));
  // The two-byte letter spans bytes 698 and 699, so a cut at 699 would split it; the read stops at
  // 698.
  EXPECT_EQ(std::string(698, 'x'), ini.GetKeyValue("s", "long"));
}

TEST_F(ClsIniTest, MissingFileIsCreatedByAReadAndMissingFolderFails) {
  EXPECT_EQ("dflt", ini.GetKeyValue("s", "k", "", "dflt"));
  // The read created the file, and it is empty.
  EXPECT_EQ("", text());

  const std::string elsewhere = (dir / "missing" / "a.ini").string();
  EXPECT_THROW(ini.GetKeyValue("s", "k", elsewhere, "dflt"), std::system_error);
  EXPECT_THROW(ini.GetSections(elsewhere), std::system_error);
  EXPECT_THROW(ini.RenameKey("s", "a", "b", elsewhere), std::system_error);
  // A write to a missing folder returns false instead of throwing, and no folder is created.
  EXPECT_FALSE(ini.CreateKeyValue("s", "k", "v", elsewhere));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(ClsIniTest, WritesKeepTheRestOfTheFile) {
  given("; note\n[start]\nDay=1\nhour=2\n\n[file]\nsourcepath=/data\n");
  ASSERT_TRUE(ini.CreateKeyValue("START", "day", "5"));
  ASSERT_TRUE(ini.CreateKeyValue("start", "minute", "30"));
  ASSERT_TRUE(ini.CreateKeyValue("service", "timeoutcountsec", "460"));
  // "day" matches "Day", which keeps its spelling. minute goes in before the blank line, and the
  // new section is appended at the end.
  EXPECT_EQ("; note\n[start]\nDay=5\nhour=2\nminute=30\n\n[file]\nsourcepath=/data\n[service]\ntimeoutcountsec=460\n",
            text());

  ASSERT_TRUE(ini.DeleteKeyValue("start", "hour"));
  ASSERT_TRUE(ini.CreateKey("file", "targetpath"));
  ASSERT_TRUE(ini.DeleteKey("start", "minute"));
  ASSERT_TRUE(ini.DeleteSection("service"));
  // DeleteKeyValue leaves hour with an empty value, DeleteKey removes the minute line, CreateKey
  // adds an empty targetpath, and DeleteSection drops [service] with its key.
  EXPECT_EQ("; note\n[start]\nDay=5\nhour=\n\n[file]\nsourcepath=/data\ntargetpath=\n", text());
}

TEST_F(ClsIniTest, WindowsLineEndsStay) {
  given("[file]\r\nrow=1\r\n");
  ASSERT_TRUE(ini.CreateKeyValue("file", "col", "2"));
  // The added line takes the file's CRLF ending, and the read strips the carriage return.
  EXPECT_EQ("[file]\r\nrow=1\r\ncol=2\r\n", text());
  EXPECT_EQ("1", ini.GetKeyValue("file", "row"));
}

TEST_F(ClsIniTest, TextsThatWouldBreakTheLayoutAreRefused) {
  given("[file]\nrow=1\n");
  EXPECT_FALSE(ini.CreateKeyValue("file", "row", "1\r\n[evil]"));
  EXPECT_FALSE(ini.CreateKeyValue("file", "a\nb", "1"));
  EXPECT_FALSE(ini.CreateKeyValue("file", "a=b", "1"));
  EXPECT_FALSE(ini.CreateKeyValue("file", "[x", "1"));
  EXPECT_FALSE(ini.CreateKeyValue("fi]le", "a", "1"));
  EXPECT_FALSE(ini.RenameKey("file", "row", "a\rb"));
  EXPECT_FALSE(ini.RenameSection("file", "f]"));
  // None of the refused writes changed the file.
  EXPECT_EQ("[file]\nrow=1\n", text());
}

TEST_F(ClsIniTest, Listings) {
  given("[s]\na=1\nb=2\nnot a key\nc=\n[empty]\n[t]\n");
  // The line without "=" is skipped, and the names are joined by NUL with none after the last.
  EXPECT_EQ(std::string("a\0b\0c", 5), ini.GetKeysInSection("S"));
  EXPECT_EQ("", ini.GetKeysInSection("empty"));
  // An empty section and a missing one both give DefaultReturnValue, which is empty here.
  EXPECT_EQ("", ini.GetKeysInSection("missing"));
  EXPECT_EQ(std::string("s\0empty\0t", 9), ini.GetSections());
  // Long listings arrive whole, not cut at 1024 characters.
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "key_number_" + std::to_string(i);
    ASSERT_TRUE(ini.CreateKey("big", name));
    expected += (i ? std::string(1, '\0') : std::string()) + name;
  }
  EXPECT_EQ(expected, ini.GetKeysInSection("big"));
}

TEST_F(ClsIniTest, RenameKey) {
  given("[s]\na=1\nlong=" + std::string(800, 'v') + "\n");
  ASSERT_TRUE(ini.RenameKey("s", "a", "b"));
  EXPECT_EQ("1", ini.GetKeyValue("s", "b"));
  EXPECT_EQ("gone", ini.GetKeyValue("s", "a", "", "gone"));

  // A value is moved whole, not through the 699-byte read.
  ASSERT_TRUE(ini.RenameKey("s", "long", "longer"));
  // The new key holds all 800 bytes in the file.
  EXPECT_NE(std::string::npos, text().find("longer=" + std::string(800, 'v') + "\n"));

  // Only the letter case changes: the value stays.
  ASSERT_TRUE(ini.RenameKey("s", "b", "B"));
  // Only the spelling changed, and the key kept its place.
  EXPECT_EQ("[s]\nB=1\nlonger=" + std::string(800, 'v') + "\n", text());

  // A missing key adds the new one empty and removes nothing.
  ASSERT_TRUE(ini.RenameKey("s", "missing", "fresh"));
  EXPECT_EQ("[s]\nB=1\nlonger=" + std::string(800, 'v') + "\nfresh=\n", text());
}

TEST_F(ClsIniTest, RenameSection) {
  given("[old]\na=1\nb=\" q \"\n[empty]\n[keep]\nx=1\n");
  ASSERT_TRUE(ini.RenameSection("old", "new"));
  // The keys move in order to a new section appended at the end; the quoted value stays quoted in
  // the file.
  EXPECT_EQ("[empty]\n[keep]\nx=1\n[new]\na=1\nb=\" q \"\n", text());

  ASSERT_TRUE(ini.RenameSection("empty", "other"));
  // The empty section is removed and no [other] section appears.
  EXPECT_EQ("[keep]\nx=1\n[new]\na=1\nb=\" q \"\n", text());

  ASSERT_TRUE(ini.RenameSection("keep", "KEEP"));
  // A rename that changes only letter case rewrites the header in place.
  EXPECT_EQ("[KEEP]\nx=1\n[new]\na=1\nb=\" q \"\n", text());
}

TEST_F(ClsIniTest, OtherFileForOneCallOnly) {
  const std::string other = (dir / "other.ini").string();
  ASSERT_TRUE(ini.CreateKeyValue("s", "k", "there", other));
  // The per-call file leaves INIFile unchanged.
  EXPECT_EQ(file, ini.INIFile());
  EXPECT_EQ("there", ini.GetKeyValue("s", "k", other));
  // The default file never received the key.
  EXPECT_EQ("", ini.GetKeyValue("s", "k"));
}

TEST_F(ClsIniTest, TwoProcessesWritingAtOnceLoseNoKey) {
  constexpr int kKeysEach = 40;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    // Both children write to the same section at the same time, so a read-modify-write without the
    // lock could drop keys.
    children[child] = ::fork();
    ASSERT_GE(children[child], 0);
    // The child writes its 40 keys and leaves with _exit, so it never returns into the test
    // framework; its exit code reports whether every write succeeded.
    if (children[child] == 0) {
      bool all = true;
      for (int i = 0; i < kKeysEach; ++i) {
        // The write comes before "&& all" so that one failure does not skip the remaining writes.
        all = ini.CreateKeyValue("file", "p" + std::to_string(child) + "_" + std::to_string(i), std::to_string(i)) && all;
      }
      ::_exit(all ? 0 : 1);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // A child whose writes did not all succeed exits with code 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int child = 0; child < 2; ++child) {
    for (int i = 0; i < kKeysEach; ++i) {
      // All 80 keys must be present, each with its own value.
      EXPECT_EQ(std::to_string(i), ini.GetKeyValue("file", "p" + std::to_string(child) + "_" + std::to_string(i)));
    }
  }
}

}  // namespace
}  // namespace qm::services
