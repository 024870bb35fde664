// Reading the command line: one argument per item, the switches and
// prefixes in both spellings, existing paths, and which item wins.
#include "app/startup/command_line.h"

#include <gtest/gtest.h>

#include "testsupport/damage.h"
#include "testsupport/temp_dir.h"

namespace qm::startup {
namespace {

// Earlier items are replaced. Blanks inside and around an argument are kept, and a whitespace-only
// argument stays. Only empty strings are dropped, and the count kept is returned: five arguments
// with one empty give 4.
TEST(fkt_splitcommandline, KeepsEachArgumentAsGivenAndDropsEmptyOnes) {
  std::vector<std::string> items{"old"};
  EXPECT_EQ(4, fkt_splitcommandline(items, {"/DEBUG", "", "/SOURCE:/data/ run 1.qnd ", "   ", "/SUBFOLDER:a/b/"}));
  EXPECT_EQ((std::vector<std::string>{"/DEBUG", "/SOURCE:/data/ run 1.qnd ", "   ", "/SUBFOLDER:a/b/"}), items);
}

// With no arguments the return is 0 and the items are left as they were, so "old" remains.
TEST(fkt_splitcommandline, WithoutArgumentsLeavesTheItems) {
  std::vector<std::string> items{"old"};
  EXPECT_EQ(0, fkt_splitcommandline(items, {}));
  EXPECT_EQ(std::vector<std::string>{"old"}, items);
}

// What the items set, as one text: the switches set, then the values given,
// as in "DEBUG startfile=/data/a.qnd".
std::string summary(const services::StartupSettings& settings, const StartupRequest& request) {
  std::string text;
  const auto add = [&](bool set, const std::string& part) {
    // Parts are joined by single blanks, so nothing set gives "", the expected text for items that
    // match nothing.
    if (set) text += (text.empty() ? "" : " ") + part;
  };
  add(settings.STARTSFROMSERVICE, "STARTSFROMSERVICE");
  add(settings.DEBUG, "DEBUG");
  add(settings.FDA, "FDA");
  add(request.CONFIGURATION, "CONFIGURATION");
  add(request.NOSPLASH, "NOSPLASH");
  // A value shows only when non-empty, so "/SUBFOLDER:" with nothing after the colon adds no part.
  add(!request.startfile.empty(), "startfile=" + request.startfile);
  add(!request.cmdtargetname.empty(), "target=" + request.cmdtargetname);
  add(!request.cmdsubfolder.empty(), "subfolder=" + request.cmdsubfolder);
  return text;
}

struct ItemCase {
  const char* label;
  std::vector<std::string> items;
  std::string expected;
};

class CommandItems : public ::testing::Test {
 protected:
  // One byte is written so the path exists; missing.qnd in the same directory is never written.
  CommandItems() { testsupport::writeImage(existing_, {1}); }

  void check(const ItemCase& c) {
    SCOPED_TRACE(c.label);
    services::StartupSettings settings;
    StartupRequest request;
    // Each case starts from default settings and request, so only its own items count.
    readCommandItems(c.items, settings, request);
    EXPECT_EQ(c.expected, summary(settings, request));
  }

