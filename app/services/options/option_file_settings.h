// The option values one program run works with, loaded from the option file
// and the protection value; every part of the main program reads them.
#pragma once

#include <string>
#include <vector>

namespace qm::services {

// Numbers are the leading decimal number of the stored text; flags are
// Booleans; everything else is the text as stored. Everything is empty, 0 or
// false until the first load, which sets every field.
struct OptionFileSettings {
  // [start]
  bool alleventmsg = false;  // [start] is read first, then overwritten by [file]
  double sheduler = 0;
  double day = 0;
  std::string hour;
  std::string minute;
  double autostart = 0;
  double filetyp = 0;
  std::string filetypuserdef;

  // [file]
  std::string sourcepath;
  std::string targetpath;  // the engine replaces it by the folder it built from the template
  std::string targetpathtemplate;
  std::string targetpathsourcefile;
  std::string targetpathsourcefiletemplate;
  double binfilemodus = 0;
  double noconversion = 0;
  double targetformat = 0;
  std::string excelsourcefile;
  double runexcelmakro = 0;
  double targetname = 0;
  std::string targetnameformat;  // stored behind a leading ">"
  std::string fileextension;
  std::string sourcenamesametarget;
  std::string row;
  std::string col;
  std::string userdef1;
  std::string userdef2;
  std::string userdef3;
  std::string userdef4;
  bool measurementsinclusive = false;
  bool alarminclusive = false;
  bool messageinclusive = false;
  bool operatinloginclusive = false;
  bool signatureinclusive = false;
  bool scaleinfoinclusive = false;
  bool pveventinclusive = false;
  bool ctrleventinclusive = false;
  std::string almlsuffix;
  std::string excelsourcefilealarmseparate;
  std::string excelsourcefilealarm;
  std::string language;  // full path of the language file
  bool printfile = false;  // false while printer is empty
  bool printfile2 = false;  // false while printer2 is empty
  std::string printer;
  std::string printer2;
  double printerorientationland = 0;
  bool delreportfile = false;
  std::string printpage;

  // [userdefined]
  std::string Channels;
  std::vector<std::string> channellist;  // Channels split at every "|", empty pieces kept
  std::string TimeSelect;
  std::string TimeStart;
  std::string TimeStop;
  std::string listseparator;
  std::string decseparator;
  std::string thousseparator;
  std::string dateseparator;
  std::string timeseparator;

  // From the protection value.
  std::string protectionflag;  // "1" when the settings are protected
  std::string settingspassword;      // salt and hash in hexadecimal digits when protected
  bool settingsunlocked = false;     // set by a correct password entry
};

}  // namespace qm::services
