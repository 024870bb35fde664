// Colours as the controls store them: 0xBBGGRR, or, with the top bit set, a
// system colour by its index in the low bits, taken from the application
// palette.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>
#include <optional>

namespace qm::controls {

class OleColor {
 public:
  constexpr OleColor() = default;
  constexpr explicit OleColor(std::uint32_t value) : value_(value) {}

  constexpr std::uint32_t value() const { return value_; }
  // The colour of the system colour `index` (0 to 24).
  static constexpr OleColor systemColor(std::uint32_t index) { return OleColor(kSystemColorFlag | index); }
  static OleColor fromColor(const QColor& color);

  // The colour this value names, with system colours from `palette`;
  // nothing for a system colour index above 24.
  std::optional<QColor> toColor(const QPalette& palette) const;

  friend constexpr bool operator==(OleColor, OleColor) = default;

 private:
  static constexpr std::uint32_t kSystemColorFlag = 0x80000000u;
  std::uint32_t value_ = 0;
};

}  // namespace qm::controls
