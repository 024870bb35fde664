/*
 * Loads the option file into a fresh OptionFileSettings record, which replaces context.options
 * only at the very end of a successful load. Two tables drive the reading: each OptionKey row
 * names a section, a key, a member pointer of the record and where its default comes from, and
 * Loader::read converts the stored text to the member's type through the store overloads. The
 * order of steps is fixed: keys before the protection value, then the path templates and the
 * targetnameformat trim, the protection value from the registry, keys after it, the printer
 * checks, the channel list, savetoggle = "0", and finally the FDA overrides.
 */
#include "app/services/options/option_file.h"

#include <variant>

#include "app/services/ini_registry/cls_ini.h"
#include "app/services/reports/error_report.h"
#include "app/services/options/option_values.h"
#include "app/services/program/program_context.h"
#include "app/services/options/settings_protection.h"

namespace qm::services {
namespace {

constexpr char kProcedure[] = "fkt_loadoptionfile()";
// Used only for the default of [file] language, joined to the program folder.
constexpr char kLanguageFileName[] = "deutsch.lng";

using Field = std::variant<std::string OptionFileSettings::*, double OptionFileSettings::*, bool OptionFileSettings::*>;

// Where a key's default comes from.
enum class DefaultFrom { Text, ProgramFolderLanguage, Regional };

// defaultText counts only for DefaultFrom::Text. regional counts only for DefaultFrom::Regional
// and must then point at a StartupSettings member, because defaultOf dereferences it without a
// check.
struct OptionKey {
  const char* section;
  const char* key;
  Field field;
  DefaultFrom from = DefaultFrom::Text;
  const char* defaultText = "";
  std::string StartupSettings::*regional = nullptr;
};

using S = OptionFileSettings;

// The keys read before the protection value, in the order they are read.
const OptionKey kKeysBeforeProtection[] = {
    {"start", "alleventmsg", &S::alleventmsg, DefaultFrom::Text, "0"},
    {"start", "sheduler", &S::sheduler, DefaultFrom::Text, "0"},
    {"start", "day", &S::day, DefaultFrom::Text, "0"},
    {"start", "hour", &S::hour, DefaultFrom::Text, "1"},
    {"start", "minute", &S::minute, DefaultFrom::Text, "0"},
    {"start", "autostart", &S::autostart, DefaultFrom::Text, "0"},
    {"start", "filetyp", &S::filetyp, DefaultFrom::Text, "0"},
    {"start", "filetypuserdef", &S::filetypuserdef, DefaultFrom::Text, "*.qnd"},
    {"file", "alleventmsg", &S::alleventmsg, DefaultFrom::Text, "0"},
    {"file", "sourcepath", &S::sourcepath},
    {"file", "targetpath", &S::targetpath},
    {"file", "targetpathsourcefile", &S::targetpathsourcefile},
    {"file", "binfilemodus", &S::binfilemodus, DefaultFrom::Text, "0"},
    {"file", "noconversion", &S::noconversion, DefaultFrom::Text, "0"},
    {"file", "targetformat", &S::targetformat, DefaultFrom::Text, "0"},
    {"file", "excelsourcefile", &S::excelsourcefile},
    {"file", "runexcelmakro", &S::runexcelmakro, DefaultFrom::Text, "0"},
    {"file", "targetname", &S::targetname, DefaultFrom::Text, "0"},
    {"file", "targetnameformat", &S::targetnameformat, DefaultFrom::Text, ">$O"},
    {"file", "fileextension", &S::fileextension, DefaultFrom::Text, "csv"},
    {"file", "sourcenamesametarget", &S::sourcenamesametarget, DefaultFrom::Text, "0"},
    {"file", "row", &S::row, DefaultFrom::Text, "1"},
    {"file", "col", &S::col, DefaultFrom::Text, "1"},
    {"file", "userdef1", &S::userdef1},
    {"file", "userdef2", &S::userdef2},
    {"file", "userdef3", &S::userdef3},
    {"file", "userdef4", &S::userdef4},
    {"file", "measurementsinclusive", &S::measurementsinclusive, DefaultFrom::Text, "1"},
    {"file", "alarminclusive", &S::alarminclusive, DefaultFrom::Text, "0"},
    {"file", "messageinclusive", &S::messageinclusive, DefaultFrom::Text, "0"},
    {"file", "operatinloginclusive", &S::operatinloginclusive, DefaultFrom::Text, "0"},
    {"file", "signatureinclusive", &S::signatureinclusive, DefaultFrom::Text, "0"},
    {"file", "scaleinfoinclusive", &S::scaleinfoinclusive, DefaultFrom::Text, "0"},
    {"file", "pveventinclusive", &S::pveventinclusive, DefaultFrom::Text, "0"},
    {"file", "ctrleventinclusive", &S::ctrleventinclusive, DefaultFrom::Text, "0"},
    {"file", "almlsuffix", &S::almlsuffix},
    {"file", "excelsourcefilealarmseparate", &S::excelsourcefilealarmseparate, DefaultFrom::Text, "0"},
    {"file", "excelsourcefilealarm", &S::excelsourcefilealarm},
    {"file", "language", &S::language, DefaultFrom::ProgramFolderLanguage},
};

// The keys read after the protection value.
const OptionKey kKeysAfterProtection[] = {
    {"file", "printfile", &S::printfile, DefaultFrom::Text, "0"},
    {"file", "printfile2", &S::printfile2, DefaultFrom::Text, "0"},
    {"file", "printer", &S::printer},
    {"file", "printer2", &S::printer2},
    {"file", "printerorientationland", &S::printerorientationland, DefaultFrom::Text, "0"},
    {"file", "delreportfile", &S::delreportfile, DefaultFrom::Text, "0"},
    {"file", "printpage", &S::printpage},
    {"userdefined", "Channels", &S::Channels},
    {"userdefined", "TimeSelect", &S::TimeSelect, DefaultFrom::Text, "0"},
    {"userdefined", "TimeStart", &S::TimeStart},
    {"userdefined", "TimeStop", &S::TimeStop},
    {"userdefined", "listseparator", &S::listseparator, DefaultFrom::Regional, "", &StartupSettings::ListSeparator},
    {"userdefined", "decseparator", &S::decseparator, DefaultFrom::Regional, "", &StartupSettings::DecimalSymbol},
    {"userdefined", "thousseparator", &S::thousseparator, DefaultFrom::Regional, "",
     &StartupSettings::ThousandSeparator},
    {"userdefined", "dateseparator", &S::dateseparator, DefaultFrom::Regional, "", &StartupSettings::DateSeparator},
    {"userdefined", "timeseparator", &S::timeseparator, DefaultFrom::Regional, "", &StartupSettings::TimeSeparator},
};

class Loader {
 public:
  // ini_ is bound to the option-file path once, and every key read and the savetoggle write go
  // through it.
  Loader(ProgramContext& context, Trap& trap) : context_(context), trap_(trap), ini_(context.program) {
    ini_.setINIFile(context.startup.optionfilepath);
  }

