// Appending whole lines to a log file that several programs write at once.
#pragma once

#include <filesystem>
#include <string_view>

namespace qm::platform {

// Appends the bytes with one write to the file opened for appending (created
// when missing), so the lines of two writers never mix inside a line. False
// when the file cannot be opened or the bytes were not all written.
bool appendWhole(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qm::platform
