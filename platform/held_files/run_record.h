// What a run makes in the folders it works in (hidden names, folders of its
// own, files it passes through them), written down as it is made, in a
// record of the run's own in a folder only its user may write
// (records_folder.h). A later run of the user takes away what a killed run
// left by that record alone (leftovers.h): an entry is known by its folder,
// name and identity (entry_identity.h), never by the look of its name, which
// anyone who may write the folder can give to anything.
//
// A record lists only what still stands: what the run removes, delivers or
// gives back itself is struck at once, and a record with nothing left in it
// goes, so a run that ends normally leaves none. The record is locked for as
// long as the process runs: a record whose lock can be taken is an ended
// run's (ended_records.h). A forked child that records makes a record of its
// own.
//
// Where no record can be kept (no usable records folder) the run is told so
// (whyUnrecorded) and takes no step whose leftover only a record could find
// (recordHoldsIn).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <system_error>

#include "fileio/file_descriptor.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/record_lines.h"

namespace qm::platform {

// Writes that `name` in the open folder `folder` is what the run made, of
// identity `made` (taken from the run's own descriptor of it, never from the
// name, which another may have given to something else meanwhile). Each of
// these tells whether the line is whole in the record: a step whose
// leftover only the record could find is taken only then (never where an
// identity does not last, or once a line could not be written).
bool recordMade(RecordedEntry::Kind kind, int folder, const std::string& name, const EntryIdentity& made);
// recordMade of the folder open as `opened`, `name` in the open folder
// `folder`, only while it is the empty folder just made: a folder another
// put in its place meanwhile is not the run's.
bool recordMadeFolder(RecordedEntry::Kind kind, int folder, const std::string& name, int opened);
// Writes, before the file of identity `file` passes to `name` in the open
// folder `folder`, that it is to go back to `to` in the open folder
// `toFolder` should the run end before it goes on.
bool recordReturning(int folder, const std::string& name, const EntryIdentity& file, int toFolder,
                     const std::string& to);
// Strikes the entry `name` of identity `identity` in the open folder
// `folder` from the record: removed, delivered or given back by the run.
void recordStruck(int folder, const std::string& name, const EntryIdentity& identity);
// Strikes every entry the record lists in the open folder `folder`: the
// folder is emptied, or moved on with what it holds.
void recordStruckIn(int folder);

// A new file named `prefix` and random characters in the open folder
// `folder`, created exclusively with `mode`: its name listed before it is
// made, then recorded as a File of the run's; `name` gets its name. An
// invalid descriptor and errno when none can be made (ENOLCK: none that the
// record would list).
fileio::FileDescriptor createRecordedFile(int folder, const std::string& prefix, mode_t mode, std::string& name);

// Whether a folder is made where the record held there but could not take
// its line: refused where only the record would tell a killed run's; made
// (the run goes unrecorded from there) where its name and lock tell it too
// (run_folder.h).
enum class WithoutItsLine { Refused, Made };

// A new folder (0700) named `prefix` and random characters in the open
// folder `folder`, recorded as `kind` (listed before it is made) where the
// record takes lines, made all the same where no record holds there (a
// caller whose leftover only a record could find asks recordHoldsIn first),
// and checked as openOwnFolder checks it; `name` gets its name. An invalid
// descriptor and the error where none can be made (std::errc::file_exists:
// every name tried was taken; std::errc::no_lock_available: the record held
// there, but could not take its line, and `without` refuses it) or it fails
// the check (it is then removed again).
fileio::FileDescriptor makeRecordedFolder(int folder, const std::string& prefix, RecordedEntry::Kind kind,
                                          std::string& name, std::error_code& error,
                                          WithoutItsLine without = WithoutItsLine::Refused);

// Why this process keeps no record, in words naming the folder that could
// not serve, or could not take a line; nothing when it keeps one. The
// records folder is a real 0700 folder of the user's: the service manager's
// state folder's, the state folder's, else the runtime folder's. Only levels
// below an existing state or runtime folder, or the user's own home, are
// made.
std::optional<std::string> whyUnrecorded();
// Whether a record finds again, after a kill, what the run makes in the
// open folder `folder`: a record is kept, and the folder's file system
// gives its entries a lasting identity (FUSE file systems count entries
// afresh per mount, NTFS gives a freed number out at once). Where not, a
// step makes no hidden name there: the plain step with visible names.
bool recordHoldsIn(int folder);

// Writes that the source `name` in the open folder `folder`, held as `fd`,
// is converted and its step (`step`, the caller's words) still to come, in
// place of what an earlier call wrote of it under that name.
bool recordSourceStep(int folder, const std::string& name, int fd, const std::string& step);

}  // namespace qm::platform
