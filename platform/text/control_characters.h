// The control characters (below 0x20, and DEL): a file name may hold them,
// but a line of a list or a log, and a name the program builds, never does.
#pragma once

#include <algorithm>
#include <string_view>

namespace qm::platform {

constexpr bool isControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

inline bool holdsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), isControlCharacter);
}

}  // namespace qm::platform
