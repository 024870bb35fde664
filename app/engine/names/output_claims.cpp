#include "app/engine/names/output_claims.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace qm::engine {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kMaxNumberedNames = 100000;
// A run that removes an emptied work folder may race a claim into it.
constexpr int kClaimAttempts = 3;

bool taken(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// A folder of the run's outputs, made private to this user when missing; a
// link or a file in its place is an error.
std::error_code makeFolder(const fs::path& folder) {
  std::error_code error;
  if (fs::create_directory(folder, error)) {
    fs::permissions(folder, fs::perms::owner_all, error);
    return error;
  }
  if (error) return error;
  if (!fs::is_directory(fs::symlink_status(folder, error))) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

// The folder the output is written in when that is not its final folder.
std::optional<fs::path> workFolderOf(const OutputFile& file) {
  fs::path folder = fs::path(file.written).parent_path();
  if (folder == fs::path(file.final).parent_path()) return std::nullopt;
  return folder;
}

// Claims the written name of the output; a work folder is made first, and
// made again when a run that emptied it removed it meanwhile.
std::optional<platform::ClaimedFile> claimWritten(const OutputFile& file, std::error_code& error) {
  const auto folder = workFolderOf(file);
  for (int attempt = 1;; ++attempt) {
    if (folder && (error = makeFolder(*folder))) return std::nullopt;
    auto claimed = platform::ClaimedFile::claim(file.written, error);
    if (claimed || !folder || error != std::errc::no_such_file_or_directory || attempt == kClaimAttempts) {
      return claimed;
    }
  }
}

}  // namespace

OutputClaims::OutputClaims(const OutputNaming& naming, const std::string& targetBase) {
  for (unsigned number = 0; number < kMaxNumberedNames; ++number) {
    OutputTarget candidate = outputTarget(naming, targetBase, number);
    bool free = true;
    for (const OutputFile& file : candidate.files) {
      // A temporary name that a killed run left behind.
      if (file.written != file.final && taken(file.written)) platform::removeAbandoned(file.written);
      free = free && !taken(file.written) && !taken(file.final) && !taken(file.failed);
    }
    if (free && claim(candidate)) {
      target_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("no free name for the output " + targetBase);
}

OutputClaims::~OutputClaims() {
  for (const fs::path& folder : workFolders()) {
    std::error_code ignored;
    fs::remove(folder, ignored);  // only when empty: another run may be using it
  }
}

std::vector<fs::path> OutputClaims::workFolders() const {
  std::vector<fs::path> folders;
  for (const OutputFile& file : target_.files) {
    const auto folder = workFolderOf(file);
    if (folder && std::find(folders.begin(), folders.end(), *folder) == folders.end()) folders.push_back(*folder);
  }
  return folders;
}

bool OutputClaims::claim(const OutputTarget& target) {
  for (const OutputFile& file : target.files) {
    std::error_code error;
    auto claimed = claimWritten(file, error);
    if (!claimed) {
      discard();  // another run was quicker
      if (error == std::errc::file_exists) return false;
      throw std::system_error(error, "the output " + file.written + " cannot be created");
    }
    files_.push_back(std::move(*claimed));
  }
  return true;
}

void OutputClaims::follow() {
  for (platform::ClaimedFile& file : files_) file.follow();
}

void OutputClaims::discard() {
  for (platform::ClaimedFile& file : files_) file.remove();
  files_.clear();
}

}  // namespace qm::engine
