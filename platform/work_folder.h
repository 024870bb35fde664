// A folder of this user's own inside a folder that others may write (the
// hidden work folder in a target folder). It is used only when it is a real
// folder, not a link, owned by this user and writable by nobody else; it is
// made 0700 in one step when missing, and used only through the descriptor
// that was checked, so a link or folder put in its place later is never
// followed. Each user has a folder of an own name, so two users never block
// each other.
//
// Every run that uses the folder holds a shared lock on it. A run that finds
// itself alone there removes what killed runs left (their files, the office's
// lock and save files); the last run out removes the folder when empty.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fileio/file_descriptor.h"

namespace qm::platform {

// `stem` with this user's id: the name of this user's work folder.
std::string userFolderName(const std::string& stem);

// A plain file of the folder as it was seen: by name and identity, so that
// another file put under the name later is not taken for it.
struct FolderFile {
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderFile&) const = default;
};

class WorkFolder {
 public:
  // Opens the folder at `path`, making it when missing. Throws
  // std::system_error naming the folder and why it cannot be used.
  explicit WorkFolder(const std::filesystem::path& path);
  ~WorkFolder();
  WorkFolder(WorkFolder&&) noexcept = default;
  WorkFolder& operator=(WorkFolder&&) = delete;

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return folder_.get(); }
  // The path of `name` in the checked folder through its descriptor
  // (platform::descriptorPath): the only path of it another program is handed.
  std::string descriptorPath(const std::string& name) const;
  // Whether `name` in the folder is taken by anything, a link too.
  bool holds(const std::string& name) const;
  // The plain files in the folder now.
  std::vector<FolderFile> files() const;
  // Moves `file` to `to` (flushed, as renameFlushedAt) when its name still
  // names it and no program holds it, never replacing a file
  // (std::errc::file_exists; std::errc::no_such_file_or_directory when the
  // name names another file or none, device_or_resource_busy when held).
  std::error_code moveOut(const FolderFile& file, const std::filesystem::path& to) const;
  // Removes `file` when its name still names it and no program holds it.
  void remove(const FolderFile& file) const;

 private:
  // Removes every file in the folder: called only while no other run uses it.
  static void removeLeftovers(int folder);

  std::filesystem::path path_;
  fileio::FileDescriptor parent_;
  fileio::FileDescriptor folder_;
};

}  // namespace qm::platform
