/*
 * Opens reader-library files through the module's open and close callbacks and passes library text
 * buffers through the code-page decoder and text filter. A Hold fills held_ and heldPath_, and
 * reader() consults them, so a Hold must exist before the procedures it is meant to serve.
 */
#include "app/bindings/core/binding_core.h"

#include "app/bindings/core/text_filters.h"

namespace qm::bindings {

BindingCore::BindingCore(services::ProgramContext& context, platform::CodePage codePage, OpenFile open,
                         ScopedReader::Close close)
    : context_(context), codePage_(codePage), open_(std::move(open)), close_(std::move(close)) {}

BindingCore::~BindingCore() = default;

BindingCore::Hold::Hold(BindingCore& binding, const std::string& FileName) : binding_(binding) {
  // Any earlier held file is dropped first, so a Hold whose open fails leaves nothing held rather
  // than the previous path's file.
  binding_.held_.reset();
  try {
    ScopedReader file = binding_.reader(0, FileName);
    if (!file.isOpen()) return;
    binding_.held_.emplace(std::move(file));
    binding_.heldPath_ = FileName;
  } catch (...) {
    // A missing library: the first procedure called reports it.
  }
}

BindingCore::Hold::~Hold() {
  binding_.held_.reset();
  binding_.heldPath_.clear();
}

ScopedReader BindingCore::reader(std::uint32_t hFile, const std::string& FileName) const {
  std::uint32_t given = hFile;
  // A non-zero hFile always wins; the held handle is taken only when hFile is 0 and FileName
  // equals heldPath_ exactly.
  if (given == 0 && held_ && heldPath_ == FileName) given = held_->handle();
  return ScopedReader(
      given, [&](std::uint32_t& handle) { return open_(FileName.c_str(), handle); }, close_);
}

ScopedReader BindingCore::openFile(const std::string& FileName, std::int32_t& status) const {
  return ScopedReader(
      0,
      [&](std::uint32_t& handle) {
        // status receives the library's open result whether or not it succeeded, so the caller can
        // tell a refusal from success.
        status = open_(FileName.c_str(), handle);
        return status;
      },
      close_);
}

std::string BindingCore::filtered(const LibraryText& buffer) {
  return fkt_StrFilter(context_, buffer.decoded(codePage_), kTextSet, true, kTextCompare);
}

std::string BindingCore::filtered(const LibraryText& buffer, std::size_t width, char padding) {
  return fkt_StrFilter(context_, buffer.decoded(codePage_, width, padding), kTextSet, true, kTextCompare);
}

std::string BindingCore::trimmedFiltered(const LibraryText& buffer) { return trimmedBlanks(filtered(buffer)); }

std::string BindingCore::trimmedFiltered(const LibraryText& buffer, std::size_t width) {
  return trimmedBlanks(filtered(buffer, width));
}

std::string BindingCore::nameElement(const LibraryText& buffer) {
  return fkt_StrFilter(context_, buffer.decoded(codePage_), kNameElementSet, true, kTextCompare);
}

std::string BindingCore::nameElement(const LibraryText& buffer, std::size_t width) {
  // A NUL padding means a name element shorter than width is not padded out.
  return fkt_StrFilter(context_, buffer.decoded(codePage_, width, '\0'), kNameElementSet, true, kTextCompare);
}

}  // namespace qm::bindings
