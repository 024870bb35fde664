// Percent escapes (%XX, upper-case hex digits): bytes a line or a field of
// a list may not hold written as their value.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qm::platform {

// `text` with each byte that `escape` takes written as %XX.
std::string percentEscaped(std::string_view text, const std::function<bool(unsigned char)>& escape);

// `text` with every %XX back as its byte; nothing when an escape is cut or
// not two hex digits.
std::optional<std::string> percentUnescaped(std::string_view text);

}  // namespace qm::platform
