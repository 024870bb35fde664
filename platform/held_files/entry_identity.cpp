#include "platform/held_files/entry_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

#include <charconv>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "platform/held_files/descriptor_path.h"

namespace qm::platform {
namespace {

// NTFS (ntfs-3g) gives no birth time but its own creation time, as an
// extended attribute of 100-nanosecond units; `path` leads to the entry,
// through a link only where `follow` (a descriptor's own /proc link).
std::optional<std::string> ntfsCreation(const char* path, bool follow) {
  constexpr char kCreation[] = "system.ntfs_crtime";
  std::uint64_t creation = 0;
  const ssize_t got = follow ? ::getxattr(path, kCreation, &creation, sizeof creation)
                             : ::lgetxattr(path, kCreation, &creation, sizeof creation);
  if (got != static_cast<ssize_t>(sizeof creation) || creation == 0) {
    return std::nullopt;
  }
  return "c" + std::to_string(creation);
}

std::optional<EntryIdentity> statxIdentity(int folder, const char* name, int flags) {
  struct statx status {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &status) != 0) {
    return std::nullopt;
  }
  EntryIdentity identity;
  identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
  identity.inode = status.stx_ino;
  identity.lasting = "-";
  // A birth time of 0 is none: images made with fixed times give it to many entries.
  if ((status.stx_mask & STATX_BTIME) != 0 && (status.stx_btime.tv_sec != 0 || status.stx_btime.tv_nsec != 0)) {
    identity.lasting = "b" + std::to_string(status.stx_btime.tv_sec) + "." + std::to_string(status.stx_btime.tv_nsec);
    return identity;
  }
  // Reached through /proc, which an O_PATH descriptor needs for its attributes.
  const bool itself = (flags & AT_EMPTY_PATH) != 0;
  std::string path = ownDescriptorPath(folder);
  if (!itself) path += std::string("/") + name;
  if (const auto creation = ntfsCreation(path.c_str(), itself)) identity.lasting = *creation;
  return identity;
}

constexpr char kNoted = 't';
// NTFS counts 100-nanosecond units from 1601.
constexpr std::int64_t kNtfsUnitsPerSecond = 10'000'000;
constexpr std::int64_t kNtfsSecondsBefore1970 = 11'644'473'600;

// The number at the start of `text`.
std::optional<std::int64_t> leadingNumber(std::string_view text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end != text.data() ? std::optional(number) : std::nullopt;
}

// The second (since 1970) a lasting part or a noted time tells.
std::optional<std::int64_t> secondOf(const std::string& lasting) {
  if (lasting.size() < 2) return std::nullopt;
  const auto number = leadingNumber(std::string_view(lasting).substr(1));
  if (!number) return std::nullopt;
  switch (lasting[0]) {
    case 'b':
    case kNoted: return number;
    case 'c': return *number / kNtfsUnitsPerSecond - kNtfsSecondsBefore1970;
    default: return std::nullopt;
  }
}

}  // namespace

EntryIdentity notedNow() {
  // The coarse clock new files are dated by, in whole seconds: a file made
  // after this is dated no earlier, at any precision its file system keeps.
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return {0, 0, kNoted + std::to_string(now.tv_sec)};
}

bool bornSince(const EntryIdentity& found, const EntryIdentity& noted) {
  const auto born = found.lasts() ? secondOf(found.lasting) : std::nullopt;
  const auto since = noted.lasting.starts_with(kNoted) ? secondOf(noted.lasting) : std::nullopt;
  return born && since && *born >= *since;
}

EntryIdentity identityOf(int fd) {
  return statxIdentity(fd, "", AT_EMPTY_PATH).value_or(EntryIdentity{});
}

std::optional<EntryIdentity> identityAt(int folder, const std::string& name) {
  return statxIdentity(folder, name.c_str(), 0);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool namesFile(int folder, const std::string& name, int fd) {
  struct stat held {};
  struct stat named {};
  return fd >= 0 && ::fstat(fd, &held) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(held, named);
}

bool isListedEntry(const EntryIdentity& found, const EntryIdentity& listed) {
  return found.lasts() && found == listed;
}

}  // namespace qm::platform
