// The filters every binding applies to the texts it takes from a reader
// library, and the number-text trim of its data procedures.
#pragma once

#include <cstdint>
#include <string>

namespace qm::services {
struct ProgramContext;
}

namespace qm::bindings {

// The characters a recorder text keeps: letters, digits, the degree sign and
// " _%()/*-+.@".
inline constexpr char kTextSet[] = "0123456789abcdefghijklmnopqrstuvwxyz\u00B0 _%()/*-+.@ ";
// The characters a header value keeps where it becomes part of a file name.
inline constexpr char kNameElementSet[] = "0123456789abcdefghijklmnopqrstuvwxyz-+.,";

inline constexpr std::int32_t kBinaryCompare = 0;
inline constexpr std::int32_t kTextCompare = 1;  // capital and small letters match

// With keep, the characters of the UTF-8 text that occur in the set, in their
// order; without, those that do not. Characters are whole code points. A
// run-time error is reported as "fkt_StrFilter()" and gives the characters
// kept so far.
std::string fkt_StrFilter(services::ProgramContext& context, const std::string& text, const std::string& set,
                          bool keep, std::int32_t compareMode);

// The number text without the superfluous leading zeros of its integer part,
// keeping its minus sign and the digit before the decimal separator
// (`decseparator` of the options): 0012.50 gives 12.50, -0003.25 gives -3.25.
// A text without the separator is returned unchanged. A run-time error is
// reported as "fkt_TrimNull" and gives an empty text.
std::string fkt_TrimNull(services::ProgramContext& context, const std::string& text);

// The text without leading and trailing blanks.
std::string trimmedBlanks(const std::string& text);

}  // namespace qm::bindings
