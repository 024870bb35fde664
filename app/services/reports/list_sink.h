// A list of text lines in a window, as the pages' status and file-information
// lists are written: emptied, appended to, coloured. Nothing is read back
// except the count of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::services {

// Background colours as the lists take them (0x00BBGGRR).
inline constexpr std::uint32_t kListBackgroundRed = 255;
inline constexpr std::uint32_t kListBackgroundWhite = 16777215;

class ListSink {
 public:
  virtual ~ListSink() = default;
  virtual void clear() = 0;
  // Appends one line at the end and shows it; a tab inside the line steps to
  // the next column (label, then value).
  virtual void appendLine(const std::string& line) = 0;
  virtual void setBackgroundColour(std::uint32_t colour) = 0;
  virtual std::size_t lineCount() const = 0;
};

}  // namespace qm::services
