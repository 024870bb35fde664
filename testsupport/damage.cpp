/*
 * Each damage step takes the image by value and returns the changed copy, so steps chain without
 * touching the caller's image.
 */
#include "testsupport/damage.h"

#include <fstream>
#include <stdexcept>

namespace qm::testsupport {

Image truncatedAt(Image image, std::size_t length) {
  if (length < image.size()) image.resize(length);
  return image;
}

Image withFlippedByte(Image image, std::size_t offset, std::uint8_t mask) {
  // at() throws std::out_of_range for an offset past the end.
  image.at(offset) ^= mask;
  return image;
}

Image withByte(Image image, std::size_t offset, std::uint8_t value) {
  image.at(offset) = value;
  return image;
}

void writeImage(const std::filesystem::path& path, const Image& image) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // A failed open or write throws with the path.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace qm::testsupport
