// A caller's text buffer of exactly a published size with guard bytes
// behind it, so a test sees both what was written and that nothing was
// written past the size.
#pragma once

#include <cstddef>
#include <string>

namespace qm::testsupport {

class GuardedText {
 public:
  explicit GuardedText(std::size_t size) : size_(size), bytes_(size + kGuard, '#') {}

  char* data() { return bytes_.data(); }
  // All `size` bytes, NULs included.
  std::string bytes() const { return bytes_.substr(0, size_); }
  // The text up to its first NUL.
  std::string text() const { return std::string(bytes_.c_str()); }
  bool guardIntact() const { return bytes_.substr(size_) == std::string(kGuard, '#'); }

 private:
  static constexpr std::size_t kGuard = 8;
  std::size_t size_;
  std::string bytes_;
};

}  // namespace qm::testsupport
