// The digest of a held file's bytes, where the file's times cannot show that
// it was written over (recorder media, FUSE and network file systems): two
// reads of one file give one digest only where its bytes are the same.
//
// A share's client serves reads through a descriptor from its own cache
// until the file's attributes time out (FUSE, NFS, SMB): a recording
// written over on the server, or by another client, reads as before through
// the descriptor held since the run's start, its length too. A new open of
// the held file makes the client ask again, and drops the pages it kept, so
// the bytes are read through one.
#pragma once

#include <optional>
#include <string>

namespace qm::platform {

// xxHash's XXH3 128-bit hash of the bytes of the file open as `fd`, from its
// start to its end, in hexadecimal digits; read by position through a new
// open of that very file (through /proc; where no /proc is mounted, through
// `fd` itself), so that no reader's offset moves. Nothing where that open or
// a read fails. It tells a recording written over by bad luck, not one made
// to collide: fast enough that a run may look at a recording on a card at
// each of its steps.
std::optional<std::string> contentDigest(int fd);

}  // namespace qm::platform
