// The digest of a held file's bytes, where the file's times cannot show that
// it was written over (recorder media, FUSE and network file systems): two
// reads of one file give one digest only where its bytes are the same.
#pragma once

#include <optional>
#include <string>

namespace qm::platform {

// xxHash's XXH3 128-bit hash of the bytes of the file open as `fd`, from its
// start to its end, in hexadecimal digits; read by position, so that no
// reader's offset moves. Nothing where a read fails. It tells a recording
// written over by bad luck, not one made to collide: fast enough that a run
// may look at a recording on a card at each of its steps.
std::optional<std::string> contentDigest(int fd);

}  // namespace qm::platform
