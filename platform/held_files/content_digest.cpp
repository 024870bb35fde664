/*
 * Computes a 128-bit XXH3 digest of a file's whole content as 32 lowercase hex digits. It reads
 * through a fresh descriptor reopened by the process's own descriptor path, or through the given
 * descriptor when no /proc is mounted, using pread from an offset of its own.
 */
#include "platform/held_files/content_digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "fileio/file_descriptor.h"
#include "platform/held_files/descriptor_path.h"
#include "platform/held_files/entry_identity.h"

namespace qm::platform {
namespace {

// The file open as `fd` opened anew, for a share to look at it again; -1
// where that fails or reaches another file, `fd` itself where no /proc is
// mounted to reach it by.
int openedAnew(int fd, fileio::FileDescriptor& fresh) {
  fresh = fileio::FileDescriptor(::open(ownDescriptorPath(fd).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fresh.valid()) {
    struct stat descriptors {};
    // ENOENT together with an unreachable descriptor folder means no /proc, so the given
    // descriptor is used; any other failure gives -1.
    return errno == ENOENT && ::stat(kOwnDescriptors, &descriptors) != 0 ? fd : -1;
  }
  struct stat opened {};
  struct stat reached {};
  const bool same =
      ::fstat(fd, &opened) == 0 && ::fstat(fresh.get(), &reached) == 0 && sameFile(opened, reached);
  // A reopened path that resolves to another file is rejected rather than hashed.
  return same ? fresh.get() : -1;
}

}  // namespace

std::optional<std::string> contentDigest(int fd) {
  fileio::FileDescriptor fresh(-1);
  const int file = openedAnew(fd, fresh);
  if (file < 0) return std::nullopt;
  // The state is freed by XXH3_freeState on every return path.
  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
  if (!state || XXH3_128bits_reset(state.get()) == XXH_ERROR) return std::nullopt;
  std::array<unsigned char, 256 * 1024> buffer;
  // Reading stops at the first zero-length read, so a file growing meanwhile is hashed up to where
  // the reads end.
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(file, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    XXH3_128bits_update(state.get(), buffer.data(), static_cast<std::size_t>(got));
    at += got;
  }
  const XXH128_hash_t digest = XXH3_128bits_digest(state.get());
  // Two 16-digit halves, high first, plus a terminator make 33 bytes; for example, high 0x1 and
  // low 0xff give 0000000000000001 followed by 00000000000000ff.
  std::array<char, 33> text{};
  std::snprintf(text.data(), text.size(), "%016llx%016llx", static_cast<unsigned long long>(digest.high64),
                static_cast<unsigned long long>(digest.low64));
  return std::string(text.data(), 32);
}

}  // namespace qm::platform
