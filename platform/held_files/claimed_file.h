// Names that several programs may choose at once, held by whichever program
// created the file first: the file is made under a hidden name, locked, and
// only then given its name with a rename that never replaces, so it never
// shows unheld. The lock lasts as long as the object; a file whose holder
// ended without removing or renaming it is left unheld. Every step after the
// claim goes through the descriptor of the folder it was made in, so a link
// put in that folder's place meanwhile is never followed.
//
// A claimed file is marked as one of ours (an extended attribute, where the
// file system keeps one) until it gets its final name: only a marked file of
// this user is ever removed as a killed holder's leftover, never a file of
// the same name someone made, nor one that was delivered.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "fileio/file_descriptor.h"
#include "platform/held_files/held_names.h"

namespace qm::platform {

class ClaimedFile {
 public:
  // A new, empty file at `path`, its folder reached as the path says;
  // std::errc::file_exists when the name is taken, any other error when no
  // file can be made there.
  static std::optional<ClaimedFile> claim(const std::filesystem::path& path, std::error_code& error);
  // The same in the open folder `folder` (a descriptor, which is
  // duplicated), whose path is the parent of `path`.
  static std::optional<ClaimedFile> claimIn(int folder, const std::filesystem::path& path, std::error_code& error);

  ClaimedFile(ClaimedFile&&) noexcept = default;
  ClaimedFile& operator=(ClaimedFile&&) = delete;

  // Where the file was claimed.
  const std::filesystem::path& path() const { return path_; }
  // The path of the name in the folder the file was claimed in, reached
  // through that folder's descriptor (platform::descriptorPath): what another
  // program of this user is handed.
  std::string descriptorPath() const;
  // The held file, open for reading and writing until follow() takes another.
  int fd() const { return file_.get(); }
  // Whether the name in the claimed folder still names the held file.
  bool holdsItsName() const;
  // follow(), and whether the file under the name holds data: false for an
  // empty file, for nothing or no plain file under the name.
  bool followNotEmpty();
  // Takes the plain file now under the name as the one held: a program that
  // stores by writing a new file and renaming it over the name (as the
  // office does) leaves another file there. Only for a name in a folder of
  // this user's own. False when the name holds no plain file, or one that
  // another holder locks; the hold then stays.
  bool follow();
  // Removes the file when its name still names it, and lets it go.
  void remove();
  // Removes the name `name` in the open folder `folder` (any folder) only
  // while it names the held file.
  std::error_code removeName(int folder, const std::string& name) const;
  // Gives the held file the name `to` in the open folder `toFolder` (any
  // folder of its file system), never replacing a file
  // (std::errc::file_exists), and takes its written name from it when that
  // still names it: a file put under the written name meanwhile neither
  // gets `to` nor goes. `via` is an open folder nobody else
  // may write, on the file system of `to`: the file first moves there under
  // a fresh name (a further name there, then its written name taken from it;
  // where no further name can be made, the written name itself passes there
  // and is checked), then that name is renamed to `to`, so that `to` arrives
  // by a rename (what a watcher of its folder waits for). The mark stays on
  // until the file is in `via` alone, so that a run killed at any moment
  // leaves only what a later run takes for its own. A file claimed in `via`
  // is renamed there from its written name. Without `via` (-1), the written
  // name itself is renamed to `to` (renameArriving). A held file no folder
  // names any more fails with std::errc::no_such_file_or_directory. The hold
  // stays on the file. The file is flushed to the disk before it gets `to`
  // and the folder of `to` after, so a machine stop never leaves a short
  // file under `to`.
  std::error_code renameTo(int toFolder, const std::string& to, int via = -1);

 private:
  ClaimedFile(std::filesystem::path path, fileio::FileDescriptor folder, fileio::FileDescriptor file);
  const std::string& name() const { return name_; }
  HeldName written() const { return {folder_.get(), name(), file_.get()}; }
  // The held file moved into the open folder `via` under a fresh name, as
  // renameTo does; the claim is there from then on.
  std::error_code enter(int via);
  // Whether no folder names the held file any more.
  bool gone() const;

  std::filesystem::path path_;
  fileio::FileDescriptor folder_;  // where the file is held now
  std::string name_;               // its name there
  fileio::FileDescriptor file_;
};

// The plain file `name` in the open folder `folder`, opened without
// following a link and locked, when no program holds it; otherwise an
// invalid descriptor and why (std::errc::not_supported for no plain file,
// std::errc::device_or_resource_busy for a held one).
fileio::FileDescriptor lockUnheld(int folder, const std::string& name, std::error_code& error);

// Removes the file at `path` when it is a claimed file of this user's that
// no program holds (left by a program that was killed); false when it is
// held, missing, not a plain file or not one of ours.
bool removeAbandoned(const std::filesystem::path& path);
// The same for `name` in the open folder `folder`.
bool removeAbandoned(int folder, const std::string& name);
// Whether the file at `path` is a claimed file of this user's, held or not.
bool isClaimed(const std::filesystem::path& path);
// The same for `name` in the open folder `folder`.
bool isClaimed(int folder, const std::string& name);

}  // namespace qm::platform
