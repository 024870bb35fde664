// A caller-owned text buffer of a reader-library function: the published
// size of that output and one zero byte more, so that a text filling its
// whole field still ends in a NUL.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/text/code_page.h"

namespace qm::bindings {

class LibraryText {
 public:
  explicit LibraryText(std::size_t publishedSize) : bytes_(publishedSize + 1, '\0') {}

  // Fills the buffer with NULs, so that no text of an earlier call or file
  // stays in it, and gives the address to hand to the library.
  char* blank();

  // The published size, which is what the library may fill.
  std::size_t size() const { return bytes_.size() - 1; }

  // Every byte the library may fill, whatever follows its own NUL
  // included, decoded from the recorder's code page; the text filter then
  // drops the NULs.
  std::string decoded(platform::CodePage page) const;

  // The text before the library's NUL, at most `width` bytes of it, decoded.
  // With a blank `padding` the text reads as if the library had written it
  // and its NUL into a blank-filled buffer of `width`: a text of k < width
  // bytes is followed by width - 1 - k blanks.
  std::string decoded(platform::CodePage page, std::size_t width, char padding) const;

 private:
  std::vector<char> bytes_;
};

// The code page of recorder texts for the system language of the locale:
// Windows-932 for Japanese, Windows-1251 for Russian, else Windows-1252.
platform::CodePage recorderCodePage(const std::string& localeName);
// The same for the locale this process runs under (LC_ALL, else LANG).
platform::CodePage recorderCodePage();

}  // namespace qm::bindings
