// File names within the length their file system takes: a name too long is
// cut at the end of its stem, never in its suffix (the extension and what
// follows it, such as ".Error.<extension>"), so it still says what the file is.
#pragma once

#include <cstddef>
#include <string>

namespace qm::engine {

// `stem` + `suffix`, where `stem` is a path whose last element is cut at a
// character boundary until that element and the suffix together take at
// most `limit` bytes. Throws std::length_error when not even one character
// of the element fits beside the suffix.
std::string fittedName(const std::string& stem, const std::string& suffix, std::size_t limit);

// The same with the limit of the stem's folder.
std::string fittedName(const std::string& stem, const std::string& suffix);

}  // namespace qm::engine
