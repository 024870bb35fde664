/*
 * Offers a replace that ignores ASCII letter case and a file-name cleaner; the replace searches
 * lowered copies but copies the unchanged parts and the replacements from the original text.
 */
#include "app/services/helpers/text_helpers.h"

#include <string_view>

#include "platform/text/ascii_case.h"
#include "platform/text/control_characters.h"

namespace qm::services {
namespace {

constexpr std::string_view kNeverInNames = "/*?\"><|";
constexpr std::size_t kDriveColonIndex = 1;

}  // namespace

std::string fkt_cleantext(const std::string& text, const std::string& search, const std::string& replacement) {
  if (search.empty()) return text;
  const std::string lowerText = platform::lowerAsciiText(text);
  const std::string lowerSearch = platform::lowerAsciiText(search);
  std::string out;
  std::size_t from = 0;
  // The next search starts after the replaced occurrence, so replacement text is never searched
  // again: "abab" with "ab" replaced by "abab" gives "abababab".
  for (auto at = lowerText.find(lowerSearch); at != std::string::npos; at = lowerText.find(lowerSearch, from)) {
    out.append(text, from, at - from).append(replacement);
    from = at + search.size();
  }
  return out.append(text, from);
}

std::string fkt_validfilename(const std::string& text, bool isPath) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    char& c = out[i];
    if (kNeverInNames.find(c) != std::string_view::npos || platform::isControlCharacter(c)) {
      c = '_';
    } else if (c == '\\' && !isPath) {
      c = '_';
    } else if (c == ':' && !(isPath && i == kDriveColonIndex)) {
      c = '_';
    }
  }
  return out;
}

}  // namespace qm::services
