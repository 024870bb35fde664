// A file system of a kind that recorder files come on, mounted through FUSE
// at a folder of a test: a memory card (exFAT, FAT32) or a Windows disk
// (NTFS) in an image file on a loop device, or a share that shows every
// entry with one fixed mode (bindfs over a plain folder). None keeps modes,
// only the share keeps owners; the cards keep no hard links, extended
// attributes or symbolic links either, and none offers O_TMPFILE or
// renameat2's RENAME_NOREPLACE. Beside them a local disk whose times keep
// whole seconds: ext4 with 128-byte inodes, mounted by the kernel.
// Unmounted, and its loop device detached, when it goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace qm::testsupport {

enum class MountedKind {
  ExFat,           // every entry root's, mode 0777
  ExFatOfOneUser,  // as a desktop mounts a card for one user: every entry kCardUser's, 0700
  Fat32,           // every entry root's, 0777
  Ntfs,            // every entry root's, 0777
  FixedModeShare,  // every entry 0777, of the user who made it
  WholeSecondExt4,  // owners, modes and links kept, times in whole seconds; its root 0777
};

// Whose every entry of ExFatOfOneUser is (nobody).
inline constexpr uid_t kCardUser = 65534;

const char* nameOf(MountedKind kind);

class MountedImage {
 public:
  // Mounts a new file system of `kind` at `mountPoint` (made here), its image
  // file or backing folder beside it. Nothing where this machine cannot (not
  // root, no /dev/fuse, no loop device, a tool missing or failing), and
  // `whyNot` says why. Every kind's root lets kCardUser in.
  static std::optional<MountedImage> make(MountedKind kind, const std::filesystem::path& mountPoint,
                                          std::string& whyNot);

  MountedImage(MountedImage&& other) noexcept;
  MountedImage(const MountedImage&) = delete;
  MountedImage& operator=(const MountedImage&) = delete;
  // Unmounts this one first.
  MountedImage& operator=(MountedImage&& other) noexcept;
  ~MountedImage();

  const std::filesystem::path& path() const { return mountPoint_; }
  // The loop device that holds the image; empty for the share.
  const std::string& loopDevice() const { return loopDevice_; }

 private:
  MountedImage(std::filesystem::path mountPoint, std::string loopDevice);
  void release() noexcept;

  std::filesystem::path mountPoint_;  // empty once moved from
  std::string loopDevice_;
};

}  // namespace qm::testsupport
