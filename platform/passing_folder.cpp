#include "platform/passing_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/posix_file.h"
#include "platform/file_moves.h"
#include "platform/passing_names.h"
#include "platform/private_folder.h"
#include "platform/random_name.h"

namespace qm::platform {
namespace {

constexpr unsigned kNameAttempts = 100;

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

std::optional<PassingFolder> PassingFolder::makeIn(int folder, std::error_code& error) {
  fileio::FileDescriptor parent(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!parent.valid()) {
    error = lastError();
    return std::nullopt;
  }
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    // The name tells whose run made it, so that a later run can give back
    // what a killed one left inside; its random end keeps others from taking
    // it first.
    const std::string name = randomName(passingFolderPrefix());
    if (::mkdirat(folder, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      error = lastError();
      return std::nullopt;
    }
    const char* why = nullptr;
    fileio::FileDescriptor opened = openOwnFolder(folder, name, error, why);
    if (!opened.valid()) return std::nullopt;
    return PassingFolder(std::move(parent), name, std::move(opened));
  }
  // Not a taken name of the step's own: a caller must not try the next one.
  error = noPassingFolder();
  return std::nullopt;
}

PassingFolder::~PassingFolder() {
  if (!folder_.valid()) return;
  if (namesFile(parent_.get(), name_, folder_.get())) ::unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR);
}

std::error_code PassingFolder::take(const HeldName& from) {
  if (const auto error = renameNoReplaceAt(from.folder, from.name, folder_.get(), from.name)) return error;
  taken_ = from.name;
  // Nobody else may write this folder: what it holds now stays what it is.
  if (namesFile(folder_.get(), taken_, from.fd)) return {};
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
