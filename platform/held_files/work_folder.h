// A folder of this user's own inside a folder that others may write (the
// hidden work folder in a target folder). It is used only when it is a real
// folder, not a link, owned by this user and writable by nobody else; it is
// made 0700 in one step when missing, and used only through the descriptor
// that was checked, so a link or folder put in its place later is never
// followed. Each user has a folder of an own name, so two users never block
// each other. Each run works in a folder of its own inside (runFolder), so
// that what one run leaves there is never taken for another's.
//
// Every run that uses the folder holds a shared lock on it; the last run out
// removes the folder when empty. What a killed run left there (its run's
// folder and what the office put in it) goes by the run's record
// (leftovers.h).
#pragma once

#include <filesystem>
#include <string>

#include "fileio/file_descriptor.h"
#include "platform/held_files/private_folder.h"

namespace qm::platform {

// `stem` with this user's id: the name of this user's work folder.
std::string userFolderName(const std::string& stem);

class WorkFolder {
 public:
  // Opens the folder at `path`, making it when missing. Throws
  // std::system_error naming the folder and why it cannot be used.
  explicit WorkFolder(const std::filesystem::path& path);
  // The same in the open folder `parent`, the folder of `path`, reached
  // through that descriptor only.
  WorkFolder(int parent, const std::filesystem::path& path);
  ~WorkFolder();
  WorkFolder(WorkFolder&&) noexcept = default;
  WorkFolder& operator=(WorkFolder&&) = delete;

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return folder_.get(); }
  // Whether `name` in the folder is taken by anything, a link too.
  bool holds(const std::string& name) const;
  // A new folder of this run's own in the folder, gone with the object (or,
  // when the run is killed, with a later run, by the run's record). Throws
  // std::system_error naming the work folder when none can be made.
  PrivateFolder runFolder() const;

 private:
  std::filesystem::path path_;
  fileio::FileDescriptor parent_;
  fileio::FileDescriptor folder_;
};

}  // namespace qm::platform
