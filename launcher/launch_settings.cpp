/*
 * Builds LaunchSettings in layers: the struct's start values, then Launchet.ini, then the command
 * line, each later layer overwriting the earlier. applyText overwrites a text only with a
 * non-empty ini value, so a missing or empty key keeps the start value. A flag in [TrueOrFalse]
 * counts only when its value is "TRUE" in any ASCII case.
 */
#include "launcher/launch_settings.h"

#include "launcher/launchet_ini.h"
#include "platform/text/ascii_case.h"

namespace qm::launchet {
namespace {

constexpr const char* kIniName = "Launchet.ini";
constexpr const char* kInfo = "info";
constexpr const char* kTrueOrFalse = "TrueOrFalse";

// A missing key reads as "", so missing and empty keys both leave `target` unchanged.
void applyText(const LaunchetIni& ini, const char* key, std::string& target) {
  std::string value = ini.ReadWert(kInfo, key, "");
  if (!value.empty()) target = std::move(value);
}

bool isTrue(const LaunchetIni& ini, const char* key) {
  // "true" and "True" count as set; "1", "yes" and an empty value do not.
  return platform::upperAsciiText(ini.ReadWert(kTrueOrFalse, key, "")) == "TRUE";
}

}  // namespace

void applyIni(LaunchSettings& settings, const LaunchetIni& ini, const std::string& programFolder) {
  applyText(ini, "file", settings.file);
  applyText(ini, "fileparameter", settings.fileparameter);
  applyText(ini, "titel", settings.caption);
  applyText(ini, "message", settings.labelText);
  const std::string icon = ini.ReadWert(kInfo, "icon", "");
  // The icon name is joined to the program folder: "logo.png" becomes "<folder>/logo.png".
  if (!icon.empty()) settings.iconPath = programFolder + "/" + icon;
  applyText(ini, "link", settings.link);
  applyText(ini, "noviewerlink", settings.noviewerlink);
  applyText(ini, "noviewermessage", settings.noviewermessage);
  applyText(ini, "Justify", settings.justify);
  applyText(ini, "Color", settings.color);
  applyText(ini, "FontColor", settings.fontColor);

  // The ini can only set hidden; nothing here clears it.
  if (isTrue(ini, "Launchet_unvisible")) settings.hidden = true;
  // Read after the minimized key, so maximized wins when both are set.
  if (isTrue(ini, "start_file_min")) settings.showCommand = platform::kShowMinimized;
  if (isTrue(ini, "start_file_max")) settings.showCommand = platform::kShowMaximized;
}

void applyArguments(LaunchSettings& settings, const std::vector<std::string>& arguments) {
  // With no arguments, everything from the ini stays.
  if (arguments.empty()) return;
  settings.file = arguments.front();
  if (arguments.size() == 1) return;
  settings.labelText.clear();
  for (auto word = arguments.begin() + 1; word != arguments.end(); ++word) {
    if (platform::equalsIgnoringCase(*word, "/MAX")) {
      settings.showCommand = platform::kShowMaximized;
    } else if (platform::equalsIgnoringCase(*word, "/MIN")) {
      settings.showCommand = platform::kShowMinimized;
    } else {
      settings.labelText += " " + *word;
    }
  }
}

LaunchSettings loadLaunchSettings(const std::string& programFolder, const std::vector<std::string>& arguments) {
  LaunchSettings settings;
  // An empty folder skips the ini entirely. The arguments are applied last, so they win over the
  // ini.
  if (!programFolder.empty()) applyIni(settings, LaunchetIni(programFolder + "/" + kIniName), programFolder);
  applyArguments(settings, arguments);
  return settings;
}

}  // namespace qm::launchet
