// The fraction test on number texts of recorder values.
#pragma once

#include <string>

namespace qm::services {

// Keeps only the digits and "-+.," of the text (stored back into it), reads
// it as a currency amount (four decimals) in the regional format given, and
// tells whether it has a fractional part. Throws std::invalid_argument for a
// text that is no number and std::out_of_range beyond the currency range.
bool fkt_hasfraction(std::string& text, const std::string& decimalSymbol, const std::string& thousandSeparator);

}  // namespace qm::services
