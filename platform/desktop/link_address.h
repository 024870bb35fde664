// Telling a link or mail address ("scheme:...") from a file path.
#pragma once

#include <string_view>

namespace qm::platform {

// True when the text starts with a scheme of at least two characters and a
// colon: a letter, then letters, digits, "+", "-" or ".". A drive letter
// ("C:\...") is one character and so no scheme.
bool isLink(std::string_view target);

}  // namespace qm::platform
