#include "app/engine/names/output_claims.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "platform/held_files/descriptor_path.h"
#include "platform/held_files/file_moves.h"
#include "platform/held_files/held_names.h"
#include "platform/held_files/run_folder.h"
#include "platform/held_files/run_record.h"

namespace qm::engine {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kMaxNumberedNames = 100000;
// The folder of the run's own the outputs pass through to their final names.
constexpr char kArrivingFolderPrefix[] = ".qm-arriving-";
// The run's folder for workbooks whose target folder takes no hidden name.
constexpr char kOwnRunFolderPrefix[] = "quillmark-workbooks-";
// Temporary names tried for one output beside files the program did not write.
constexpr unsigned kMaxWrittenNames = 100;

std::string nameOf(const std::string& path) { return fs::path(path).filename().string(); }

// Refuses a target whose names leave the folder of its base: a "/" in a
// part of a name that the options give (an extension) would name a folder
// below it that no check reached.
void refuseOtherFolders(const std::string& targetBase, const OutputTarget& target) {
  const fs::path folder = fs::path(targetBase).parent_path();
  for (const OutputFile& file : target.files) {
    for (const std::string* name : {&file.final, &file.failed}) {
      if (fs::path(*name).parent_path() == folder) continue;
      throw std::invalid_argument("the output name " + *name + " leaves the folder " + folder.string());
    }
  }
}

// This user's work folder of the folder of the output's final name.
fs::path workFolderOf(const OutputFile& file) { return fs::path(writtenWorkbook(file.final)).parent_path(); }

}  // namespace

OutputClaims::OutputClaims(const OutputNaming& naming, int folder, const std::string& targetBase,
                           const fs::path& ownFolder)
    : naming_(naming), folder_(::fcntl(folder, F_DUPFD_CLOEXEC, 0)), targetBase_(targetBase) {
  if (!folder_.valid()) {
    throw std::system_error(errno, std::generic_category(),
                            "the folder of the output " + targetBase + " cannot be used");
  }
  for (number_ = 0; number_ < kMaxNumberedNames; ++number_) {
    for (unsigned written = 0; written < kMaxWrittenNames; ++written) {
      OutputTarget candidate = outputTarget(naming, targetBase, number_, written);
      // Every numbered name lies in the same folders: they are checked and opened once.
      if (number_ == 0 && written == 0) {
        refuseOtherFolders(targetBase, candidate);
        openRunFolder(candidate, ownFolder);
      }
      const Names names = namesOf(candidate);
      if (names == Names::Free && claim(candidate)) {
        target_ = std::move(candidate);
        // A workbook is written in the run's folder under the name it holds.
        for (std::size_t index = 0; index < files_.size(); ++index) {
          target_.files[index].written = files_[index].path().string();
        }
        return;
      }
      if (names != Names::WrittenTaken) break;
    }
  }
  throw std::runtime_error("no free name for the output " + targetBase);
}

void OutputClaims::openRunFolder(const OutputTarget& target, const fs::path& ownFolder) {
  if (naming_.kind != kKindTemplate || target.files.empty()) return;
  if (platform::recordHoldsIn(folder_.get())) {
    workFolder_.emplace(folder_.get(), workFolderOf(target.files.front()));
    runFolder_.emplace(workFolder_->runFolder());
  } else {
    // A work folder there would stay for good after a kill: no later run
    // could tell it as a killed run's.
    std::error_code error;
    auto folder = platform::makeRunFolder(ownFolder, kOwnRunFolderPrefix, error);
    if (!folder) throw std::system_error(error, "no folder for the workbooks can be made in " + ownFolder.string());
    runFolder_.emplace(std::move(*folder));
  }
  // The office reaches the workbooks only through this descriptor.
  if (auto fault = platform::descriptorPathFault(runFolder_->fd())) throw *fault;
}

void OutputClaims::openPassage() {
  if (runFolder_ || passage_ || target_.files.empty()) return;
  // Where none can be made, or a record would not find it again after a
  // kill, the final name is made without it.
  if (!platform::recordHoldsIn(folder_.get())) return;
  std::error_code ignored;
  auto passage = platform::PrivateFolder::createIn(folder_.get(), fs::path(target_.files.front().final).parent_path(),
                                                   kArrivingFolderPrefix, ignored);
  if (passage) passage_.emplace(std::move(*passage));
}

OutputClaims::Names OutputClaims::namesOf(const OutputTarget& candidate) const {
  bool writtenTaken = false;
  for (const OutputFile& file : candidate.files) {
    if (taken(file.final) || taken(file.failed)) return Names::Taken;
    if (runFolder_) {
      // A run alone in the work folder has removed what killed runs left;
      // while others use it, a name held there may be one of theirs. A run
      // folder of the user's own holds no other run's names.
      if (workFolder_ && workFolder_->holds(nameOf(file.written))) return Names::Taken;
    } else if (file.written != file.final && taken(file.written)) {
      // A killed run's temporary output goes; a live run's is a taken name;
      // a file the program did not write stays, and the output is written
      // under another temporary name.
      platform::removeAbandoned(folder_.get(), nameOf(file.written));
      if (!taken(file.written)) continue;
      if (platform::isClaimed(folder_.get(), nameOf(file.written))) return Names::Taken;
      writtenTaken = true;
    }
  }
  return writtenTaken ? Names::WrittenTaken : Names::Free;
}

