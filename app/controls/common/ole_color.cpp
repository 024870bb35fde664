#include "app/controls/common/ole_color.h"

#include <array>

namespace qm::controls {
namespace {

struct SystemColor {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// The 25 system colours by index, each on the palette colour nearest to it.
constexpr std::array<SystemColor, 25> kSystemColors{{
    {QPalette::Active, QPalette::Midlight},         // 0 scroll-bar track
    {QPalette::Active, QPalette::Dark},             // 1 desktop
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},      // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Button},           // 10 active border
    {QPalette::Inactive, QPalette::Button},         // 11 inactive border
    {QPalette::Active, QPalette::Dark},             // 12 application workspace
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlighted text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Disabled, QPalette::WindowText},     // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 tooltip text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 tooltip background
}};

}  // namespace

OleColor OleColor::fromColor(const QColor& color) {
  const QRgb rgb = color.rgb();
  return OleColor(static_cast<std::uint32_t>(qRed(rgb)) | static_cast<std::uint32_t>(qGreen(rgb)) << 8 |
                  static_cast<std::uint32_t>(qBlue(rgb)) << 16);
}

std::optional<QColor> OleColor::toColor(const QPalette& palette) const {
  if ((value_ & kSystemColorFlag) == 0) {
    return QColor(static_cast<int>(value_ & 0xFF), static_cast<int>(value_ >> 8 & 0xFF),
                  static_cast<int>(value_ >> 16 & 0xFF));
  }
  const std::uint32_t index = value_ & ~kSystemColorFlag;
  if (index >= kSystemColors.size()) return std::nullopt;
  const SystemColor& system = kSystemColors[index];
  return palette.color(system.group, system.role);
}

}  // namespace qm::controls
