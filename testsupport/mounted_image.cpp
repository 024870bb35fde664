/*
 * Turns a kind into a recipe of tools, checks that the machine can run them, then builds and
 * mounts the file system. For image kinds, an empty image file beside the mount point is
 * formatted, attached to a free loop device and mounted from it; for the share, a backing folder
 * beside it is mounted through bindfs. Any failure fills `whyNot`, unmounts and detaches whatever
 * was already set up, and returns nothing. A MountedImage owns its mount and loop device until
 * release(), which the destructor and move assignment call; a moved-from object has an empty path
 * and releases nothing.
 */
#include "testsupport/mounted_image.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "testsupport/command_output.h"

namespace qm::testsupport {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// Each image file is extended to 64 MiB before formatting.
constexpr std::uintmax_t kImageSize = 64 * 1024 * 1024;
// The limit handed to runCommand for every tool run: formatting, attaching and mounting.
constexpr std::chrono::seconds kCommandLimit{60};

struct Tool {
  const char* name;
  const char* package;  // the Debian package that brings it
};

constexpr Tool kLosetup{"losetup", "mount"};

// How a kind is made and mounted; an empty mkfs tool name: a share over a folder.
struct Recipe {
  Tool mkfs;
  Arguments mkfsOptions;
  Tool mount;
  Arguments mountOptions;
};

Recipe recipeOf(MountedKind kind) {
  switch (kind) {
    case MountedKind::ExFat:
      return {{"mkfs.exfat", "exfatprogs"}, {}, {"mount.exfat-fuse", "exfat-fuse"}, {"-o", "umask=000"}};
    case MountedKind::ExFatOfOneUser: {
      const std::string user = std::to_string(kCardUser);
      // With umask 077, the owner kCardUser gets 0700 and everyone else gets nothing.
      return {{"mkfs.exfat", "exfatprogs"},
              {},
              {"mount.exfat-fuse", "exfat-fuse"},
              {"-o", "uid=" + user + ",gid=" + user + ",umask=077"}};
    }
    case MountedKind::Fat32:
      // rw+ switches its writes on; unlike the others it lets in only the
      // mounting user unless told.
      return {{"mkfs.vfat", "dosfstools"}, {"-F", "32"}, {"fusefat", "fusefat"}, {"-o", "rw+,umask=000,allow_other"}};
    case MountedKind::Ntfs:
      return {{"mkntfs", "ntfs-3g"}, {"-F", "-Q"}, {"ntfs-3g", "ntfs-3g"}, {"-o", "umask=000"}};
    case MountedKind::FixedModeShare:
      // The empty mkfs name marks this recipe as backed by a folder rather than an image.
      return {{"", ""}, {}, {"bindfs", "bindfs"}, {"-p", "a+rwx"}};
    case MountedKind::WholeSecondExt4:
      // Inodes too small for the fraction of a second.
      return {{"mkfs.ext4", "e2fsprogs"}, {"-q", "-F", "-I", "128"}, {"mount", "mount"}, {"-t", "ext4"}};
  }
  return {};
}

// The tool's full path: the system folders are searched too, as a test's
// PATH may lack them.
std::optional<std::string> locate(const Tool& tool) {
  const char* path = ::getenv("PATH");
  // The system folders come after PATH, so a tool on PATH wins; an unset PATH leaves a leading
  // empty entry, which is skipped.
  std::stringstream folders(std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / tool.name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Runs the tool; "" when it succeeded, else what went wrong.
std::string run(const std::string& program, const Arguments& arguments) {
  Arguments argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const CommandOutput output = runCommand(argv, kCommandLimit);
  if (output.status == 0) return {};
  std::string said = program;
  for (const std::string& argument : arguments) said += " " + argument;
  // Example: "/usr/sbin/mkntfs -F -Q /t/disk.img failed (status 1): <trimmed output>", to which
  // make prefixes the kind.
  return said + " failed (status " + std::to_string(output.status) + "): " + trimmed(output.text);
}

bool isMountPoint(const fs::path& folder) {
  struct stat self {};
  struct stat parent {};
  return ::stat(folder.c_str(), &self) == 0 && ::stat(folder.parent_path().c_str(), &parent) == 0 &&
         self.st_dev != parent.st_dev;
}

// A mount that is still in use (a run's file left open) goes lazily.
void unmount(const fs::path& folder) {
  // EINVAL means nothing is mounted there, so there is nothing to detach lazily; any other
  // failure, such as a busy mount, falls back to MNT_DETACH.
  if (::umount2(folder.c_str(), 0) != 0 && errno != EINVAL) ::umount2(folder.c_str(), MNT_DETACH);
}

// What losetup -d does; the device goes once the file system's process lets go of it.
void detach(const std::string& device) {
  // A device that cannot be opened is left as it is, and the ioctl's result is not checked.
  const int descriptor = ::open(device.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::ioctl(descriptor, LOOP_CLR_FD, 0);
  ::close(descriptor);
}

}  // namespace

const char* nameOf(MountedKind kind) {
  switch (kind) {
    case MountedKind::ExFat:
      return "exFAT";
    case MountedKind::ExFatOfOneUser:
      return "exFAT of one user";
    case MountedKind::Fat32:
      return "FAT32";
    case MountedKind::Ntfs:
      return "NTFS";
    case MountedKind::FixedModeShare:
      return "fixed-mode share";
    case MountedKind::WholeSecondExt4:
      return "whole-second ext4";
  }
  return "?";
}

std::optional<MountedImage> MountedImage::make(MountedKind kind, const fs::path& mountPoint, std::string& whyNot) {
  const std::string what = std::string("no ") + nameOf(kind) + " mount: ";
  if (::geteuid() != 0) {
    whyNot = what + "mounting needs root";
    return std::nullopt;
  }
  // The ext4 kind is mounted by the kernel, so only the FUSE kinds need /dev/fuse.
  if (kind != MountedKind::WholeSecondExt4 && ::access("/dev/fuse", R_OK | W_OK) != 0) {
    whyNot = what + "/dev/fuse cannot be opened: " + std::strerror(errno);
    return std::nullopt;
  }
  const Recipe recipe = recipeOf(kind);
  const bool onImage = recipe.mkfs.name[0] != '\0';
  // The order matters: programs[0] is the mount tool, programs[1] is mkfs and programs[2] is
  // losetup, and those indices are used below.
  std::vector<Tool> tools{recipe.mount};
  if (onImage) tools.insert(tools.end(), {recipe.mkfs, kLosetup});
  std::vector<std::string> programs;
  for (const Tool& tool : tools) {
    const auto program = locate(tool);
    if (!program) {
      // The first missing tool ends the attempt, and the message names the package that brings it.
      whyNot = what + tool.name + " is missing (Debian package " + tool.package + ")";
      return std::nullopt;
    }
    programs.push_back(*program);
  }

  fs::create_directories(mountPoint);
  std::string device;
  std::string source;
  if (onImage) {
    // A mount point /t/card gets its image at /t/card.img.
    const fs::path image = mountPoint.string() + ".img";
    // Opening for writing empties any earlier image at that path before it is resized.
    std::ofstream(image, std::ios::binary).close();
    fs::resize_file(image, kImageSize);
    Arguments mkfs = recipe.mkfsOptions;
    mkfs.push_back(image.string());
    if (whyNot = run(programs[1], mkfs); !whyNot.empty()) {
      whyNot = what + whyNot;
      return std::nullopt;
    }
    // -f picks the first free loop device and --show prints its name, which must start with /dev/
    // to be taken as a device.
    const CommandOutput attached = runCommand({programs[2], "-f", "--show", image.string()}, kCommandLimit);
    device = trimmed(attached.text);
    if (attached.status != 0 || !device.starts_with("/dev/")) {
      whyNot = what + "no loop device: " + device;
      return std::nullopt;
    }
    source = device;
  } else {
    source = mountPoint.string() + ".back";
    fs::create_directories(source);
  }
  Arguments mount = recipe.mountOptions;
  mount.insert(mount.end(), {source, mountPoint.string()});
  whyNot = run(programs[0], mount);
  // A zero exit status alone is not taken as success: the mount point must now be on a different
  // device from its parent.
  if (whyNot.empty() && !isMountPoint(mountPoint)) whyNot = programs[0] + " mounted nothing at " + mountPoint.string();
  // A disk that keeps modes made its root root's alone.
  if (whyNot.empty() && kind == MountedKind::WholeSecondExt4 && ::chmod(mountPoint.c_str(), 0777) != 0) {
    whyNot = "chmod of " + mountPoint.string() + " failed: " + std::strerror(errno);
  }
  // Rollback unmounts before detaching, as the mounted file system holds the loop device.
  if (!whyNot.empty()) {
    whyNot = what + whyNot;
    if (isMountPoint(mountPoint)) unmount(mountPoint);
    if (!device.empty()) detach(device);
    return std::nullopt;
  }
  return MountedImage(mountPoint, device);
}

MountedImage::MountedImage(fs::path mountPoint, std::string loopDevice)
    : mountPoint_(std::move(mountPoint)), loopDevice_(std::move(loopDevice)) {}

MountedImage::MountedImage(MountedImage&& other) noexcept
    : mountPoint_(std::move(other.mountPoint_)), loopDevice_(std::move(other.loopDevice_)) {
  // Cleared so that the moved-from object's release() does nothing.
  other.mountPoint_.clear();
  other.loopDevice_.clear();
}

MountedImage& MountedImage::operator=(MountedImage&& other) noexcept {
  if (this != &other) {
    // The current mount is released before the other's is taken over.
    release();
    mountPoint_ = std::move(other.mountPoint_);
    loopDevice_ = std::move(other.loopDevice_);
    other.mountPoint_.clear();
    other.loopDevice_.clear();
  }
  return *this;
}

MountedImage::~MountedImage() { release(); }

void MountedImage::release() noexcept {
  // An empty path means moved from or already released, so a second call does nothing.
  if (mountPoint_.empty()) return;
  unmount(mountPoint_);
  if (!loopDevice_.empty()) detach(loopDevice_);
  mountPoint_.clear();
  loopDevice_.clear();
}

}  // namespace qm::testsupport
