// Text outputs of the Vel libraries: a fixed-width field (or a generated
// text) into a caller's buffer of its published size, cut to size - 1
// bytes and NUL-padded to exactly the size; recorder texts are cleaned by
// the recorder text conversion of the library's profile on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "readers/common/reader_profile.h"
#include "readers/common/system_language.h"

namespace qm::readers::vel {

class VelTexts {
 public:
  explicit VelTexts(const ReaderProfile& profile) : profile_(profile), language_(profile) {}

  // The field up to its first NUL, converted; a null `out` is skipped.
  void converted(char* out, std::size_t size, std::span<const std::uint8_t> field);
  // The field up to its first NUL, as stored.
  static void plain(char* out, std::size_t size, std::span<const std::uint8_t> field);
  static void plain(char* out, std::size_t size, std::string_view text);

 private:
  const ReaderProfile& profile_;
  SystemLanguage language_;
};

}  // namespace qm::readers::vel
