#include "platform/passing_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/posix_file.h"
#include "platform/file_moves.h"
#include "platform/run_record.h"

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
    // Not a taken name of the step's own: a caller must not try the next one.
    if (error == std::errc::file_exists) error = noPassingFolder();
    return std::nullopt;
  }
  return PassingFolder(std::move(parent), name, std::move(opened));
}

PassingFolder::~PassingFolder() {
  if (!folder_.valid()) return;
  if (namesFile(parent_.get(), name_, folder_.get())) ::unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR);
}

std::error_code PassingFolder::take(const HeldName& from) {
  struct stat held {};
  if (::fstat(from.fd, &held) != 0) return lastError();
  recordReturning(folder_.get(), from.name, held, parent_.get(), from.name);
  if (const auto error = renameNoReplaceAt(from.folder, from.name, folder_.get(), from.name)) return error;
  taken_ = from.name;
  // Nobody else may write this folder: what it holds now stays what it is.
  if (namesFile(folder_.get(), taken_, from.fd)) return {};
  struct stat caught {};
  if (::fstatat(folder_.get(), taken_.c_str(), &caught, AT_SYMLINK_NOFOLLOW) == 0) {
    recordReturning(folder_.get(), taken_, caught, parent_.get(), taken_);
  }
  giveBack();
  return namesAnotherFile();
}

std::error_code PassingFolder::renameOut(int toFolder, const std::string& to) {
  const auto error = renameNoReplaceAt(folder_.get(), taken_, toFolder, to);
  if (!error) {
    taken_.clear();
    return {};
  }
  giveBack();
  return error;
}

std::error_code PassingFolder::remove() {
  if (::unlinkat(folder_.get(), taken_.c_str(), 0) != 0) return lastError();
  taken_.clear();
  return {};
}

std::error_code PassingFolder::giveBack() {
  if (const auto error = renameNoReplaceAt(folder_.get(), taken_, parent_.get(), taken_)) return error;
  taken_.clear();
  return {};
}

}  // namespace qm::platform
