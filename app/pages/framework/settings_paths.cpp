/*
 * Checks that the folders and templates named by the loaded conversion settings exist on disk,
 * using the path services' existence test, and combines every check into one yes or no for the
 * callers.
 */
#include "app/pages/framework/settings_paths.h"

#include <string>

#include "app/services/files/path_tests.h"
#include "app/services/options/option_file_settings.h"

namespace qm::pages {
namespace {

constexpr double kTemplateOutput = 2;  // targetformat: an Excel template

// A "$" anywhere marks a pattern, which passes without any look at the disk; for example, a target
// path containing "$" counts as there even when no such folder exists.
bool folderThere(const std::string& path) {
  return path.find('$') != std::string::npos || services::fkt_pathfileexists(path);
}

}  // namespace

// Evaluated left to right and stops at the first failure. The template is tested only when
// targetformat equals 2, and the alarm template only when excelsourcefilealarmseparate is exactly
// "1". The source folder gets no "$" exemption.
bool settingsPathsExist(const services::OptionFileSettings& options) {
  return folderThere(options.targetpath) && folderThere(options.targetpathsourcefile) &&
         services::fkt_pathfileexists(options.sourcepath) &&
         (options.targetformat != kTemplateOutput || services::fkt_pathfileexists(options.excelsourcefile)) &&
         (options.excelsourcefilealarmseparate != "1" || services::fkt_pathfileexists(options.excelsourcefilealarm));
}

}  // namespace qm::pages
