/*
 * Holds a reader handle. A nonzero handle from the caller is used and never closed; otherwise
 * open() is tried, and only a nonzero handle returned with status 0 is owned and closed at
 * destruction.
 */
#include "app/bindings/core/scoped_reader.h"

#include <utility>

namespace qm::bindings {

ScopedReader::ScopedReader(std::uint32_t given, const Open& open, Close close) : close_(std::move(close)) {
  if (given != 0) {
    handle_ = given;
    return;
  }
  std::uint32_t opened = 0;
  if (open(opened) == 0 && opened != 0) {
    handle_ = opened;
    owned_ = true;
  }
}

// Clearing owned_ in the source keeps the handle from being closed twice.
ScopedReader::ScopedReader(ScopedReader&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), owned_(std::exchange(other.owned_, false)),
      close_(std::move(other.close_)) {}

ScopedReader::~ScopedReader() {
  if (!owned_) return;
  try {
    close_(handle_);
  } catch (...) {
    // A close that cannot be bound has nothing left to free.
  }
}

}  // namespace qm::bindings
