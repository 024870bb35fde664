// The names of a file this program holds open. In a folder that others may
// write, another program can rename a file away and put another under its
// name at any moment, so a held file is named, moved or removed as the very
// file held: never as whatever stands at its name by then.
//
// Which step serves where:
//   an output's final name (CSV, worksheet, text,      renameArriving; from a folder
//     workbook, a card's visible <name>.tmp copy)        of the run's own renameUnshared
//   a further name of a held file (claims, backups)    linkHeld
//   the source's ".Error." or pattern name             renameHeld (with a LastLook)
//   the source deleted; a killed run's leftover        removeHeld (the source with a LastLook)
//   the source into the backup folder                  moveHeld (with a LastLook)
//   a card's visible temporary name                    visibleTemporaryName
//   a changed source given back (a LastLook's)         its placeBack
// Each never replaces a name; renameHeld, removeHeld and moveHeld take a
// plain or passing-folder step where no second name can be made.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "fileio/file_descriptor.h"
#include "platform/held_files/entry_identity.h"

namespace qm::platform {

// The name `name` in the open folder `folder`, as a name of the file open as
// `fd` (a plain file, or a link opened as such with O_PATH).
struct HeldName {
  int folder = -1;
  std::string name;
  int fd = -1;
};

// The error of a step refused because the name now names another file than
// the one held (no file at all: std::errc::no_such_file_or_directory); its
// message says so in words.
std::error_code namesAnotherFile();
// The error of a rename refused because it would have to stand in for a new
// name of the held file (none can be made here: no /proc, a file system
// without them, a file this user may not link) in a folder where others may
// put a file under the name at any moment.
std::error_code noSecondName();
// The error of a move whose new name another file took from the moved file
// before the move was done.
std::error_code nameTaken();
// The error of a step whose held file changed on its way (written over in
// place while it was copied, or once it was set aside): the copy does not
// count, and the file is back under its name.
std::error_code changedOnItsWay();
// The error of a step whose folder of the run's own (passing_folder.h)
// could not be made beside the file, for the system's reason `error`
// (EEXIST: every name tried was taken); its message says it was the file's
// own folder that refused.
std::error_code noPassingFolder(int error);
bool isNoPassingFolder(const std::error_code& error);

// Why the held name no longer names the held file: nothing while it does;
// namesAnotherFile() where another entry or none stands under it; the
// system's error where the folder cannot be looked at (a medium pulled out).
std::error_code whyNotNamed(const HeldName& held);
// Whether `name` in the open folder `folder` names anything, a link too.
bool namesAnEntry(int folder, const std::string& name);

// How a file whose name is taken gets another: `place` is tried with free
// names after `name` (as the program numbers a taken name) in the open
// folder `folder` until it is not std::errc::file_exists; the name it took,
// or nothing.
using PlaceUnderFreeName = std::function<std::optional<std::string>(
    int folder, const std::string& name, const std::function<std::error_code(const std::string& path)>& place)>;

// The last look at a held file on its way out, for a step that is only for
// the bytes it was given (a converted recording): taken right before the
// step's own call where the file cannot be set aside (`unchanged`), once it
// is set aside under its leaving name or in a folder of the run's own, and
// on the file itself once a rename gave it its new name (`unchangedRenamed`).
// A file that changed goes back to its name, or where that is taken to the
// free one `placeBack` finds, and the step ends with changedOnItsWay(). Where
// no look is given (empty), none is taken. A rewrite within the step's own
// call, after the look, is not seen: no file system offers a step taken only
// on a file unchanged.
struct LastLook {
  // Whether the file is as the run last left it.
  std::function<bool()> unchanged;
  // The same once the step's own rename or further name moved its change time.
  std::function<bool()> unchangedRenamed;
  // Whether the copy open as `fd` holds the very bytes the step is for.
  std::function<bool(int fd)> holdsThem;
  PlaceUnderFreeName placeBack;
  // Told where a changed file stays where no name takes it back: `name` in
  // the open folder `folder` (inside a folder of the run's own there:
  // "<that folder>/<name>"), and whether the run's record gives it back
  // after the run.
  std::function<void(int folder, const std::string& name, bool givenBackLater)> keptAt;
};

// Gives the file open as `fd` the further name `to` in the open folder
// `toFolder`, never replacing a file (std::errc::file_exists), whatever its
// other names name now. Fails where the file system keeps no second name of
// a file or /proc is not there to reach the file by its descriptor.
std::error_code linkHeld(int fd, int toFolder, const std::string& to);

// Whether nobody but this user (or root) can take the name of the file open
// as `fd` in the open folder `folder`, or put another file under it while
// the file bears it: a folder of this user's that nobody else may write, or
// a folder with the sticky bit, of this user's or root's, where the file is
// this user's. Only there may a plain rename stand in for a new name.
bool onlyThisUserNames(int folder, int fd);

// Renames the held name `from` to `to` in the open folder `toFolder`, never
// replacing a file, by a plain rename, where it stands in for a further name
// of the file: only where onlyThisUserNames (noSecondName() elsewhere;
// namesAnotherFile() when another file has the name by then,
// std::errc::no_such_file_or_directory when none has). Checked after as
// well, since a file system without owners (cards) counts as this user's
// alone: a file renamed over `from` in between, and so renamed to `to`,
// goes back to `from`, never replacing a file (namesAnotherFile()).
std::error_code renameUnshared(const HeldName& from, int toFolder, const std::string& to);

// Renames the held name `from` to `to` in the open folder `toFolder`, never
// replacing a file, so that `to` arrives by a rename (what a watcher of its
// folder waits for), only while `from` names the held file: checked before
// and after, a file caught in the held file's place going back to `from`
// (as renameUnshared does, whoever may name the file). Where
// another program took `from` from the held file, `to` is made a further
// name of it (linkHeld), and the name that program chose stays.
std::error_code renameArriving(const HeldName& from, int toFolder, const std::string& to);

// Gives the held file the name `to` in the open folder `toFolder`, never
// replacing a file, and then takes `from` from it as removeHeld does; only
// while `from` names the held file to begin with. No step renames a file
// back: a file put under `from` meanwhile keeps it. Where no second name can
// be made (linkHeld's limits), a plain rename serves where only this user
// names the file (onlyThisUserNames); elsewhere the file passes through a
// folder of the run's own (passing_folder.h) on its way to `to`, and where
// the run's record would not find that folder after a kill (recordHoldsIn),
// a plain rename checked after, a file caught in its place going back. The
// step is refused only where the system refuses this user the rename itself
// (a sticky folder and another user's file, a folder this user may not
// write). Between file systems std::errc::cross_device_link. Where `look`
// is given, it is taken at the file once it bears `to` alone: a file that
// changed goes back from `to`. A plain rename is checked after: a file
// caught in the held file's place goes back to the source's folder, under
// `from` or the free name `look` finds, and the step ends with
// changedOnItsWay() (namesAnotherFile() without a look).
std::error_code renameHeld(const HeldName& from, int toFolder, const std::string& to, const LastLook& look = {});

// Removes the name only while it names the held file. The name passes
// through a hidden name of its own, in the run's record, on its way out,
// where `look` is taken; with a look, the record lists it to go back to
// its name after a kill, never to go. Where no record would find that name
// again, the name goes as it is: `look` taken first, then the name checked
// once more right before it goes, so that a file renamed over it while the
// look read stays.
std::error_code removeHeld(const HeldName& from, const LastLook& look = {});

// The visible temporary name "<to>.tmp" of a file on its way to `to` in the
// open folder `folder` where no hidden name is made (numbered
// "<to>.<number>.tmp" above 0), cut at a character boundary where the folder
// takes no longer name: as moveHeld names a copy there.
std::string visibleTemporaryName(int folder, const std::string& to, unsigned number);

// A new file for a copy on its way to `to` in the open folder `folder`
// (`asFolder`: a folder, 0700), under the first free visibleTemporaryName,
// which `written` gets: open to be written (a folder to be read). An
// invalid descriptor, errno set, where none is made.
fileio::FileDescriptor createVisibleCopy(int folder, const std::string& to, std::string& written,
                                         bool asFolder = false);

// Moves the held file to `to` in the open folder `toFolder`, never replacing
// a file: within one file system by a new name (linkHeld), or on one
// without links by renameHeld; between two, or for a file that cannot have
// a second name, by a copy of the file open for
// reading as `content` that is held from its start (a file with no name, or
// a hidden one, until it has `to`) and flushed with its folder. Where no
// record would find a hidden copy after a kill (recordHoldsIn), the copy is
// written under the visible name "<to>.tmp" (numbered "<to>.1.tmp" and on
// where taken) and gets `to` by renameArriving once whole. The source
// goes only while `to` names the moved file or its copy, by way of a folder
// of the run's own where `to` is looked at once more before the source is
// removed: nameTaken() when another file took `to`, the source then as it
// was and the copy emptied and gone; changedOnItsWay() when the source's
// change time or size moved while it was copied, or the copy fails `look`
// (holdsThem), the source then as it is, or when the source fails `look`
// as it leaves (set aside, or just before its plain removal; renamed into
// `to` on a file system without links), the source then back under its
// name and `to` gone again. `to` is looked at again after the removal: nameTaken() with the
// source gone when it was taken in between, the moved file then named as
// the thief chose; moving it again places it under a name of the caller's.
// Where the source's name names another file than the held one to begin
// with (a newer recording, or the source left on an earlier try), the held
// file is placed at `to` from the hold and the file under the source's name
// stays. `linked`, where given, is called once the held file itself bears
// `to`, before its old name goes.
std::error_code moveHeld(const HeldName& from, int content, int toFolder, const std::string& to,
                         const std::function<void()>& linked = {}, const LastLook& look = {});

}  // namespace qm::platform
