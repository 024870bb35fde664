/*
 * Holds the Vel library functions, the program context and the code page, and opens the files of
 * the procedures through reader. A Hold keeps one file open for as long as it lives, so reader can
 * hand its handle on to procedures that ask for the same path. Text buffers the library fills are
 * decoded with the code page, then filtered into plain texts or name-element texts.
 */
#include "app/bindings/vel_binding.h"

#include "app/bindings/text_filters.h"

namespace qm::bindings {

DllVelFileAccess::DllVelFileAccess(services::ProgramContext& context, VelFunctions functions,
                                   platform::CodePage codePage)
    : context_(context), functions_(std::move(functions)), codePage_(codePage) {}

DllVelFileAccess::Hold::Hold(DllVelFileAccess& binding, const std::string& FileName) : binding_(binding) {
  // Any file held before is dropped first, so at most one file is held at a time.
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

DllVelFileAccess::Hold::~Hold() {
  binding_.held_.reset();
  binding_.heldPath_.clear();
}

ScopedReader DllVelFileAccess::reader(const std::string& FileName) const {
  // The held handle is passed on only when the path string matches the held one exactly; any other
  // path gets 0.
  const std::uint32_t held = held_ && heldPath_ == FileName ? held_->handle() : 0;
  // Paths are handed over as the file system's bytes.
  return ScopedReader(
      held, [&](std::uint32_t& handle) { return functions_.DllVelopenReadFile(FileName.c_str(), &handle); },
      [this](std::uint32_t handle) { functions_.DllVelcloseReadFile(handle); });
}

std::string DllVelFileAccess::filtered(const LibraryText& buffer) {
  return fkt_StrFilter(context_, buffer.decoded(codePage_), kTextSet, true, kTextCompare);
}

std::string DllVelFileAccess::trimmedFiltered(const LibraryText& buffer) { return trimmedBlanks(filtered(buffer)); }

std::string DllVelFileAccess::nameElement(const LibraryText& buffer) {
  return fkt_StrFilter(context_, buffer.decoded(codePage_), kNameElementSet, true, kTextCompare);
}

}  // namespace qm::bindings
