// Named damage steps applied to a built file image, so reader tests read as
// tables of {label, damage, expected status}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace qm::testsupport {

using Image = std::vector<std::uint8_t>;

Image truncatedAt(Image image, std::size_t length);
Image withFlippedByte(Image image, std::size_t offset, std::uint8_t mask = 0xFF);
Image withByte(Image image, std::size_t offset, std::uint8_t value);

// Writes an image to disk (binary), replacing what is there.
void writeImage(const std::filesystem::path& path, const Image& image);

}  // namespace qm::testsupport