  testsupport::TempDir dir_;
  // dir_ must stay declared before existing_, which is built from it; the blank in the name checks
  // that a bare path is taken whole.
  const std::string existing_ = (dir_ / "run 0815.qnd").string();
};

TEST_F(CommandItems, SetsEachSwitchInBothSpellings) {
  const ItemCase cases[] = {
      {"service", {"/STARTSFROMSERVICE"}, "STARTSFROMSERVICE"},
      {"debug", {"/DEBUG"}, "DEBUG"},
      {"fda", {"/FDA"}, "FDA"},
      {"configuration", {"/CONFIGURATION"}, "CONFIGURATION"},
      {"nosplash", {"/NOSPLASH"}, "NOSPLASH"},
      {"lower case", {"/debug", "/NoSplash"}, "DEBUG NOSPLASH"},
      {"linux form", {"--startsfromservice", "--DEBUG", "--fda", "--configuration", "--nosplash"},
       "STARTSFROMSERVICE DEBUG FDA CONFIGURATION NOSPLASH"},
      {"linux form must be the whole word", {"--debugger", "--fdax"}, ""},
      {"a bare word is no switch", {"DEBUG", "nosplash"}, ""},
      {"blank item matches nothing", {""}, ""},
  };
  // The "--" form matches only the whole word, and a bare word or blank item sets nothing.
  for (const auto& c : cases) check(c);
}

TEST_F(CommandItems, TakesPrefixedValuesWithTheirOwnCase) {
  const ItemCase cases[] = {
      {"source", {"/SOURCE:/data/Run 1.qnd"}, "startfile=/data/Run 1.qnd"},
      {"target", {"/TARGET:/out/Oven"}, "target=/out/Oven"},
      {"subfolder", {"/SUBFOLDER:line 2/"}, "subfolder=line 2/"},
      {"prefix in mixed case", {"/Source:/data/A.qnd"}, "startfile=/data/A.qnd"},
      {"blank after the colon stays", {"/SOURCE: /data/a.qnd"}, "startfile= /data/a.qnd"},
      {"empty subfolder", {"/SUBFOLDER:"}, ""},
      {"linux form", {"--source=/data/x.vds", "--target=/out/x", "--SUBFOLDER=a/b"},
       "startfile=/data/x.vds target=/out/x subfolder=a/b"},
      {"linux form without a value", {"--source", "--target"}, ""},
      {"prefix without its colon", {"/SOURCE/data/x.qnd"}, ""},
  };
  // Values keep their case and any blank after the prefix; "--source" without "=" and "/SOURCE"
  // without ":" set nothing.
  for (const auto& c : cases) check(c);
}

// After a switch's name exactly one character is skipped and the rest becomes the start file:
// "/DEBUGC:/x.vds" skips "C" and keeps ":/x.vds". "/NOSPLASHX" leaves an empty rest, which clears
// the earlier source.
TEST_F(CommandItems, SwitchCarriesTheFileAfterOneCharacter) {
  const ItemCase cases[] = {
      {"after a blank", {"/DEBUG /data/a.qnd"}, "DEBUG startfile=/data/a.qnd"},
      {"one character is always skipped", {"/DEBUGC:/x.vds"}, "DEBUG startfile=:/x.vds"},
      {"linux form after =", {"--nosplash=/data/a.qnd"}, "NOSPLASH startfile=/data/a.qnd"},
      {"one character longer empties the file", {"/SOURCE:/data/a.qnd", "/NOSPLASHX"}, "NOSPLASH"},
  };
  for (const auto& c : cases) check(c);
}

// The later item wins: a second /SOURCE replaces the first, and an existing bare path replaces a
// source. A missing bare path changes nothing, and the service's empty "/SUBFOLDER:" leaves the
// subfolder empty.
TEST_F(CommandItems, ExistingPathIsTheFileToConvertAndLaterItemsWin) {
  const ItemCase cases[] = {
      {"bare existing path", {existing_}, "startfile=" + existing_},
      {"missing bare path is ignored", {(dir_ / "missing.qnd").string()}, ""},
      {"two sources: the later", {"/SOURCE:/a.qnd", "/SOURCE:/b.qnd"}, "startfile=/b.qnd"},
      {"path after a source", {"/SOURCE:/a.qnd", existing_}, "startfile=" + existing_},
      {"the service's command line", {"/STARTSFROMSERVICE", "/SOURCE:" + existing_, "/SUBFOLDER:"},
       "STARTSFROMSERVICE startfile=" + existing_},
  };
  for (const auto& c : cases) check(c);
}

}  // namespace
}  // namespace qm::startup
