#include "readers/vel/vel_texts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "readers/common/recorder_text.h"

namespace qm::readers::vel {
namespace {

std::string_view upToNul(std::span<const std::uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return {reinterpret_cast<const char*>(field.data()), static_cast<std::size_t>(end - field.begin())};
}

}  // namespace

void VelTexts::plain(char* out, std::size_t size, std::string_view text) {
  if (!out || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  std::memset(out + n, 0, size - n);
}

void VelTexts::plain(char* out, std::size_t size, std::span<const std::uint8_t> field) {
  plain(out, size, upToNul(field));
}

void VelTexts::converted(char* out, std::size_t size, std::span<const std::uint8_t> field) {
  if (!out || size == 0) return;
  const std::string_view text = upToNul(field);
  std::vector<char> buffer(size, '\0');
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer.data(), text.data(), n);
  // The Vel libraries clean every text they hand out with the usual option word.
  convertRecorderText(buffer.data(), static_cast<std::int32_t>(n), kTextReadUsual, profile_, language_);
  // Blanks trimmed before a line end end the text there; the line end and
  // what follows it are not handed out behind the NUL.
  std::fill(std::find(buffer.begin(), buffer.end(), '\0'), buffer.end(), '\0');
  std::memcpy(out, buffer.data(), size);
}

}  // namespace qm::readers::vel
