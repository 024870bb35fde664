// What a run makes in the folders it works in (hidden names, folders of its
// own, files it passes through them), written down before it is made, in a
// record of the run's own in a folder only its user may write. A later run
// of the user takes away what a killed run left by that record alone
// (leftovers.h): an entry is known by its folder, name, device and inode,
// never by the look of its name, which anyone who may write the folder can
// give to anything.
//
// The record is locked for as long as the process runs: a record whose lock
// can be taken is an ended run's. A process writes its own record, made at
// its first entry; a forked child that records makes one of its own. Where
// no record can be written (no usable state folder) the steps go on
// unrecorded: what a killed run left then stays, and is never touched.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "fileio/file_descriptor.h"

namespace qm::platform {

// One entry of a record: what was made, where, and what a later run does
// with it when the run was killed.
struct RecordedEntry {
  enum class Kind {
    File,        // a file of the run's: removed
    Returning,   // a file on its way through a name of the run's: back to `to` in `toFolder`
    OwnFolder,   // a folder of the run's own, nobody else may write: removed with what it holds
    Folder,      // a folder the run made: removed once empty and nobody uses it
  };
  // Where an entry lies: a folder's path when it was recorded, and the
  // folder's identity, which the path must still lead to.
  struct Place {
    std::filesystem::path path;
    dev_t device = 0;
    ino_t inode = 0;
  };

  Kind kind = Kind::File;
  Place folder;
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
  // Returning only: where the file goes back to.
  Place toFolder;
  std::string to;
};

// Writes, before the run makes `name` in the open folder `folder`, that it
// is about to; the entry counts once recordMade names what was made.
void recordIntent(RecordedEntry::Kind kind, int folder, const std::string& name);
// Writes that `name` in the open folder `folder` is what the run made, of
// status `made` (taken from the run's own descriptor of it, never from the
// name, which another may have given to something else meanwhile).
void recordMade(RecordedEntry::Kind kind, int folder, const std::string& name, const struct stat& made);
// recordMade of the folder open as `opened`, `name` in the open folder
// `folder`, only while it is the empty folder just made: a folder another
// put in its place meanwhile is not the run's.
void recordMadeFolder(RecordedEntry::Kind kind, int folder, const std::string& name, int opened);
// Writes that the file of status `file` under `name` in the open folder
// `folder`, recorded as made, is no longer the run's to take away (an output
// that has its final name, under which it may come back).
void recordReleased(int folder, const std::string& name, const struct stat& file);
// Writes, before the file of status `file` passes to `name` in the open
// folder `folder`, that it is to go back to `to` in the open folder
// `toFolder` should the run end before it goes on.
void recordReturning(int folder, const std::string& name, const struct stat& file, int toFolder, const std::string& to);

// A new file named `prefix` and random characters in the open folder
// `folder`, created exclusively with `mode` and recorded as a File of the
// run's; `name` gets its name. An invalid descriptor and errno when none
// can be made.
fileio::FileDescriptor createRecordedFile(int folder, const std::string& prefix, mode_t mode, std::string& name);
// A new folder (0700) named `prefix` and random characters in the open
// folder `folder`, opened and checked as openOwnFolder checks it, and
// recorded as `kind`; `name` gets its name. An invalid descriptor and the
// error where none can be made (std::errc::file_exists: every name tried
// was taken) or what stands there now is not the run's folder.
fileio::FileDescriptor makeRecordedFolder(int folder, const std::string& prefix, RecordedEntry::Kind kind,
                                          std::string& name, std::error_code& error);

// The folder this user's records are kept in, opened and checked as a real
// folder of this user's that nobody else may write; made when `make`.
// An invalid descriptor when there is none or it cannot be used.
fileio::FileDescriptor openRecordsFolder(bool make);
// Whether `name` in the records folder is a record a run writes in.
bool isRecordName(const std::string& name);
// Whether `name` in the records folder is a record a run was making when it
// ended, before it wrote in it.
bool isUnusedRecordName(const std::string& name);
// The entries the record open as `record` lists as made (intents and
// released entries left out).
std::vector<RecordedEntry> readRecord(int record);
// Makes this process's record anew with only the entries `stands` says
// still stand, once it has grown large: a process that runs on (a
// scheduler's window) records on while nothing of its earlier runs is left.
void compactRecord(const std::function<bool(const RecordedEntry&)>& stands);

}  // namespace qm::platform
