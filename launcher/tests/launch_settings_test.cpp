// The launcher's start values, Launchet.ini and the command line.
#include "launcher/launch_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/launchet_ini.h"
#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::launchet {
namespace {

// Each test gets a fresh temporary folder that stands in as the program folder; loadLaunchSettings
// reads Launchet.ini from it and lays the given arguments over what the file says.
class LaunchSettingsTest : public ::testing::Test {
 protected:
  void writeIni(const std::string& text) {
    ASSERT_TRUE(platform::writeFileAtomically(dir_ / "Launchet.ini", text));
  }
  LaunchSettings load(const std::vector<std::string>& arguments = {}) {
    return loadLaunchSettings(dir_.path().string(), arguments);
  }
  // These are the values a load must give when neither the file nor the arguments change anything:
  // caption and justify have non-empty defaults, and both label and link default to the maker's
  // web address.
  static void expectStartValues(const LaunchSettings& actual) {
    const LaunchSettings expected;
    EXPECT_EQ("", actual.file);
    EXPECT_EQ("", actual.fileparameter);
    EXPECT_EQ("Launchet", actual.caption);
    EXPECT_EQ(services::kMakerWebAddress, actual.labelText);
    EXPECT_EQ("", actual.iconPath);
    EXPECT_EQ(services::kMakerWebAddress, actual.link);
    EXPECT_EQ("", actual.noviewerlink);
    EXPECT_EQ("", actual.noviewermessage);
    EXPECT_EQ("MIDDLE", actual.justify);
    EXPECT_EQ("", actual.color);
    EXPECT_EQ("", actual.fontColor);
    EXPECT_EQ(platform::kShowNormal, actual.showCommand);
    EXPECT_FALSE(actual.hidden);
  }

