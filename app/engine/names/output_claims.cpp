#include "app/engine/names/output_claims.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace qm::engine {
namespace {

constexpr unsigned kMaxNumberedNames = 100000;

bool taken(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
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

bool OutputClaims::claim(const OutputTarget& target) {
  for (const OutputFile& file : target.files) {
    std::error_code error;
    auto claimed = platform::ClaimedFile::claim(file.written, error);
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
