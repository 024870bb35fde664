// Texts written as hexadecimal digits, as the language files keep some texts.
#pragma once

#include <string>

namespace qm::services {

// Two upper-case hexadecimal digits per byte, so the result reads back.
std::string fkt_strtohex(const std::string& text);

// One byte per pair of digits from the left (a last single digit counts as a
// pair); empty when any pair is not hexadecimal.
std::string fkt_hextostr(const std::string& hex);

}  // namespace qm::services
