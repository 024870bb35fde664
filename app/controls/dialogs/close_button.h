// Switches a window's close command off and on: while it is off the window
// refuses to close (title-bar button, Alt+F4, window menu, close()) and a
// top-level window shows no close button.
#pragma once

#include <QWidget>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace qm::controls {

class CloseButtonError : public std::runtime_error {
 public:
  static constexpr std::uint32_t kNumber = 0x80040000;

  explicit CloseButtonError(const std::string& description) : std::runtime_error(description) {}
  std::uint32_t number() const { return kNumber; }
  std::string source() const { return "modCloseBtn::EnableCloseButton"; }
};

// Turning it off or on twice in a row changes nothing more. Throws
// CloseButtonError for a null window (a destroyed one held by a QPointer).
void EnableCloseButton(QWidget* window, bool enable);

}  // namespace qm::controls