bool OutputClaims::taken(const std::string& path) const { return platform::namesAnEntry(folder_.get(), nameOf(path)); }

bool OutputClaims::claim(const OutputTarget& target) {
  for (const OutputFile& file : target.files) {
    std::error_code error;
    auto claimed = runFolder_ ? claimWorkbook(file, error)
                              : platform::ClaimedFile::claimIn(folder_.get(), file.written, error);
    if (!claimed) {
      discard();  // another run was quicker
      if (error == std::errc::file_exists) return false;
      throw std::system_error(error, "the output " + file.written + " cannot be created");
    }
    files_.push_back(std::move(*claimed));
  }
  return true;
}

std::optional<platform::ClaimedFile> OutputClaims::claimWorkbook(const OutputFile& file, std::error_code& error) {
  if (workFolder_) {
    auto name = platform::ClaimedFile::claimIn(workFolder_->fd(), file.written, error);
    if (!name) return std::nullopt;
    workbookNames_.push_back(std::move(*name));
  }
  return platform::ClaimedFile::claimIn(runFolder_->fd(), runFolder_->path() / nameOf(file.written), error);
}

void OutputClaims::follow() {
  // Only the run works in its folder. Elsewhere another program may put a
  // file under a written name: an output there stays the file claimed.
  if (!runFolder_) return;
  for (platform::ClaimedFile& file : files_) file.follow();
}

platform::ClaimedFile& OutputClaims::file(std::size_t index) { return files_.at(index); }

std::error_code OutputClaims::name(const std::vector<bool>& failed, std::vector<std::string>& named) {
  named.clear();
  if (const std::error_code copied = copyIntoTargetFolder()) return copied;
  openPassage();
  std::error_code error = std::make_error_code(std::errc::file_exists);
  for (unsigned number = number_; number < kMaxNumberedNames && named.size() < files_.size(); ++number) {
    const OutputTarget numbered = outputTarget(naming_, targetBase_, number);
    const auto nameAt = [&](std::size_t index) {
      return failed.at(index) ? numbered.files.at(index).failed : numbered.files.at(index).final;
    };
    // The outputs not named yet go to the first number free for all of them.
    bool free = true;
    for (std::size_t index = named.size(); index < files_.size(); ++index) free = free && !taken(nameAt(index));
    if (!free) continue;
    while (named.size() < files_.size()) {
      const std::string to = nameAt(named.size());
      error = rename(named.size(), to);
      if (error) break;
      named.push_back(to);
    }
    if (error && error != std::errc::file_exists) return error;
  }
  return named.size() == files_.size() ? std::error_code() : error;
}

std::error_code OutputClaims::copyIntoTargetFolder() {
  if (!runFolder_ || workFolder_ || copied_) return {};
  std::error_code error;
  // A new file beside the final name, under the first free visible temporary name.
  const auto claimCopy = [&](const std::string& final) -> std::optional<platform::ClaimedFile> {
    for (unsigned number = 0; number < kMaxWrittenNames; ++number) {
      const std::string written = platform::visibleTemporaryName(folder_.get(), nameOf(final), number);
      // A killed run's copy goes; a file the program did not write stays.
      platform::removeAbandoned(folder_.get(), written);
      auto copy = platform::ClaimedFile::claimIn(folder_.get(), fs::path(final).parent_path() / written, error);
      if (copy || error != std::errc::file_exists) return copy;
    }
    return std::nullopt;
  };
  std::vector<platform::ClaimedFile> copies;
  for (std::size_t index = 0; index < files_.size() && !error; ++index) {
    auto copy = claimCopy(target_.files.at(index).final);
    if (!copy) break;
    error = platform::copyContent(files_[index].fd(), copy->fd());
    copies.push_back(std::move(*copy));
  }
  if (error) {
    for (platform::ClaimedFile& copy : copies) copy.remove();
    return error;
  }
  // The workbooks in the run's folder go with it.
  files_.swap(copies);
  for (std::size_t index = 0; index < files_.size(); ++index) target_.files[index].written = files_[index].path().string();
  copied_ = true;
  return {};
}

std::error_code OutputClaims::rename(std::size_t index, const std::string& to) {
  // A workbook leaves the work folder's run folder straight from its
  // claimed name; a copy in the target folder is renamed there.
  const int via = workFolder_ ? runFolder_->fd() : passage_ ? passage_->fd() : -1;
  return files_.at(index).renameTo(folder_.get(), nameOf(to), via);
}

std::error_code OutputClaims::removeName(std::size_t index, const std::string& path) const {
  return files_.at(index).removeName(folder_.get(), nameOf(path));
}

void OutputClaims::discard() {
  for (platform::ClaimedFile& file : files_) file.remove();
  files_.clear();
  releaseWorkbookNames();
}

OutputClaims::~OutputClaims() { releaseWorkbookNames(); }

void OutputClaims::releaseWorkbookNames() {
  for (platform::ClaimedFile& name : workbookNames_) name.remove();
  workbookNames_.clear();
}

}  // namespace qm::engine
