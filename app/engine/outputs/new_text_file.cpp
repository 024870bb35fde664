/*
 * Opens the output through HeldOutputs in the constructor and throws OutputFileError with the
 * errno when that fails. Callers append text to pending_; flush() writes it only once it reaches
 * 256 KiB, and close() writes the rest and closes the descriptor. If the descriptor is still valid
 * at destruction, the destructor writes what is left and ignores any fault.
 */
#include "app/engine/outputs/new_text_file.h"

#include <cerrno>
#include <system_error>

#include "fileio/posix_file.h"

namespace qm::engine {
namespace {

constexpr std::size_t kChunk = 256 * 1024;

int opened(const HeldOutputs& outputs, const std::string& path) {
  const int fd = outputs.openForWriting(path);
  if (fd < 0) throw OutputFileError(errno, std::generic_category(), "the output " + path + " cannot be created");
  return fd;
}

}  // namespace

NewTextFile::NewTextFile(const HeldOutputs& outputs, std::string path)
    : path_(std::move(path)), file_(opened(outputs, path_)) {
  // Twice the chunk gives room for a line appended just before the flush threshold without
  // reallocating.
  pending_.reserve(kChunk * 2);
}

NewTextFile::~NewTextFile() {
  if (!file_.valid()) return;
  // What was written before a fault stays in the file.
  fileio::writeAll(file_.get(), pending_);
}

void NewTextFile::flush() {
  if (pending_.size() >= kChunk) writePending();
}

void NewTextFile::close() {
  writePending();
  if (!file_.close()) {
    throw OutputFileError(errno, std::generic_category(), "the output " + path_ + " cannot be closed");
  }
}

void NewTextFile::writePending() {
  if (!fileio::writeAll(file_.get(), pending_)) {
    // Falls back to EIO when writeAll fails with errno left at 0, so the error always carries a
    // code.
    const int error = errno != 0 ? errno : EIO;
    pending_.clear();  // after a lost piece nothing more goes out
    throw OutputFileError(error, std::generic_category(), "the output " + path_ + " cannot be written");
  }
  pending_.clear();
}

}  // namespace qm::engine
