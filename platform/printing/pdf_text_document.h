// Plain text lines laid out on PDF pages, the form every printer of the
// print system takes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/printing/print_system.h"

namespace qm::platform {

struct PaperSize {
  double widthMm = 210;  // of the sheet held upright
  double heightMm = 297;
};

// The lines in the fixed-pitch system font, each starting on a line of its
// own and wrapped at the right margin; a page is added whenever the current
// one is full. Nothing when no QGuiApplication runs: the fonts need one.
std::optional<std::string> textPdf(const std::vector<std::string>& lines, const std::string& title,
                                   PageOrientation orientation, PaperSize paper);

}  // namespace qm::platform
