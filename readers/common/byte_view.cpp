/*
 * Builds the OutOfBounds message and reads NUL-ended text fields of a view.
 */
#include "readers/common/byte_view.h"

#include <algorithm>

namespace qm::readers {

OutOfBounds::OutOfBounds(std::size_t offset, std::size_t length, std::size_t size)
    : std::out_of_range("read of " + std::to_string(length) + " bytes at " +
                        std::to_string(offset) + " outside an image of " +
                        std::to_string(size) + " bytes") {}

std::string ByteView::text(std::size_t offset, std::size_t width) const {
  const auto field = bytes(offset, width);
  // bytes() checks the whole width first, so a field reaching past the image throws; with no NUL,
  // the full width is kept.
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

}  // namespace qm::readers
