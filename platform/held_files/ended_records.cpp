#include "platform/held_files/ended_records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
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

// "seconds.nanoseconds" at the start of `text`, which it leaves after it.
bool readTime(std::string_view& text, timespec& time) {
  long long seconds = 0;
  long nanoseconds = 0;
  const char* end = text.data() + text.size();
  const auto wholeRead = std::from_chars(text.data(), end, seconds);
  if (wholeRead.ec != std::errc() || wholeRead.ptr == end || *wholeRead.ptr != '.') return false;
  const auto partRead = std::from_chars(wholeRead.ptr + 1, end, nanoseconds);
  if (partRead.ec != std::errc() || nanoseconds < 0 || nanoseconds >= 1000000000) return false;
  time = {static_cast<time_t>(seconds), nanoseconds};
  text.remove_prefix(static_cast<std::size_t>(partRead.ptr - text.data()));
  return true;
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

void noteInRecord(int record, const RecordedEntry& entry) {
  const std::string line = madeLine(entry);
  [[maybe_unused]] const ssize_t written = ::write(record, line.data(), line.size());
}

std::string timeText(const timespec& time) {
  return std::to_string(time.tv_sec) + "." + std::to_string(time.tv_nsec);
}

std::string textOf(const GiveBackTimes& times) { return timeText(times.before) + ":" + timeText(times.after); }

std::optional<GiveBackTimes> giveBackTimesOf(std::string_view text) {
  GiveBackTimes times;
  if (!readTime(text, times.before) || text.empty() || text[0] != ':') return std::nullopt;
  text.remove_prefix(1);
  if (!readTime(text, times.after) || !text.empty()) return std::nullopt;
  return times;
}

std::optional<LeftStep> takeOverSourceStep(int folder, const std::string& name, int fd) {
  const EntryIdentity source = identityOf(fd);
  const EntryIdentity sourceFolder = identityOf(folder);
  std::optional<LeftStep> step;
  forEachEndedRecord([&](int records, const std::string& record, int ended) {
    bool complete = true;
    const auto entries = readRecord(ended, complete);
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const RecordedEntry& entry) {
      return entry.kind == RecordedEntry::Kind::SourceStep && isListedEntry(source, entry.identity) &&
             isListedEntry(sourceFolder, entry.folder.identity);
    });
    if (found == entries.end()) return true;
    // Given back where it was set aside (its own folder, or one of the run's there).
    const auto givenBack = std::find_if(entries.begin(), entries.end(), [&](const RecordedEntry& entry) {
      return entry.kind == RecordedEntry::Kind::GivenBack && isListedEntry(source, entry.identity);
    });
    // This run's record lists it before the ended one lets it go.
    recordSourceStep(folder, name, fd, found->to);
    strikeFromRecord(ended, *found);
    step = LeftStep{found->to, std::nullopt};
    if (givenBack != entries.end()) {
      strikeFromRecord(ended, *givenBack);
      step->givenBack = giveBackTimesOf(givenBack->to);
    }
    if (complete && entries.size() == (givenBack != entries.end() ? 2u : 1u)) ::unlinkat(records, record.c_str(), 0);
    return false;
  });
  return step;
}

}  // namespace qm::platform
