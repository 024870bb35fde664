#include "platform/held_files/content_digest.h"

#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace qm::platform {

std::optional<std::string> contentDigest(int fd) {
  // Picks the fastest implementation once; safe to call again.
  if (::sodium_init() < 0) return std::nullopt;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  std::array<unsigned char, 256 * 1024> buffer;
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    crypto_generichash_update(&state, buffer.data(), static_cast<unsigned long long>(got));
    at += got;
  }
  std::array<unsigned char, crypto_generichash_BYTES> digest;
  crypto_generichash_final(&state, digest.data(), digest.size());
  std::string text(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), digest.data(), digest.size());
  text.pop_back();
  return text;
}

}  // namespace qm::platform
