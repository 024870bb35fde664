// A folder of one run's own in a shared folder: a fresh name no other user
// can guess, made 0700 and checked as a real folder of this user's that
// nobody else may write, then used only through its descriptor, so a link or
// folder put in its place later is never followed. It goes with whatever it
// holds, removed through its descriptor, links never followed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fileio/file_descriptor.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {

// An entry of a folder as it was seen: by name, kind and identity, so that
// another entry put under the name later is not taken for it.
struct FolderEntry {
  enum class Kind { File, Folder, Link, Other };  // Other: a FIFO, socket or device

  std::string name;
  Kind kind = Kind::File;
  dev_t device = 0;
  ino_t inode = 0;
};

// The folder `name` in the open folder `parent`, opened without following a
// link, when it is a real folder of this user's that nobody else may write.
// Otherwise an invalid descriptor, the system's error (ENOENT: nothing under
// the name) and why in words ("is a link or no folder", "cannot be opened",
// "belongs to another user", "may be written by other users").
fileio::FileDescriptor openOwnFolder(int parent, const std::string& name, std::error_code& error, const char*& why);

// The pattern, as fnmatch takes it, that matches `name` alone.
std::string namePattern(std::string_view name);

class PrivateFolder {
 public:
  // A new folder named `prefix` and random characters inside `parent`;
  // nothing, with the error, when none can be made.
  static std::optional<PrivateFolder> create(const std::filesystem::path& parent, const std::string& prefix,
                                             std::error_code& error);
  // The same inside the open folder `parent`, whose path is `parentPath`,
  // reached through that descriptor only; made where the record cannot take
  // its line as `without` says (makeRecordedFolder).
  static std::optional<PrivateFolder> createIn(int parent, const std::filesystem::path& parentPath,
                                               const std::string& prefix, std::error_code& error,
                                               WithoutItsLine without = WithoutItsLine::Refused);
  PrivateFolder(PrivateFolder&&) noexcept = default;
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  // Removes what the folder holds, and the folder when its name still names
  // it (one renamed away is left where it went, emptied).
  ~PrivateFolder();

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return folder_.get(); }
  // The path of `name` in the folder through its descriptor
  // (platform::descriptorPath): the only path of it another program is handed.
  std::string descriptorPath(const std::string& name) const;
  // The entries in the folder now, links not followed.
  std::vector<FolderEntry> entries() const;
  // Writes every entry below the folder now into the run's record: what a
  // program the folder was handed to made there for the run goes with the
  // folder after a kill. Only the run writes its folder.
  void recordEntries() const;
  // Writes into the run's record that the files a program the folder is
  // handed to writes there under these names (fnmatch patterns; a plain
  // name as namePattern gives it) go with the folder after a kill, whatever
  // they are by then: noted before the program may write them.
  void recordWritten(const std::vector<std::string>& patterns) const;
  // Moves `entry` to `to` in the open folder `toFolder` (flushed, as
  // renameFlushedAt) when its name still names it, never replacing anything
  // (std::errc::file_exists; std::errc::no_such_file_or_directory when the
  // name names another entry or none): a plain file only when no program
  // holds it (device_or_resource_busy), a folder with what it holds (each
  // file in it flushed first), a link as the link itself, never followed.
  // To another file system by a copy (copyOut; a link made anew). Anything
  // else stays (std::errc::not_supported), a link too where the target
  // keeps none.
  std::error_code moveOut(const FolderEntry& entry, int toFolder, const std::string& to) const;

 private:
  std::error_code moveLinkOut(const FolderEntry& link, int toFolder, const std::string& to) const;
  // moveOut of the file or folder open as `held` to a folder on another file
  // system: copied under a visible temporary name there (no hidden name is
  // made where the target may keep no record of it), flushed, then given
  // `to`, and only then gone from the run's folder.
  std::error_code copyOut(const FolderEntry& entry, int held, int toFolder, const std::string& to) const;

  PrivateFolder(std::filesystem::path path, fileio::FileDescriptor parent, fileio::FileDescriptor folder)
      : path_(std::move(path)), parent_(std::move(parent)), folder_(std::move(folder)) {}

  std::filesystem::path path_;
  fileio::FileDescriptor parent_;
  fileio::FileDescriptor folder_;
};

}  // namespace qm::platform
