// Loading the option file, the reload handshake, saving keys and the autostart entry.
#include "app/services/options/option_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "app/services/program/autostart_entry.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/options/settings_protection.h"
#include "app/services/program/tests/test_context.h"
#include "platform/files/file_replace.h"

namespace qm::services {
namespace {

class OptionFileTest : public ::testing::Test {
 protected:
  void given(const std::string& text) { ASSERT_TRUE(platform::writeFileAtomically(file(), text)); }
  std::string file() { return context->startup.optionfilepath; }
  std::string text() { return platform::readWholeFile(file()).value_or("<missing>"); }
  std::string key(const std::string& section, const std::string& name) {
    return clsINI(context->program).GetKeyValue(section, name, file(), "<none>");
  }
  const OptionFileSettings& options() { return context->options; }

  TestContext context;
};

TEST_F(OptionFileTest, MissingFileGivesTheDefaults) {
  // The flag is set before the load so the test can show that loading leaves it set.
  context->runtime.settingsdirty = true;
  fkt_loadoptionfile(*context);
  // Loading with no file creates one that holds only the reset savetoggle key.
  EXPECT_EQ("[file]\nsavetoggle=0\n", text());
  const auto& o = options();
  EXPECT_TRUE(context->runtime.settingsdirty) << "a reload keeps the settings page's unsaved edits";
  EXPECT_EQ("$O", o.targetnameformat);
  EXPECT_EQ("csv", o.fileextension);
  EXPECT_TRUE(o.measurementsinclusive);
  EXPECT_FALSE(o.alarminclusive);
  EXPECT_EQ(context.folder() + "/deutsch.lng", o.language);
  EXPECT_EQ("*.qnd", o.filetypuserdef);
  EXPECT_EQ("1", o.hour);
  EXPECT_EQ("1", o.row);
  EXPECT_EQ(0, o.targetformat);
  EXPECT_EQ(";", o.listseparator);
  EXPECT_EQ(",", o.decseparator);
  EXPECT_EQ(".", o.thousseparator);
  EXPECT_EQ(".", o.dateseparator);
  EXPECT_EQ(":", o.timeseparator);
  EXPECT_TRUE(o.channellist.empty());
  EXPECT_EQ("0", o.protectionflag);
  EXPECT_TRUE(o.settingsunlocked);
  EXPECT_TRUE(context.errorLog().empty());
}

// The [start] alleventmsg=1 is overridden by [file] alleventmsg=0. " 7 minutes" reads as 7, "abc"
// as 0 and "-1" as a true flag, and an empty fileextension keeps its default.
TEST_F(OptionFileTest, ValuesTakeTheirForms) {
  given(
      "[start]\nsheduler= 7 minutes\nautostart=abc\nalleventmsg=1\n"
      "[file]\nalleventmsg=0\ntargetpath=/out/$YYYY\ntargetpathsourcefile=/backup\ntargetformat=1.5\n"
      "alarminclusive=True\nmessageinclusive=-1\nsignatureinclusive=false\nfileextension=\n"
      "[userdefined]\nChannels=1|5|7\nlistseparator=,\n");
  fkt_loadoptionfile(*context);
  const auto& o = options();
  EXPECT_EQ(7, o.sheduler);
  EXPECT_EQ(0, o.autostart);
  EXPECT_FALSE(o.alleventmsg);
  EXPECT_EQ("/out/$YYYY", o.targetpath);
  EXPECT_EQ("/out/$YYYY", o.targetpathtemplate);
  EXPECT_EQ("/backup", o.targetpathsourcefiletemplate);
  // targetformat keeps its fraction rather than being rounded.
  EXPECT_EQ(1.5, o.targetformat);
  EXPECT_TRUE(o.alarminclusive);
  EXPECT_TRUE(o.messageinclusive);
  EXPECT_FALSE(o.signatureinclusive);
  EXPECT_EQ("csv", o.fileextension);
  EXPECT_EQ((std::vector<std::string>{"1", "5", "7"}), o.channellist);
  EXPECT_EQ(",", o.listseparator);
}

TEST_F(OptionFileTest, NamePatternLosesItsFirstCharacter) {
  // Whatever the first character is, it is dropped: ">$O_$YYYY" loads as "$O_$YYYY" and "$YYYY" as
  // "YYYY".
  for (const auto& [stored, loaded] : {std::pair{">$O_$YYYY", "$O_$YYYY"}, std::pair{"$YYYY", "YYYY"}}) {
    given(std::string("[file]\ntargetnameformat=") + stored + "\n");
    fkt_loadoptionfile(*context);
    EXPECT_EQ(loaded, options().targetnameformat) << stored;
  }
}

// Without FDA, printfile comes back false with no printer named, while printfile2 stays on with
// printer2 set. With FDA, printing and deleting the report are forced on and targetformat becomes
// 2 even though the file says 0.
TEST_F(OptionFileTest, PrintingNeedsAPrinterUnlessFdaForcesIt) {
  given("[file]\nprintfile=1\nprintfile2=1\nprinter2=Office\ntargetformat=0\n");
  fkt_loadoptionfile(*context);
  EXPECT_FALSE(options().printfile);
  EXPECT_TRUE(options().printfile2);
  EXPECT_FALSE(options().delreportfile);

  context->startup.FDA = true;
  fkt_loadoptionfile(*context);
  EXPECT_TRUE(options().printfile);
  EXPECT_TRUE(options().delreportfile);
  EXPECT_EQ(2, options().targetformat);
}

TEST_F(OptionFileTest, ChannelListKeepsEmptyPieces) {
  struct Case {
    const char* stored;
    std::vector<std::string> list;
  } cases[] = {{"ALL", {"ALL"}}, {"1|", {"1", ""}}, {"|3||4", {"", "3", "", "4"}}};
  for (const auto& c : cases) {
    given(std::string("[userdefined]\nChannels=") + c.stored + "\n");
    fkt_loadoptionfile(*context);
    EXPECT_EQ(c.list, options().channellist) << c.stored;
  }
}

// Each bad flag falls back to its default and is logged and alerted once, two alerts in all. The
// other keys still load, and savetoggle is still reset to "0".
TEST_F(OptionFileTest, BadFlagIsReportedOnceAndTakesItsDefault) {
  given("[file]\nmeasurementsinclusive=yes\nalarminclusive=maybe\nsourcepath=/data\n"
        "[userdefined]\nTimeStart=08:00:00\n");
  context->startup.FDA = true;
  context->runtime.settingsdirty = true;
  fkt_loadoptionfile(*context);
  const auto& o = options();
  EXPECT_TRUE(o.measurementsinclusive);
  EXPECT_FALSE(o.alarminclusive);
  EXPECT_EQ("/data", o.sourcepath);
  EXPECT_EQ("08:00:00", o.TimeStart);
  EXPECT_EQ(2, o.targetformat);
  EXPECT_TRUE(context->runtime.settingsdirty);
  EXPECT_EQ("0", key("file", "savetoggle"));

  const std::string log = context.errorLog();
  EXPECT_NE(std::string::npos, log.find("fkt_loadoptionfile() ; Errorsource: Quillmark; Errornumber:  13 ; Errorline:  "
                                        "20 ; Errordescription: [file] measurementsinclusive is not a flag; its "
                                        "default \"1\" is used\r\n"))
      << log;
  EXPECT_NE(std::string::npos, log.find("[file] alarminclusive is not a flag"));
  EXPECT_EQ(2u, context.alerts().shown.size());
}

// The second load points into a folder that does not exist. The earlier options and the dirty flag
// survive, an error is logged and the folder is not created.
TEST_F(OptionFileTest, UnreadableFileIsReportedAndChangesNothing) {
  given("[file]\nsourcepath=/first\n");
  fkt_loadoptionfile(*context);
  context->startup.optionfilepath = context.folder() + "/missing/Quillmark.ini";
  context->runtime.settingsdirty = true;
  fkt_loadoptionfile(*context);
  EXPECT_EQ("/first", options().sourcepath);
  EXPECT_TRUE(context->runtime.settingsdirty);
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_loadoptionfile() ; "));
  EXPECT_FALSE(std::filesystem::exists(context.folder() + "/missing"));
}

// Each case uses a fresh context, and the registry value is written only when `stored` is set. A
// 96-digit 'a' text is valid hexadecimal, so only malformed values that end in '1' are reported.
TEST_F(OptionFileTest, ProtectionValues) {
  const std::string hash(96, 'a');
  struct Case {
    const char* label;
    std::optional<std::string> stored;
    std::string flag;
    std::string password;
    bool reported;
  } cases[] = {
      {"none", std::nullopt, "0", "", false},
      {"twenty zeros", "00000000000000000000", "0", "", false},
      {"unreadable", "Error", "0", "", false},
      {"unprotected", "17000", "0", "", false},
      {"protected", "42" + hash + "001", "1", hash, false},
      {"too short", "001", "0", "", true},
      {"not hexadecimal", "42" + std::string(96, 'x') + "001", "0", "", true},
      {"hash cut short", "42" + hash.substr(2) + "001", "0", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestContext fresh;
    if (c.stored) {
      fresh->registry.fkt_regcreatekey(kProtectionKeyPath);
      fresh->registry.fkt_regsetstring(kProtectionKeyPath, kProtectionValueName, *c.stored);
    }
    fkt_loadoptionfile(*fresh);
    EXPECT_EQ(c.flag, fresh->options.protectionflag);
    EXPECT_EQ(c.password, fresh->options.settingspassword);
    // The settings are unlocked exactly when the flag reads "0".
    EXPECT_EQ(c.flag == "0", fresh->options.settingsunlocked);
    const std::string log = fresh.errorLog();
    EXPECT_EQ(c.reported, log.find("protection value is malformed") != std::string::npos) << log;
    if (c.stored) {
      // The stored value itself never reaches the log.
      EXPECT_EQ(std::string::npos, log.find(*c.stored));
    }
  }
}

// fkt_saveoption sets savetoggle to "1", and the following load resets it. sub_savetoggle then
// sets both savetoggle and savetogglesvc. fkt_OptionChanged sees savetoggle at "1", reloads once
// (picking up "/other") and resets only savetoggle, so a second call is false.
TEST_F(OptionFileTest, ReloadHandshakeBetweenPageSaveAndConversion) {
  fkt_loadoptionfile(*context);
  EXPECT_FALSE(fkt_OptionChanged(*context));

  // A page saves its keys, reloads, then signals both programs.
  ASSERT_TRUE(fkt_saveoption(*context, {{"file", "sourcepath", "/new"}, {"userdefined", "Channels", "2|3"}}));
  EXPECT_EQ("1", key("file", "savetoggle"));
  fkt_loadoptionfile(*context);
  EXPECT_EQ("0", key("file", "savetoggle"));
  sub_savetoggle(*context);
  EXPECT_EQ("1", key("file", "savetoggle"));
  EXPECT_EQ("1", key("file", "savetogglesvc"));

  // Another program changes the file; the next conversion reloads once.
  ASSERT_TRUE(clsINI(context->program).CreateKeyValue("file", "sourcepath", "/other", file()));
  EXPECT_TRUE(fkt_OptionChanged(*context));
  EXPECT_EQ("/other", options().sourcepath);
  EXPECT_EQ("0", key("file", "savetoggle"));
  EXPECT_EQ("1", key("file", "savetogglesvc"));
  EXPECT_FALSE(fkt_OptionChanged(*context));
  EXPECT_TRUE(context.errorLog().empty());
}

// An empty value, "0" or "False" means no change, and no reload happens: sourcepath stays empty
// although the file holds "/x". "yes" is no flag, so it gives false and an error is logged.
TEST_F(OptionFileTest, ReloadFlagThatIsNoFlagIsReported) {
  for (const char* stored : {"", "0", "False"}) {
    given(std::string("[file]\nsavetoggle=") + stored + "\nsourcepath=/x\n");
    EXPECT_FALSE(fkt_OptionChanged(*context)) << stored;
  }
  EXPECT_TRUE(options().sourcepath.empty());
  given("[file]\nsavetoggle=yes\n");
  EXPECT_FALSE(fkt_OptionChanged(*context));
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_OptionChanged of Modul mod_fkt ; "));
}

// Writing stops at the first failing key: sourcepath is written, userdef1 fails and userdef2 is
// never tried.
TEST_F(OptionFileTest, FailedWritesAreReported) {
  // A value with a line break cannot be written without changing the file's layout.
  EXPECT_FALSE(fkt_saveoption(*context, {{"file", "sourcepath", "/a"}, {"file", "userdef1", "x\ny"},
                                         {"file", "userdef2", "never"}}));
  EXPECT_EQ("/a", key("file", "sourcepath"));
  EXPECT_EQ("<none>", key("file", "userdef2"));
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_saveoption() ; Errorsource: Quillmark; Errornumber:  1 ; "
                                                       "Errorline:  20 ; Errordescription: [file] userdef1 cannot be "
                                                       "written to "));

  context->startup.optionfilepath = context.folder() + "/missing/Quillmark.ini";
  // With the folder missing, sub_savetoggle throws instead of returning a result.
  EXPECT_THROW(sub_savetoggle(*context), std::system_error);
}

// Enabling the entry writes the quoted program path under the Run key and creates a .desktop file.
// Disabling it makes the read return "Error", the registry's answer for a missing value.
TEST_F(OptionFileTest, AutostartEntryIsAddedAndRemoved) {
  const std::string run = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  fkt_reg_autostart(*context, true);
  EXPECT_EQ("\"" + context.folder() + "/Quillmark\"", context->registry.fkt_reggetstring(run, "Quillmark"));
  EXPECT_TRUE(std::filesystem::exists(context.folder() + "/autostart/Quillmark.desktop"));
  fkt_reg_autostart(*context, false);
  EXPECT_EQ("Error", context->registry.fkt_reggetstring(run, "Quillmark"));
  EXPECT_TRUE(context.errorLog().empty());
}

}  // namespace
}  // namespace qm::services
