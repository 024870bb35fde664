// The value forms of option-file texts: numbers and flags.
#pragma once

#include <optional>
#include <string_view>

namespace qm::services {

// The leading decimal number of the text (blanks before it skipped; sign,
// digits, decimal point "." and exponent), 0 when it does not begin with one.
double optionNumber(std::string_view text);

// The leading number of the text as a list sorts by it: blanks, tabs and
// line feeds before it skipped, then a decimal number as optionNumber reads
// it, or &H hexadecimal or &O octal digits; 0 when it begins with none.
double leadingNumber(std::string_view text);

// A number (0 false, any other true) or "True"/"False" in any letter case,
// blanks around it allowed; nothing for any other text.
std::optional<bool> optionFlag(std::string_view text);

}  // namespace qm::services
