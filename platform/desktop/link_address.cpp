/*
 * Tells scheme-prefixed links from paths purely by syntax. "mailto:x" is a link; "C:\x", ":x",
 * "1a:b" and "./a:b" are not.
 */
#include "platform/desktop/link_address.h"

namespace qm::platform {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool isLink(std::string_view target) {
  const auto colon = target.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = target[i];
    if (!isLetter(c) && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

}  // namespace qm::platform
