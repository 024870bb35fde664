// A folder of one run's own, made for one step inside a folder the run works
// in, that nobody else may write. A held file that cannot be given a second
// name (another user's file under fs.protected_hardlinks, no /proc, a file
// system without hard links) passes through it: once inside, only this run
// can touch it, so the file renamed on or removed from there is the very
// file that was checked there, whatever others do in the shared folder.
#pragma once

#include <optional>
#include <string>
#include <system_error>

#include "fileio/file_descriptor.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/held_names.h"

namespace qm::platform {

class PassingFolder {
 public:
  // A new passing folder in the open folder `folder`, the folder of the held
  // names it takes; nothing, with noPassingFolder(the system's reason), where
  // none can be made (a folder this user may not write, or full).
  static std::optional<PassingFolder> makeIn(int folder, std::error_code& error);
  PassingFolder(PassingFolder&&) noexcept = default;
  PassingFolder& operator=(PassingFolder&&) = delete;
  // Removes the folder when it is empty. A file left in it (its name was
  // taken while it was inside) waits there for a later run of this user,
  // which gives it back its name.
  ~PassingFolder();

  // Moves whatever `from` names into the folder, under the same name, and
  // keeps it there when it is the held file. A file that is not (another
  // came under the name meanwhile) goes back to its name, never replacing
  // one: namesAnotherFile(). The system's error when it refuses the rename
  // (a sticky folder and another user's file, a folder this user may not
  // write), or std::errc::no_lock_available where the run's record could
  // not take its line: the file stays where it was.
  std::error_code take(const HeldName& from);
  // Renames the file taken to `to` in the open folder `toFolder`, never
  // replacing a file. Where that fails the file goes back to the name it was
  // taken from.
  std::error_code renameOut(int toFolder, const std::string& to);
  // Removes the file taken.
  std::error_code remove();
  // Gives the file taken its name back, or `name` where given, in the folder
  // it was taken from, never replacing a file.
  std::error_code giveBack(const std::string& name = {});
  // Where the file taken is, from the folder it was taken from: "<this
  // folder's name>/<its name>".
  std::string whereTaken() const { return name_ + "/" + taken_; }

 private:
  PassingFolder(fileio::FileDescriptor parent, std::string name, fileio::FileDescriptor folder)
      : parent_(std::move(parent)), name_(std::move(name)), folder_(std::move(folder)) {}
  // The file taken has left the folder: no longer in the run's record.
  void left();

  fileio::FileDescriptor parent_;
  std::string name_;
  fileio::FileDescriptor folder_;
  std::string taken_;  // the name of the file inside; empty: none
  EntryIdentity takenIdentity_;
};

}  // namespace qm::platform
