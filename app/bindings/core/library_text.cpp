/*
 * Decodes reader-library text buffers from the recorder's code page into UTF-8, whole or cut at
 * the first NUL within a width, and picks that code page from the locale's primary language.
 */
#include "app/bindings/core/library_text.h"

#include <algorithm>
#include <cstdint>

#include "readers/common/system_language.h"

namespace qm::bindings {
namespace {

// Primary language identifiers of the language identifier's low bits.
constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr std::uint16_t kPrimaryJapanese = 0x11;
constexpr std::uint16_t kPrimaryRussian = 0x19;

}  // namespace

char* LibraryText::blank() {
  std::fill(bytes_.begin(), bytes_.end(), '\0');
  return bytes_.data();
}

std::string LibraryText::decoded(platform::CodePage page) const {
  return platform::toUtf8(std::string_view(bytes_.data(), size()), page);
}

std::string LibraryText::decoded(platform::CodePage page, std::size_t width, char padding) const {
  const std::size_t limit = std::min(width, size());
  // The NUL search stops at min(width, size()), so a width past the buffer never reads beyond it.
  const auto end = std::find(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(limit), '\0');
  const std::size_t length = static_cast<std::size_t>(end - bytes_.begin());
  std::string text = platform::toUtf8(std::string_view(bytes_.data(), length), page);
  // With width 10 and a 4-byte text, 10 - 1 - 4 = 5 padding bytes follow; a text of width - 1 or
  // more bytes gets none.
  if (padding != '\0' && length + 1 < width) text.append(width - 1 - length, padding);
  return text;
}

platform::CodePage recorderCodePage(const std::string& localeName) {
  // Only the primary-language bits are compared, so every Japanese or Russian sublanguage picks
  // the same code page.
  switch (readers::languageIdOfLocale(localeName) & kPrimaryLanguageMask) {
    case kPrimaryJapanese: return platform::CodePage::Windows932;
    case kPrimaryRussian: return platform::CodePage::Windows1251;
    default: return platform::CodePage::Windows1252;
  }
}

platform::CodePage recorderCodePage() { return recorderCodePage(readers::processLocaleName()); }

}  // namespace qm::bindings
