#include "app/engine/source/step_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/held_files/content_digest.h"
#include "platform/held_files/ended_records.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/file_system_offers.h"
#include "platform/held_files/folder_entries.h"
#include "platform/held_files/held_names.h"
#include "platform/held_files/own_hidden_names.h"
#include "platform/held_files/run_record.h"
#include "platform/text/percent_escapes.h"

namespace qm::engine {
namespace {

// The fields of a step, blank-separated, each with its blanks escaped.
std::string escaped(std::string_view text) {
  return platform::percentEscaped(text, [](unsigned char c) { return c == ' ' || c == '%'; });
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The source open as `fd` as it is now; where `digested`, its size and the
// digest of its bytes alone: there its times tell nothing (some drivers
// move them at a rename, others never). Where it cannot be looked at, no
// state, and `error` says why.
SourceState stateOf(int fd, bool digested, std::error_code& error) {
  error.clear();
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = {errno, std::generic_category()};
    return {};
  }
  if (!digested) return {status.st_ctim, status.st_mtim, status.st_size, {}};
  SourceState state{{}, {}, status.st_size, {}};
  const auto digest = platform::contentDigest(fd);
  if (!digest) {
    error = {errno, std::generic_category()};
    return {};
  }
  state.digest = *digest;
  return state;
}

std::string textOf(const SourceStep& step, const std::string& state) {
  std::string text = std::string(step.failed ? "1" : "0") + " " + state + " " + escaped(step.namePart) + " " +
                     escaped(step.original) + " " + escaped(step.backupName);
  for (const std::string& output : step.outputs) text += " " + escaped(output);
  return text;
}

std::string textOf(const platform::EntryIdentity& identity) {
  return std::to_string(identity.device) + ":" + std::to_string(identity.inode) + ":" + identity.lasting;
}

// The step of `text` while the source is in the state `state` the text says.
std::optional<SourceStep> stepOf(std::string_view text, const std::string& state) {
  std::vector<std::string> fields;
  for (bool last = false; !last;) {
    const std::size_t blank = text.find(' ');
    last = blank == std::string_view::npos;
    const auto field = platform::percentUnescaped(text.substr(0, blank));
    if (!field) return std::nullopt;
    fields.push_back(*field);
    if (!last) text.remove_prefix(blank + 1);
  }
  if (fields.size() < 5 || (fields[0] != "0" && fields[0] != "1") || fields[3].empty()) return std::nullopt;
  if (fields[1] == "-" || fields[1] != state) return std::nullopt;
  return SourceStep{fields[0] == "1", fields[2], fields[3], fields[4], {fields.begin() + 5, fields.end()}};
}

}  // namespace

bool SourceState::operator==(const SourceState& other) const {
  return size != -1 && size == other.size && sameTime(changed, other.changed) &&
         sameTime(modified, other.modified) && digest == other.digest;
}

std::string SourceState::text() const {
  if (size == -1) return "-";
  std::string text = platform::timeText(changed) + ":" + platform::timeText(modified) + ":" + std::to_string(size);
  if (!digest.empty()) text += ":" + digest;
  return text;
}

std::string outputIdentity(int fd) { return textOf(platform::identityOf(fd)); }

bool outputsNamed(const SourceStep& step, int folder) {
  std::set<std::string> named;
  platform::forEachEntry(folder, [&](const std::string& name, const struct stat& status) {
    if (!S_ISREG(status.st_mode) || platform::isOwnHiddenName(name)) return;
    // An output known by nothing lasting is never certainly the one named.
    const auto identity = platform::identityAt(folder, name);
    if (identity && identity->lasts()) named.insert(textOf(*identity));
  });
  return std::all_of(step.outputs.begin(), step.outputs.end(),
                     [&](const std::string& output) { return named.contains(output); });
}

SourceStepRecord::SourceStepRecord(int folder, int fd, std::string name)
    : folder_(folder),
      fd_(fd),
      name_(std::move(name)),
      digested_(!platform::timesShowRewrites(folder, fd)),
      state_(stateOf(fd, digested_, readError_)) {}

std::optional<SourceStep> SourceStepRecord::takeOver() {
  const auto left = platform::takeOverSourceStep(folder_, name_, fd_);
  if (!left) return std::nullopt;
  written_ = true;
  // Given back by the sweep's rename after the kill, which moved its change
  // time: that rename was all that changed it while its change time is
  // still the one the rename gave it (nothing since) and was, just before,
  // the one the line holds (the killed run noted it after its own set-aside,
  // setAsideUnchanged: a rewrite of the set-aside file moved it on). So a
  // rewrite that sets the modification time back is still told.
  SourceState was = state_;
  const auto& givenBack = left->givenBack;
  if (givenBack && !digested_ && sameTime(state_.changed, givenBack->after)) was.changed = givenBack->before;
  const auto step = stepOf(left->step, was.text());
  // A step this version cannot read, or of a source changed since, is not
  // taken: the source is converted again.
  if (!step) done();
  if (!step) return step;
  step_ = *step;
  // Noted as it is now, for a run after this one.
  if (givenBack) write(step_);
  return step;
}

bool SourceStepRecord::unchanged() const {
  if (!lookedAt()) return false;
  SourceState now = stateOf(fd_, digested_, readError_);
  if (now == state_) return true;
  // A name taken from the source (another file renamed over it) moves its
  // change time too: the step finds that file under the name, and leaves it.
  // A change of its own is asked first: one written over and then renamed
  // away was changed.
  now.changed = state_.changed;
  return now == state_ && !platform::namesFile(folder_, name_, fd_);
}

bool SourceStepRecord::unchangedAtAGlance() const {
  if (!digested_ || !lookedAt()) return unchanged();
  readError_.clear();
  struct stat status {};
  if (::fstat(fd_, &status) != 0) readError_ = {errno, std::generic_category()};
  return !readError_ && status.st_size == state_.size;
}

bool SourceStepRecord::unchangedSetAside() const {
  if (!lookedAt()) return false;
  SourceState now = stateOf(fd_, digested_, readError_);
  now.changed = state_.changed;
  return now == state_;
}

bool SourceStepRecord::setAsideUnchanged() {
  if (!unchangedSetAside()) return false;
  touched();
  return true;
}

bool SourceStepRecord::lookedAt() const { return state_.size != -1; }

bool SourceStepRecord::holdsTheBytesRead(int fd) const {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || status.st_size != state_.size) return false;
  return !digested_ || platform::contentDigest(fd) == state_.digest;
}

void SourceStepRecord::write(const SourceStep& step) {
  step_ = step;
  written_ = true;
  platform::recordSourceStep(folder_, name_, fd_, textOf(step, state_.text()));
}

void SourceStepRecord::writeBackupName(const std::string& name) {
  step_.backupName = name;
  write(step_);
}

void SourceStepRecord::touched() {
  struct stat status {};
  if (!digested_ && state_.size != -1 && ::fstat(fd_, &status) == 0) state_.changed = status.st_ctim;
  if (written_) write(step_);
}

void SourceStepRecord::renamed(const std::string& name) {
  struct stat status {};
  if (!digested_ && state_.size != -1 && ::fstat(fd_, &status) == 0) state_.changed = status.st_ctim;
  if (!written_ || name == name_) {
    name_ = name;
    return;
  }
  platform::recordSourceStep(folder_, name, fd_, textOf(step_, state_.text()));
  platform::recordStruck(folder_, name_, platform::identityOf(fd_));
  name_ = name;
}

void SourceStepRecord::done() {
  if (!written_) return;
  written_ = false;
  platform::recordStruck(folder_, name_, platform::identityOf(fd_));
}

}  // namespace qm::engine
