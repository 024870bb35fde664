#include "app/engine/folders/conversion_folders.h"

#include <cerrno>
#include <system_error>

#include "app/engine/names/target_names.h"
#include "app/engine/source/source_handling.h"
#include "app/services/files/path_tests.h"
#include "fileio/posix_file.h"
#include "platform/held_files/subfolder.h"

namespace qm::engine {
namespace {

constexpr char kSeparator = '/';
// Shorter folder texts (empty, or a lone drive on the original platform)
// mean "the target folder".
constexpr std::size_t kShortestBackupFolder = 3;

std::string withSeparator(std::string folder) {
  if (!folder.ends_with(kSeparator)) folder += kSeparator;
  return folder;
}

// The levels of `folder` as `folderTemplate` expanded to it; an empty
// folder (a template that expands to nothing) has no root.
FolderLevels levelsOf(const std::string& folderTemplate, const std::string& folder) {
  if (folder.empty()) return {};
  const std::size_t token = folderTemplate.find('$');
  const std::size_t cut = token == std::string::npos ? std::string::npos : folderTemplate.rfind(kSeparator, token);
  if (cut == std::string::npos || folder.compare(0, cut + 1, folderTemplate, 0, cut + 1) != 0) {
    return {withSeparator(folder), ""};
  }
  const std::string below = folder.substr(cut + 1);
  return {folder.substr(0, cut + 1), below.empty() ? below : withSeparator(below)};
}

bool climbsOut(const std::string& subPath) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = subPath.find(kSeparator, start);
    if (subPath.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

}  // namespace

ConversionFolders::ConversionFolders(services::ProgramContext& context, services::Trap& trap,
                                     const std::string& subPath, const std::string& targetName)
    : context_(context),
      options_(context.options),
      trap_(trap),
      files_(context),
      subPath_(subPath),
      targetName_(targetName) {}

std::optional<std::string> ConversionFolders::unusableFolder() {
  if (climbsOut(subPath_)) return withSeparator(options_.targetpath) + subPath_;
  const bool moveSource = options_.binfilemodus == kMoveSource;
  if (options_.targetpathtemplate.find('$') != std::string::npos) {
    options_.targetpath = fkt_FormatName(context_, options_.targetpathtemplate, true);
    if (!existsOrMade(targetLevels())) {
      return options_.targetpath.empty() ? options_.targetpathtemplate : options_.targetpath;
    }
    if (moveSource) {
      options_.targetpathsourcefile = fkt_FormatName(context_, options_.targetpathsourcefiletemplate, true);
      // A backup template that expands to nothing usable must not send the
      // sources into the target folder instead.
      if (options_.targetpathsourcefiletemplate.size() >= kShortestBackupFolder &&
          options_.targetpathsourcefile.size() < kShortestBackupFolder) {
        return options_.targetpathsourcefiletemplate;
      }
    }
  } else if (!services::fkt_direxists(options_.targetpath)) {
    return options_.targetpath;
  }
  if (!moveSource || options_.targetpathsourcefile.size() < kShortestBackupFolder ||
      existsOrMade(levelsOf(options_.targetpathsourcefiletemplate, options_.targetpathsourcefile))) {
    return std::nullopt;
  }
  return options_.targetpathsourcefile;
}

void ConversionFolders::choosePaths() {
  targetFolder_ = withSeparator(options_.targetpath);
  backupFolder_ = withSeparator(options_.targetpathsourcefile.size() < kShortestBackupFolder
                                    ? targetFolder_
                                    : options_.targetpathsourcefile);
}

// The folder, made where missing: the root by its path, the levels below
// it only as real folders, never through a link another user put there.
bool ConversionFolders::existsOrMade(const FolderLevels& folder) {
  if (folder.root.empty()) return false;
  if (!services::fkt_direxists(folder.root) && !files_.MakeFolderPath(folder.root)) return false;
  std::error_code error;
  std::string refused;
  return folder.levels.empty() || platform::openSubfolder(folder.root, folder.levels, error, refused).valid();
}

FolderLevels ConversionFolders::targetLevels() const {
  return levelsOf(options_.targetpathtemplate, options_.targetpath);
}

// The backup folder is the target folder where none is set.
FolderLevels ConversionFolders::backupLevels() const {
  return options_.targetpathsourcefile.size() < kShortestBackupFolder
             ? targetLevels()
             : levelsOf(options_.targetpathsourcefiletemplate, options_.targetpathsourcefile);
}

bool ConversionFolders::foldersOpened() {
  // Print-only mode writes into the run's own folder in the temporary folder alone.
  if (!context_.startup.FDA) {
    fileio::FileDescriptor subfolder = checkedFolder(targetLevels(), "the target folder ", targetName_.empty());
    targetOpened_ = targetName_.empty() ? std::move(subfolder) : namedTargetFolder();
    if (!targetOpened_.valid()) return false;
  }
  if (options_.binfilemodus != kMoveSource) return true;
  backupOpened_ = checkedFolder(backupLevels(), "the backup folder ", true);
  return backupOpened_.valid();
}

// The folder of the target name, opened as its path says; invalid,
// reported, when it cannot be.
fileio::FileDescriptor ConversionFolders::namedTargetFolder() {
  fileio::FileDescriptor folder = fileio::openFolderOf(targetName_);
  if (folder.valid()) return folder;
  const std::error_code error(errno, std::generic_category());
  trap_.fault("the folder of the target " + targetName_ + " cannot be opened", error);
  return folder;
}

// The folder's levels and the subfolder below its root, or the root
// itself without any, opened as platform::openSubfolder checks them;
// invalid, reported when `report` says so (the folder as `what`), when it
// cannot be used.
fileio::FileDescriptor ConversionFolders::checkedFolder(const FolderLevels& at, const std::string& what,
                                                        bool report) {
  std::error_code error;
  std::string refused;
  fileio::FileDescriptor folder = platform::openSubfolder(at.root, at.levels + subPath_, error, refused);
  if (!folder.valid() && report) trap_.fault((subPath_.empty() ? what : "the subfolder ") + refused, error);
  return folder;
}

}  // namespace qm::engine
