// Colour texts of Launchet.ini: a colour name ("clRed", "clBtnFace", any
// letter case), "$" and hexadecimal digits, or a decimal number; a number is
// 0xBBGGRR and must leave the top byte 0.
#pragma once

#include <optional>
#include <string_view>

#include "app/controls/common/ole_color.h"

namespace qm::launchet {

// Nothing for a text that names no colour.
std::optional<controls::OleColor> colorFromText(std::string_view text);

}  // namespace qm::launchet
