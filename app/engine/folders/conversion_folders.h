// The target and backup folder of one conversion: expanded from their
// templates, made where missing, then opened and checked once, so that every
// later step there goes through the descriptors that were checked and a
// folder or link another user puts in a checked folder's place meanwhile is
// never followed.
#pragma once

#include <optional>
#include <string>

#include "app/services/files/cls_apifile.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/error_report.h"
#include "fileio/file_descriptor.h"

namespace qm::engine {

// A target or backup folder as the run enters it: the root opened by its
// path, and the levels below it, each entered only as a checked real folder
// (platform::openSubfolder). The levels a folder template's tokens give
// (from its first component with a token on) are the run's to make and
// check; the fixed root before them is the folder the user chose.
struct FolderLevels {
  std::string root;
  std::string levels;  // empty, or ending with a separator
};

class ConversionFolders {
 public:
  // `subPath` is the source's folder below the source folder, placed below
  // both folders; a `targetName` replaces the target folder and subfolder.
  // Faults go to `trap`'s report.
  ConversionFolders(services::ProgramContext& context, services::Trap& trap, const std::string& subPath,
                    const std::string& targetName);

  // Target and backup folder: expanded from their templates when the target
  // template holds a token, made when missing. Names the one of the two that
  // is missing and cannot be made, or leaves its template's root (the
  // template itself when it expands to nothing); nothing when both are ready.
  std::optional<std::string> unusableFolder();

  // Takes the folders as the options now give them: the target folder, and
  // the backup folder (the target folder where none is set), each with a
  // final separator.
  void choosePaths();
  const std::string& targetFolder() const { return targetFolder_; }
  const std::string& backupFolder() const { return backupFolder_; }

  // Opens the folder of the outputs and, when the source moves, the backup
  // folder, each with the subfolder. A target name's folder (made all the
  // same, unused then) is opened as its path says. False, reported, when one
  // that is used cannot be: another user's folder or a link where others
  // may write could take the run's files.
  bool foldersOpened();
  // The outputs' folder and the backup folder with the subfolder, as opened.
  int target() const { return targetOpened_.get(); }
  int backup() const { return backupOpened_.get(); }

 private:
  bool existsOrMade(const FolderLevels& folder);
  FolderLevels targetLevels() const;
  FolderLevels backupLevels() const;
  fileio::FileDescriptor namedTargetFolder();
  fileio::FileDescriptor checkedFolder(const FolderLevels& at, const std::string& what, bool report);

  services::ProgramContext& context_;
  services::OptionFileSettings& options_;
  services::Trap& trap_;
  services::Cls_APIFile files_;
  const std::string& subPath_;
  const std::string& targetName_;
  std::string targetFolder_;
  std::string backupFolder_;
  fileio::FileDescriptor targetOpened_{-1};
  fileio::FileDescriptor backupOpened_{-1};
};

}  // namespace qm::engine
