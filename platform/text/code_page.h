// The single-byte and double-byte code pages of recorder texts, decoded to
// UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace qm::platform {

enum class CodePage { Windows1252, Windows932, Windows1251 };

// Every byte is decoded, NULs included (they become U+0000). A byte or byte
// pair the code page does not define becomes U+FFFD. Throws
// std::system_error when the system has no converter for the code page.
std::string toUtf8(std::string_view bytes, CodePage page);

}  // namespace qm::platform
