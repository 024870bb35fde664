/*
 * Binds the Lumo reader library's functions to the program context and a code page, and opens
 * files through them. While a Hold lives, reader() returns its handle for the same path instead of
 * a fresh open. The text helpers decode library buffers with the binding's code page and pass them
 * through the program's text filter.
 */
#include "app/bindings/lumo_binding.h"

#include "app/bindings/text_filters.h"

namespace qm::bindings {

DllLumoFileAccess::DllLumoFileAccess(services::ProgramContext& context, LumoFunctions functions,
                                     platform::CodePage codePage)
    : context_(context), functions_(std::move(functions)), codePage_(codePage) {}

DllLumoFileAccess::Hold::Hold(DllLumoFileAccess& binding, const std::string& FileName) : binding_(binding) {
  // Dropping any earlier held file first keeps reader() from returning that handle for the same
  // path, so a fresh open happens.
  binding_.held_.reset();
  try {
    ScopedReader file = binding_.reader(FileName);
    if (!file.isOpen()) return;
    binding_.held_.emplace(std::move(file));
    binding_.heldPath_ = FileName;
  } catch (...) {
    // A missing library: the first procedure called reports it.
  }
}

DllLumoFileAccess::Hold::~Hold() {
  binding_.held_.reset();
  binding_.heldPath_.clear();
}

ScopedReader DllLumoFileAccess::reader(const std::string& FileName) const {
  // 0 when nothing is held or the path differs.
  const std::uint32_t held = held_ && heldPath_ == FileName ? held_->handle() : 0;
  // Paths are handed over as the file system's bytes.
  return ScopedReader(
      held, [&](std::uint32_t& handle) { return functions_.DllLumoopenReadFile(FileName.c_str(), &handle); },
      [this](std::uint32_t handle) { functions_.DllLumocloseReadFile(handle); });
}

std::string DllLumoFileAccess::filtered(const LibraryText& buffer) {
  return fkt_StrFilter(context_, buffer.decoded(codePage_), kTextSet, true, kTextCompare);
}

std::string DllLumoFileAccess::trimmedFiltered(const LibraryText& buffer, std::size_t width) {
  return trimmedBlanks(fkt_StrFilter(context_, buffer.decoded(codePage_, width, '\0'), kTextSet, true, kTextCompare));
}

}  // namespace qm::bindings