  void read(const OptionKey& key) {
    const std::string fallback = defaultOf(key);
    // The default goes to GetKeyValue as its fallback text, and is then converted like any stored
    // text. For example, a missing [start] hour yields "1".
    const std::string text = ini_.GetKeyValue(key.section, key.key, {}, fallback);
    // std::visit picks the store overload by member type. Strings are kept as read, doubles go
    // through optionNumber, and Booleans go through optionFlag with a report when the text is not
    // a flag.
    std::visit([&](auto member) { store(key, member, text, fallback); }, key.field);
  }

  void readProtection() {
    // The protection value lives in the registry, not in the option file.
    const std::string stored = context_.registry.fkt_reggetstring(kProtectionKeyPath, kProtectionValueName);
    auto state = readProtectionValue(stored);
    if (!state) {
      // The value itself stays out of the report: it holds the password hash.
      sub_errorlog(context_, kProcedure, {},
                   {kInvalidValueError, kProgramErrorSource,
                    "the settings protection value is malformed; the settings count as not protected",
                    trap_.lastStep()});
      // The state read from an empty text is used instead. Since `state` is dereferenced below
      // without a check, that read must succeed.
      state = readProtectionValue({});
    }
    settings_.protectionflag = state->protectionflag;
    settings_.settingspassword = std::move(state->settingspassword);
    settings_.settingsunlocked = state->settingsunlocked;
  }

  // A failed write is reported but does not stop the load, so the options are still replaced while
  // the flag may stay "1".
  void writeSaveToggle() {
    if (!ini_.CreateKeyValue("file", "savetoggle", "0")) {
      sub_errorlog(context_, kProcedure, {},
                   {kProgramError, kProgramErrorSource, "[file] savetoggle cannot be written to " + ini_.INIFile(),
                    trap_.lastStep()});
    }
  }