  testsupport::TempDir dir_;
};

TEST_F(LaunchSettingsTest, WithoutIniOrArgumentsTheStartValuesHold) { expectStartValues(load()); }

// A folder named Launchet.ini cannot be read as a file, so loading must fall back to the start
// values instead of failing.
TEST_F(LaunchSettingsTest, UnreadableIniLeavesTheStartValues) {
  std::filesystem::create_directory(dir_ / "Launchet.ini");
  expectStartValues(load());
}

// A key that is present but empty counts as absent, so none of them clears a default such as the
// caption or the MIDDLE placement.
TEST_F(LaunchSettingsTest, EmptyValuesLeaveTheStartValues) {
  writeIni(
      "[info]\nfile=\nfileparameter=\ntitel=\nmessage=\nicon=\nlink=\nnoviewerlink=\nnoviewermessage=\n"
      "Justify=\nColor=\nFontColor=\n[TrueOrFalse]\nLaunchet_unvisible=\nstart_file_min=\nstart_file_max=\n");
  expectStartValues(load());
}

// Section and key names match in any letter case, while values keep their case, inner spaces and
// quotes.
TEST_F(LaunchSettingsTest, EveryKeyIsAppliedWhateverTheLetterCaseOfItsName) {
  writeIni(
      "[INFO]\nFILE=Wochenbericht Kessel 3.pdf\nFileParameter=/p \"Seite 2\"\nTitel=Berichte\n"
      "MESSAGE=Wochenbericht wird geöffnet\nicon=bilder/kessel.png\nLink=https://intranet.example/berichte\n"
      "noViewerLink=https://viewer.example/download\nnoviewermessage=Kein Betrachter installiert\n"
      "justify=bottom\ncolor=clSkyBlue\nfontcolor=$800000\n"
      "[trueorfalse]\nlaunchet_unvisible=true\nSTART_FILE_MIN=True\n");
  const LaunchSettings actual = load();
  EXPECT_EQ("Wochenbericht Kessel 3.pdf", actual.file);
  EXPECT_EQ("/p \"Seite 2\"", actual.fileparameter);
  EXPECT_EQ("Berichte", actual.caption);
  EXPECT_EQ("Wochenbericht wird geöffnet", actual.labelText);
  // A relative icon path is resolved against the program folder.
  EXPECT_EQ((dir_ / "bilder/kessel.png").string(), actual.iconPath);
  EXPECT_EQ("https://intranet.example/berichte", actual.link);
  EXPECT_EQ("https://viewer.example/download", actual.noviewerlink);
  EXPECT_EQ("Kein Betrachter installiert", actual.noviewermessage);
  EXPECT_EQ("bottom", actual.justify);
  EXPECT_EQ("clSkyBlue", actual.color);
  EXPECT_EQ("$800000", actual.fontColor);
  EXPECT_TRUE(actual.hidden);
  EXPECT_EQ(platform::kShowMinimized, actual.showCommand);
}

// Only the text true, in any letter case, turns a switch on; yes, 1 and -1 leave hidden false and
// the show command normal.
TEST_F(LaunchSettingsTest, OnlyTrueSwitches) {
  writeIni("[TrueOrFalse]\nLaunchet_unvisible=yes\nstart_file_min=1\nstart_file_max=-1\n");
  const LaunchSettings actual = load();
  EXPECT_FALSE(actual.hidden);
  EXPECT_EQ(platform::kShowNormal, actual.showCommand);
}

// When the file sets both max and min, maximised wins. A /MIN argument then overrides whatever the
// file chose.
TEST_F(LaunchSettingsTest, MaximizedWinsInTheIniAndTheCommandLineHasTheLastWord) {
  writeIni("[TrueOrFalse]\nstart_file_max=TRUE\nstart_file_min=TRUE\n");
  EXPECT_EQ(platform::kShowMaximized, load().showCommand);
  EXPECT_EQ(platform::kShowMinimized, load({"a.pdf", "/MIN"}).showCommand);
}

// The first argument replaces the configured file. Each later word that is not a show switch goes
// into the label with a leading space, so w1 and w2 give " w1 w2". A file alone keeps the
// configured message.
TEST_F(LaunchSettingsTest, ArgumentsNameTheFileAndFillTheLabel) {
  writeIni("[info]\nfile=configured.pdf\nmessage=Configured text\n");

  const LaunchSettings fileOnly = load({"report.pdf"});
  EXPECT_EQ("report.pdf", fileOnly.file);
  EXPECT_EQ("Configured text", fileOnly.labelText);

  const LaunchSettings words = load({"report.pdf", "/max", "w1", "w2"});
  EXPECT_EQ("report.pdf", words.file);
  EXPECT_EQ(platform::kShowMaximized, words.showCommand);
  EXPECT_EQ(" w1 w2", words.labelText);

  // A file name that looks like an option stays the file; switches alone empty the label.
  const LaunchSettings switches = load({"--help", "/Min"});
  EXPECT_EQ("--help", switches.file);
  EXPECT_EQ(platform::kShowMinimized, switches.showCommand);
  EXPECT_EQ("", switches.labelText);
}

// ReadWert answers from what was read at construction. WriteToIni and DeleteAbschnitt change the
// file on disk, so only a LaunchetIni built afterwards sees b.pdf and no extra section.
TEST_F(LaunchSettingsTest, IniReadsWhatWasReadAndWritesTheFile) {
  const std::string path = (dir_ / "Launchet.ini").string();
  writeIni("[info]\nfile=a.pdf\n[extra]\nkey=1\n");
  const LaunchetIni ini(path);
  EXPECT_EQ("a.pdf", ini.ReadWert("Info", "FILE", "fallback"));
  EXPECT_EQ("fallback", ini.ReadWert("info", "missing", "fallback"));
  EXPECT_EQ("fallback", ini.ReadWert("nosection", "file", "fallback"));

  EXPECT_TRUE(ini.WriteToIni("info", "file", "b.pdf"));
  // A value with a line break is refused, and the reread below still sees b.pdf.
  EXPECT_FALSE(ini.WriteToIni("info", "file", "two\nlines"));
  EXPECT_TRUE(ini.DeleteAbschnitt("extra"));
  EXPECT_EQ("a.pdf", ini.ReadWert("info", "file", ""));

  const LaunchetIni reread(path);
  EXPECT_EQ("b.pdf", reread.ReadWert("info", "file", ""));
  EXPECT_EQ("none", reread.ReadWert("extra", "key", "none"));
}

}  // namespace
}  // namespace qm::launchet
