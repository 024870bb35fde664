#include "platform/held_files/passing_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/posix_file.h"
#include "platform/held_files/entry_identity.h"
#include "platform/held_files/file_moves.h"
#include "platform/held_files/run_record.h"

namespace qm::platform {
namespace {

constexpr char kPassingFolderPrefix[] = ".qm-passing-";

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

std::optional<PassingFolder> PassingFolder::makeIn(int folder, std::error_code& error) {
  fileio::FileDescriptor parent(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!parent.valid()) {
    error = lastError();
    return std::nullopt;
  }
  // Its random name keeps others from taking it first; the run's record
  // lets a later run give back what a killed one left inside.
  std::string name;
  fileio::FileDescriptor opened = makeRecordedFolder(folder, kPassingFolderPrefix, RecordedEntry::Kind::Folder, name, error);
  if (!opened.valid()) {
    // The source's folder refused, not the step's destination: a caller
    // must not try the next name there.
    error = noPassingFolder(error.category() == std::generic_category() ? error.value() : EEXIST);
    return std::nullopt;
  }
  return PassingFolder(std::move(parent), name, std::move(opened));
}

PassingFolder::~PassingFolder() {
  if (!folder_.valid()) return;
  // Known while it still has its name: NTFS tells a removed entry by nothing.
  const EntryIdentity identity = identityOf(folder_.get());
  if (!namesFile(parent_.get(), name_, folder_.get()) ||
      ::unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR) == 0) {
    recordStruck(parent_.get(), name_, identity);
  }
}

std::error_code PassingFolder::take(const HeldName& from) {
  const EntryIdentity held = identityOf(from.fd);
  if (!recordReturning(folder_.get(), from.name, held, parent_.get(), from.name)) {
    return std::make_error_code(std::errc::no_lock_available);
  }
  if (const auto error = renameNoReplaceAt(from.folder, from.name, folder_.get(), from.name)) {
    recordStruck(folder_.get(), from.name, held);
    return error;
  }
  taken_ = from.name;
  takenIdentity_ = held;
  // Nobody else may write this folder: what it holds now stays what it is.
  if (namesFile(folder_.get(), taken_, from.fd)) return {};
  recordStruck(folder_.get(), taken_, held);
  if (const auto caught = identityAt(folder_.get(), taken_)) {
    takenIdentity_ = *caught;
    recordReturning(folder_.get(), taken_, *caught, parent_.get(), taken_);
  }
  giveBack();
  return namesAnotherFile();
}

std::error_code PassingFolder::renameOut(int toFolder, const std::string& to) {
  const auto error = renameNoReplaceAt(folder_.get(), taken_, toFolder, to);
  if (!error) {
    left();
    return {};
  }
  giveBack();
  return error;
}

std::error_code PassingFolder::remove() {
  if (::unlinkat(folder_.get(), taken_.c_str(), 0) != 0) return lastError();
  left();
  return {};
}

std::error_code PassingFolder::giveBack(const std::string& name) {
  if (const auto error = renameNoReplaceAt(folder_.get(), taken_, parent_.get(), name.empty() ? taken_ : name)) {
    return error;
  }
  left();
  return {};
}

void PassingFolder::left() {
  recordStruck(folder_.get(), taken_, takenIdentity_);
  taken_.clear();
}

}  // namespace qm::platform
