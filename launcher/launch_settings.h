// What the launcher opens and how its window looks: the start values, then
// Launchet.ini of the program folder, then the command line.
#pragma once

#include <string>
#include <vector>

#include "app/services/program/program_version.h"
#include "platform/desktop/file_starter.h"

namespace qm::launchet {

class LaunchetIni;

struct LaunchSettings {
  std::string file;           // to open; nothing is started while empty
  std::string fileparameter;  // handed to a program, not to a document
  std::string caption = "Launchet";
  std::string labelText = services::kMakerWebAddress;
  std::string iconPath;  // picture file; empty for the built-in picture
  std::string link = services::kMakerWebAddress;
  std::string noviewerlink;     // the link after a failed start
  std::string noviewermessage;  // the text after a failed start
  std::string justify = "MIDDLE";
  std::string color;      // form colour as a colour text; empty for the default
  std::string fontColor;  // colour of the label's text, the same
  int showCommand = platform::kShowNormal;
  bool hidden = false;  // start and end without showing the window
};

// Applies the keys of [info] and [TrueOrFalse]; an empty value leaves the
// start value. `programFolder` is put in front of the icon's name.
void applyIni(LaunchSettings& settings, const LaunchetIni& ini, const std::string& programFolder);

// Argument 1 is the file; when more follow, the label text is emptied and
// "/MAX" and "/MIN" (any letter case) set the show command while any other
// word is appended as a blank and the word.
void applyArguments(LaunchSettings& settings, const std::vector<std::string>& arguments);

// Launchet.ini of the folder (when the folder is known), then the arguments.
LaunchSettings loadLaunchSettings(const std::string& programFolder, const std::vector<std::string>& arguments);

}  // namespace qm::launchet
