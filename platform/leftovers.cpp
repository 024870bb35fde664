#include "platform/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fileio/file_descriptor.h"
#include "platform/file_moves.h"
#include "platform/folder_entries.h"
#include "platform/held_names.h"
#include "platform/run_record.h"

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
  struct stat status {};
  if (!folder.valid()) {
    gone = errno == ENOENT || errno == ENOTDIR;
    return folder;
  }
  gone = ::fstat(folder.get(), &status) != 0 || status.st_dev != place.device || status.st_ino != place.inode;
  return gone ? fileio::FileDescriptor(-1) : std::move(folder);
}

// The entry opened as `flags` adds to O_NOFOLLOW, when its name still names
// what the record lists; `gone` as for openPlace.
fileio::FileDescriptor openListed(int folder, const RecordedEntry& entry, int flags, bool& gone) {
  fileio::FileDescriptor opened(::openat(folder, entry.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!opened.valid()) {
    gone = errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
    return opened;
  }
  gone = ::fstat(opened.get(), &status) != 0 || status.st_dev != entry.device || status.st_ino != entry.inode;
  return gone ? fileio::FileDescriptor(-1) : std::move(opened);
}

Outcome removeFile(int folder, const RecordedEntry& entry) {
  bool gone = false;
  const fileio::FileDescriptor file = openListed(folder, entry, O_PATH, gone);
  if (!file.valid()) return gone ? Outcome::Done : Outcome::Kept;
  const auto error = removeHeld({folder, entry.name, file.get()});
  return !error || error == namesAnotherFile() ? Outcome::Done : Outcome::Kept;
}

Outcome giveBack(int folder, const RecordedEntry& entry, const PlaceUnderFreeName& placeElsewhere,
                 std::vector<GivenBack>& given) {
  bool gone = false;
  const fileio::FileDescriptor file = openListed(folder, entry, O_PATH, gone);
  if (!file.valid()) return gone ? Outcome::Done : Outcome::Kept;
  const fileio::FileDescriptor back = openPlace(entry.toFolder, gone);
  if (!back.valid()) return Outcome::Kept;
  const auto place = [&](const std::string& path) {
    return renameNoReplaceAt(folder, entry.name, back.get(), std::filesystem::path(path).filename());
  };
  const std::string name = (entry.toFolder.path / entry.to).string();
  const auto error = place(name);
  if (!error) return Outcome::Done;
  if (error != std::errc::file_exists) return Outcome::Kept;
  const auto elsewhere = placeElsewhere(back.get(), name, place);
  if (!elsewhere) return Outcome::Kept;
  given.push_back({name, *elsewhere});
  return Outcome::Done;
}

Outcome removeFolder(int folder, const RecordedEntry& entry) {
  bool gone = false;
  const fileio::FileDescriptor listed = openListed(folder, entry, O_RDONLY | O_DIRECTORY, gone);
  if (!listed.valid()) return gone ? Outcome::Done : Outcome::Kept;
  // A folder in use (a work folder) is locked by each run that uses it.
  if (::flock(listed.get(), LOCK_EX | LOCK_NB) != 0) return Outcome::Kept;
  if (entry.kind == Kind::OwnFolder) removeContents(listed.get());
  if (!namesFile(folder, entry.name, listed.get())) return Outcome::Done;
  return ::unlinkat(folder, entry.name.c_str(), AT_REMOVEDIR) == 0 ? Outcome::Done : Outcome::Kept;
}

Outcome takeAway(const RecordedEntry& entry, const PlaceUnderFreeName& placeElsewhere, std::vector<GivenBack>& given) {
  bool gone = false;
  const fileio::FileDescriptor folder = openPlace(entry.folder, gone);
  if (!folder.valid()) return gone ? Outcome::Done : Outcome::Kept;
  switch (entry.kind) {
    case Kind::File: return removeFile(folder.get(), entry);
    case Kind::Returning: return giveBack(folder.get(), entry, placeElsewhere, given);
    case Kind::OwnFolder:
    case Kind::Folder: return removeFolder(folder.get(), entry);
  }
  return Outcome::Kept;
}

// Whether what the entry lists may still stand where it was: it does, or
// its place cannot be reached now.
bool stillStands(const RecordedEntry& entry) {
  bool gone = false;
  const fileio::FileDescriptor folder = openPlace(entry.folder, gone);
  if (!folder.valid()) return !gone;
  return openListed(folder.get(), entry, O_PATH, gone).valid() || !gone;
}

// Whether everything the record lists is taken away.
bool takeAwayListed(int record, const PlaceUnderFreeName& placeElsewhere, std::vector<GivenBack>& given) {
  const auto entries = readRecord(record);
  bool all = true;
  // What passes through a folder leaves it before the folder goes; what a
  // folder of the run's own holds goes before the folder it lies in.
  for (const Kind kind : {Kind::Returning, Kind::File, Kind::OwnFolder, Kind::Folder}) {
    for (const auto& entry : entries) {
      if (entry.kind == kind && takeAway(entry, placeElsewhere, given) == Outcome::Kept) all = false;
    }
  }
  return all;
}

}  // namespace

std::vector<GivenBack> takeAwayEndedRuns(const PlaceUnderFreeName& placeElsewhere) {
  std::vector<GivenBack> given;
  // Between two runs of a process that runs on, its own record keeps only
  // what still stands.
  compactRecord(stillStands);
  const fileio::FileDescriptor records = openRecordsFolder(false);
  if (!records.valid()) return given;
  std::vector<std::string> names;
  forEachName(records.get(), [&](const std::string& name) {
    if (isRecordName(name) || isUnusedRecordName(name)) names.push_back(name);
  });
  for (const auto& name : names) {
    const fileio::FileDescriptor record(::openat(records.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // A living run holds its record locked; another sweep may hold an ended one.
    if (!record.valid() || ::flock(record.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (!namesFile(records.get(), name, record.get())) continue;
    if (isUnusedRecordName(name) || takeAwayListed(record.get(), placeElsewhere, given)) {
      ::unlinkat(records.get(), name.c_str(), 0);
    }
  }
  return given;
}

}  // namespace qm::platform