  OptionFileSettings& settings() { return settings_; }

 private:
  // For example, with program.folder "/opt/qm", the language default is "/opt/qm/deutsch.lng". A
  // Regional row copies its startup field, such as DecimalSymbol for decseparator.
  std::string defaultOf(const OptionKey& key) const {
    switch (key.from) {
      case DefaultFrom::ProgramFolderLanguage:
        return context_.program.folder + "/" + kLanguageFileName;
      case DefaultFrom::Regional:
        return context_.startup.*key.regional;
      case DefaultFrom::Text:
        // Text rows fall through to defaultText, which is "" when the row gives none.
        break;
    }
    return key.defaultText;
  }

  void store(const OptionKey&, std::string S::*member, const std::string& text, const std::string&) {
    settings_.*member = text;
  }

  void store(const OptionKey&, double S::*member, const std::string& text, const std::string&) {
    settings_.*member = optionNumber(text);
  }

  // A text that is not a flag is reported together with the key and its default, and the default's
  // flag is stored instead. If the default is not a flag either, the member becomes false.
  void store(const OptionKey& key, bool S::*member, const std::string& text, const std::string& fallback) {
    if (const auto flag = optionFlag(text)) {
      settings_.*member = *flag;
      return;
    }
    sub_errorlog(context_, kProcedure, {},
                 {kInvalidValueError, kProgramErrorSource,
                  std::string("[") + key.section + "] " + key.key + " is not a flag; its default \"" + fallback +
                      "\" is used",
                  trap_.lastStep()});
    settings_.*member = optionFlag(fallback).value_or(false);
  }

  ProgramContext& context_;
  Trap& trap_;
  clsINI ini_;
  OptionFileSettings settings_;
};

// Empty text gives an empty list rather than one empty piece. Otherwise n bars give n+1 pieces,
// empty ones included: "a||b|" gives "a", "", "b", "".
std::vector<std::string> splitAtBars(const std::string& text) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (auto bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
    pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

void fkt_loadoptionfile(ProgramContext& context) {
  Trap trap(context, kProcedure);
  try {
    trap.step(10);
    Loader loader(context, trap);
    OptionFileSettings& settings = loader.settings();
    trap.step(20);
    // Rows run in table order, so the later [file] alleventmsg row overwrites the value read from
    // [start].
    for (const auto& key : kKeysBeforeProtection) loader.read(key);
    // The templates keep the stored paths, because targetpath itself may be replaced by the engine
    // later.
    settings.targetpathtemplate = settings.targetpath;
    settings.targetpathsourcefiletemplate = settings.targetpathsourcefile;
    // Stored behind a leading ">"; the first character goes whatever it is.
    if (!settings.targetnameformat.empty()) settings.targetnameformat.erase(0, 1);
    trap.step(30);
    loader.readProtection();
    trap.step(40);
    // The regional defaults come from context.startup, so it must already be filled in before this
    // step.
    for (const auto& key : kKeysAfterProtection) loader.read(key);
    // These checks need both printer and printfile, so they can only run after the second table
    // has been read. A print flag read as true is dropped when its printer is empty.
    if (settings.printer.empty()) settings.printfile = false;
    if (settings.printer2.empty()) settings.printfile2 = false;
    trap.step(50);
    // Channels comes from the second table, so the split must follow it; "A|B" gives {"A", "B"}.
    settings.channellist = splitAtBars(settings.Channels);
    trap.step(60);
    // The flag is written before the options are replaced, so a later failure still leaves it at
    // "0".
    loader.writeSaveToggle();
    trap.step(70);
    // Applied last so the overrides win over the stored targetformat, printfile and delreportfile,
    // including a printfile just cleared for an empty printer.
    if (context.startup.FDA) {
      // Print-only mode: a template output that is printed and then deleted,
      // even without a printer named.
      settings.targetformat = 2;
      settings.printfile = true;
      settings.delreportfile = true;
    }
    trap.step(80);
    // settingsdirty stays: it belongs to the conversion settings page, whose
    // edits a reload by another part of the program must not forget.
    context.options = std::move(settings);
  } catch (...) {
    // An exception before the final move leaves context.options as it was; savetoggle may already
    // read "0" if the throw came after step 60.
    trap.report();
  }
}

}  // namespace qm::services
