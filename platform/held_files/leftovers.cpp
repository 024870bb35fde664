#include "platform/held_files/leftovers.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "fileio/file_descriptor.h"
#include "platform/held_files/claimed_file.h"
#include "platform/held_files/ended_records.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/file_moves.h"
#include "platform/held_files/folder_entries.h"
#include "platform/held_files/held_names.h"
#include "platform/held_files/record_lines.h"
#include "platform/held_files/records_folder.h"

namespace qm::platform {
namespace {

using Kind = RecordedEntry::Kind;

// What became of an entry: Kept stays in the record for a later run.
enum class Outcome { Done, Kept };

// The folder the place names, opened, when its path still leads to it.
// `gone` tells a folder that is no longer there (or another in its place),
// which nothing can be done in again, from one that cannot be reached now.
fileio::FileDescriptor openPlace(const RecordedEntry::Place& place, bool& gone) {
  fileio::FileDescriptor folder(::open(place.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    gone = errno == ENOENT || errno == ENOTDIR;
    return folder;
  }
  gone = !isListedEntry(identityOf(folder.get()), place.identity);
  return gone ? fileio::FileDescriptor(-1) : std::move(folder);
}

// The entry opened as `flags` adds to O_NOFOLLOW, when its name still names
// what the record lists; `gone` as for openPlace.
fileio::FileDescriptor openListed(int folder, const RecordedEntry& entry, int flags, bool& gone) {
  fileio::FileDescriptor opened(::openat(folder, entry.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.valid()) {
    gone = errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
    return opened;
  }
  gone = !isListedEntry(identityOf(opened.get()), entry.identity);
  return gone ? fileio::FileDescriptor(-1) : std::move(opened);
}

Outcome removeFile(int folder, const RecordedEntry& entry) {
  bool gone = false;
  const fileio::FileDescriptor file = openListed(folder, entry, O_PATH, gone);
  if (!file.valid()) return gone ? Outcome::Done : Outcome::Kept;
  const auto error = removeHeld({folder, entry.name, file.get()});
  return !error || error == namesAnotherFile() ? Outcome::Done : Outcome::Kept;
}

// `times` gets the change time the file had before and after a rename back
// to its own name.
Outcome giveBack(int folder, const RecordedEntry& entry, const PlaceUnderFreeName& placeElsewhere,
                 std::vector<GivenBack>& given, std::optional<GiveBackTimes>& times) {
  bool gone = false;
  const fileio::FileDescriptor file = openListed(folder, entry, O_PATH, gone);
  if (!file.valid()) return gone ? Outcome::Done : Outcome::Kept;
  const fileio::FileDescriptor back = openPlace(entry.toFolder, gone);
  if (!back.valid()) return Outcome::Kept;
  const auto place = [&](const std::string& path) {
    return renameNoReplaceAt(folder, entry.name, back.get(), std::filesystem::path(path).filename());
  };
  const std::string name = (entry.toFolder.path / entry.to).string();
  struct stat before {};
  const bool looked = ::fstat(file.get(), &before) == 0;
  const auto error = place(name);
  struct stat after {};
  if (!error && looked && ::fstat(file.get(), &after) == 0) times = GiveBackTimes{before.st_ctim, after.st_ctim};
  if (!error) return Outcome::Done;
  if (error != std::errc::file_exists) return Outcome::Kept;
  // Its name still names it (a further name the step made first, as NTFS
  // renames): only the passing name goes.
  if (namesFile(back.get(), entry.to, file.get())) {
    const auto removed = removeHeld({folder, entry.name, file.get()});
    return !removed || removed == namesAnotherFile() ? Outcome::Done : Outcome::Kept;
  }
  const auto elsewhere = placeElsewhere(back.get(), name, place);
  if (!elsewhere) return Outcome::Kept;
  given.push_back({name, *elsewhere});
  return Outcome::Done;
}

// A folder goes only once empty: what the record lists in it went first,
// and anything else in it is not the run's to remove.
Outcome removeFolder(int folder, const RecordedEntry& entry) {
  bool gone = false;
  const fileio::FileDescriptor listed = openListed(folder, entry, O_RDONLY | O_DIRECTORY, gone);
  if (!listed.valid()) return gone ? Outcome::Done : Outcome::Kept;
  // A folder in use (a work folder) is locked by each run that uses it.
  if (::flock(listed.get(), LOCK_EX | LOCK_NB) != 0 || !isEmptyFolder(listed.get())) return Outcome::Kept;
  if (!namesFile(folder, entry.name, listed.get())) return Outcome::Done;
  return ::unlinkat(folder, entry.name.c_str(), AT_REMOVEDIR) == 0 ? Outcome::Done : Outcome::Kept;
}

// A folder the run was about to make goes while it is what the run makes:
// an empty 0700 folder of the user's, unused. Losing it loses nothing.
Outcome removeUnmade(int folder, const RecordedEntry& entry) {
  const fileio::FileDescriptor made(::openat(folder, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!made.valid() || ::fstat(made.get(), &status) != 0) return errno == EACCES ? Outcome::Kept : Outcome::Done;
  if (status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0700) return Outcome::Done;
  if (::flock(made.get(), LOCK_EX | LOCK_NB) != 0 || !isEmptyFolder(made.get())) return Outcome::Done;
  if (namesFile(folder, entry.name, made.get())) ::unlinkat(folder, entry.name.c_str(), AT_REMOVEDIR);
  return Outcome::Done;
}

// A file the run was about to make goes while it is what the create made
// and nothing since: the name was random and known to the record alone
// before the file stood; after, only this user can put a file of theirs
// there (another's, or a further name of a file, is not the run's), so an
// empty, unheld file of the user's with that one name, born no earlier than
// the name was noted, is the run's. Anything else under the name stays.
Outcome removeUnmadeFile(int folder, const RecordedEntry& entry) {
  std::error_code error;
  const fileio::FileDescriptor file = lockUnheld(folder, entry.name, error);
  if (!file.valid()) return error == std::errc::permission_denied ? Outcome::Kept : Outcome::Done;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return Outcome::Kept;
  if (status.st_uid != ::geteuid() || status.st_nlink != 1 || status.st_size != 0 ||
      !bornSince(identityOf(file.get()), entry.identity)) {
    return Outcome::Done;
  }
  const auto removed = removeHeld({folder, entry.name, file.get()});
  return !removed || removed == namesAnotherFile() ? Outcome::Done : Outcome::Kept;
}

// The files a program the run handed its own folder wrote there under the
// pattern's names, whatever they are by now: only the run and that program
// write a 0700 folder of the user's. The pattern's identity is the folder's
// own, so it acts in no other folder; links and folders in it are left.
Outcome removeWritten(int folder, const RecordedEntry& entry) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) return Outcome::Kept;
  if (!isListedEntry(identityOf(folder), entry.identity) || status.st_uid != ::geteuid() ||
      (status.st_mode & 07777) != 0700) {
    return Outcome::Done;
  }
  bool all = true;
  forEachEntry(folder, [&](const std::string& name, const struct stat& found) {
    if (!S_ISREG(found.st_mode) || ::fnmatch(entry.name.c_str(), name.c_str(), 0) != 0) return;
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) all = false;
  });
  return all ? Outcome::Done : Outcome::Kept;
}

// A converted source whose step an ended run left waits for the next run of
// it (takeOverSourceStep) while it is still there.
Outcome awaitStep(int folder, const RecordedEntry& entry) {
  bool gone = false;
  return openListed(folder, entry, O_PATH, gone).valid() || !gone ? Outcome::Kept : Outcome::Done;
}

// Whether a source's step of the identity `identity` stands among `steps`.
bool stepAwaits(const std::vector<EntryIdentity>& steps, const EntryIdentity& identity) {
  return std::any_of(steps.begin(), steps.end(),
                     [&](const EntryIdentity& step) { return isListedEntry(identity, step); });
}

// `waiting`: the sources whose step stays for their next run; `times` as giveBack says.
Outcome takeAway(const RecordedEntry& entry, const PlaceUnderFreeName& placeElsewhere, std::vector<GivenBack>& given,
                 const std::vector<EntryIdentity>& waiting, std::optional<GiveBackTimes>& times) {
  // A give-back's times go with its source's step.
  if (entry.kind == Kind::GivenBack) return stepAwaits(waiting, entry.identity) ? Outcome::Kept : Outcome::Done;
  bool gone = false;
  const fileio::FileDescriptor folder = openPlace(entry.folder, gone);
  if (!folder.valid()) return gone ? Outcome::Done : Outcome::Kept;
  switch (entry.kind) {
    case Kind::File: return removeFile(folder.get(), entry);
    case Kind::Returning: return giveBack(folder.get(), entry, placeElsewhere, given, times);
    case Kind::OwnFolder:
    case Kind::Folder: return removeFolder(folder.get(), entry);
    case Kind::SourceStep: return awaitStep(folder.get(), entry);
    case Kind::Unmade: return removeUnmade(folder.get(), entry);
    case Kind::UnmadeFile: return removeUnmadeFile(folder.get(), entry);
    case Kind::Written: return removeWritten(folder.get(), entry);
    case Kind::GivenBack: break;
  }
  return Outcome::Kept;
}

// How deep an entry lies: a folder goes after the folders inside it.
std::size_t depthOf(const RecordedEntry& entry) {
  const std::string path = entry.folder.path.string();
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

// What became of a record: every entry taken away, some kept for a later
// run, or some that no run can tell (a line it cannot read, an entry known
// by nothing lasting, more entries than a run takes).
enum class RecordOutcome { Done, Kept, Untold };

// Takes away what the record lists; what is, is struck from it.
RecordOutcome takeAwayListed(int record, const PlaceUnderFreeName& placeElsewhere, std::vector<GivenBack>& given) {
  bool complete = true;
  auto entries = readRecord(record, complete);
  // What passes through a folder leaves it before the folder goes; the
  // files in a folder go before it, and a folder before the one it lies in;
  // a give-back's times go after their source's step.
  const auto rank = [](Kind kind) {
    return kind == Kind::Returning                                                 ? 0
           : kind == Kind::OwnFolder || kind == Kind::Folder || kind == Kind::Unmade ? 3
           : kind == Kind::GivenBack                                                 ? 2
                                                                                     : 1;
  };
  std::stable_sort(entries.begin(), entries.end(), [&](const RecordedEntry& a, const RecordedEntry& b) {
    if (rank(a.kind) != rank(b.kind)) return rank(a.kind) < rank(b.kind);
    return rank(a.kind) == 3 && depthOf(a) > depthOf(b);
  });
  std::vector<EntryIdentity> steps;  // of the sources whose step is still to come
  for (const auto& entry : entries) {
    if (entry.kind == Kind::SourceStep) steps.push_back(entry.identity);
  }
  std::vector<EntryIdentity> waiting;  // those of them still there for their next run
  bool all = true;
  for (const auto& entry : entries) {
    std::optional<GiveBackTimes> times;
    if ((!entry.identity.lasts() && !isUnmade(entry.kind)) || !entry.folder.identity.lasts()) {
      complete = false;
    } else if (takeAway(entry, placeElsewhere, given, waiting, times) == Outcome::Kept) {
      all = false;
      if (entry.kind == Kind::SourceStep) waiting.push_back(entry.identity);
    } else {
      strikeFromRecord(record, entry);
    }
    // A source given back while its step is still to come: its give-back
    // moved its change time, which the next run of it tells from a change
    // by the times around that rename (takeOverSourceStep).
    if (times && stepAwaits(steps, entry.identity)) {
      noteInRecord(record, {Kind::GivenBack, entry.folder, entry.name, entry.identity, {}, textOf(*times)});
      all = false;
    }
  }
  return !complete ? RecordOutcome::Untold : all ? RecordOutcome::Done : RecordOutcome::Kept;
}

}  // namespace

EndedRuns takeAwayEndedRuns(const PlaceUnderFreeName& placeElsewhere) {
  EndedRuns ended;
  forEachEndedRecord([&](int records, const std::string& name, int record) {
    const RecordOutcome outcome =
        isUnusedRecordName(name) ? RecordOutcome::Done : takeAwayListed(record, placeElsewhere, ended.given);
    if (outcome == RecordOutcome::Done) ::unlinkat(records, name.c_str(), 0);
    if (outcome == RecordOutcome::Untold) {
      if (const auto kept = setAsideRecord(records, name)) ended.setAside.push_back(*kept);
    }
    return true;
  });
  return ended;
}

}  // namespace qm::platform
