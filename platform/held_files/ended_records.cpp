#include "platform/held_files/ended_records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "fileio/file_descriptor.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/folder_entries.h"
#include "platform/held_files/records_folder.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {
namespace {

// The record `name` in the open records folder `folder`, opened without
// blocking and locked when it is a regular file of this user's that no
// living run holds; an invalid descriptor otherwise.
fileio::FileDescriptor lockEndedRecord(int folder, const std::string& name) {
  // Without blocking: whatever else bears a record's name (a FIFO) is no record.
  fileio::FileDescriptor record(::openat(folder, name.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!record.valid() || ::fstat(record.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != ::geteuid()) {
    return fileio::FileDescriptor(-1);
  }
  // A living run holds its record locked; another sweep may hold an ended one.
  if (::flock(record.get(), LOCK_EX | LOCK_NB) != 0) return fileio::FileDescriptor(-1);
  struct stat named {};
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != status.st_dev ||
      named.st_ino != status.st_ino) {
    return fileio::FileDescriptor(-1);
  }
  return record;
}

}  // namespace

void forEachEndedRecord(const std::function<bool(int folder, const std::string& name, int record)>& visit) {
  for (const RecordsPlace& place : recordsPlaces()) {
    std::string why;
    const fileio::FileDescriptor folder = openRecordsPlace(place, false, why);
    if (!folder.valid()) continue;
    std::vector<std::string> names;
    forEachName(folder.get(), [&](const std::string& name) {
      if (isRecordName(name)) names.push_back(name);
    });
    for (const std::string& name : names) {
      const fileio::FileDescriptor record = lockEndedRecord(folder.get(), name);
      if (record.valid() && !visit(folder.get(), name, record.get())) return;
    }
  }
}

void strikeFromRecord(int record, const RecordedEntry& entry) {
  const std::string line = struckLine(keyOf(entry));
  [[maybe_unused]] const ssize_t written = ::write(record, line.data(), line.size());
}

std::optional<std::string> takeOverSourceStep(int folder, const std::string& name, int fd) {
  const EntryIdentity source = identityOf(fd);
  const EntryIdentity sourceFolder = identityOf(folder);
  std::optional<std::string> step;
  forEachEndedRecord([&](int records, const std::string& record, int ended) {
    bool complete = true;
    const auto entries = readRecord(ended, complete);
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const RecordedEntry& entry) {
      return entry.kind == RecordedEntry::Kind::SourceStep && isListedEntry(source, entry.identity) &&
             isListedEntry(sourceFolder, entry.folder.identity);
    });
    if (found == entries.end()) return true;
    // This run's record lists it before the ended one lets it go.
    recordSourceStep(folder, name, fd, found->to);
    strikeFromRecord(ended, *found);
    if (complete && entries.size() == 1) ::unlinkat(records, record.c_str(), 0);
    step = found->to;
    return false;
  });
  return step;
}

}  // namespace qm::platform
