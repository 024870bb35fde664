/*
 * Walks a folder's entries through a duplicate of its descriptor, so the caller's descriptor stays
 * open. forEachName is the base, and forEachEntry, isEmptyFolder and removeContents all build on
 * it. removeContents recurses into subfolders through descriptors of its own.
 */
#include "platform/held_files/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "fileio/file_descriptor.h"

namespace qm::platform {

void forEachName(int folder, const std::function<void(const std::string& name)>& visit) {
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  // On success the DIR owns `copy` and closedir closes it; on failure `copy` must be closed here.
  DIR* entries = ::fdopendir(copy);
  if (entries == nullptr) {
    ::close(copy);
    return;
  }
  // The copy shares the folder's read position with every other copy.
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(entry->d_name);
  }
  ::closedir(entries);
}

void forEachEntry(int folder, const std::function<void(const std::string& name, const struct stat& status)>& visit) {
  forEachName(folder, [&](const std::string& name) {
    struct stat status {};
    // An entry whose status cannot be read, such as one removed meanwhile, is skipped.
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) visit(name, status);
  });
}

bool isEmptyFolder(int folder) {
  bool empty = true;
  forEachName(folder, [&](const std::string&) { empty = false; });
  return empty;
}

void removeContents(int folder) {
  forEachEntry(folder, [&](const std::string& name, const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) {
      ::unlinkat(folder, name.c_str(), 0);
      return;
    }
    const fileio::FileDescriptor inner(
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // AT_REMOVEDIR removes only an empty folder, so the inner one is emptied first. O_NOFOLLOW
    // keeps a link put in its place from being entered.
    if (inner.valid()) removeContents(inner.get());
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  });
}

}  // namespace qm::platform
