// The entries of a folder open as a descriptor, reached through that
// descriptor only: walked, and removed, never following a link.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

namespace qm::platform {

// Calls `visit` with the name of each entry of the folder but "." and "..",
// without looking at the entry itself: a walk that needs only some entries
// looks at those alone.
void forEachName(int folder, const std::function<void(const std::string& name)>& visit);

// Calls `visit` with the name and status of each entry of the folder but
// "." and "..", links not followed.
void forEachEntry(int folder, const std::function<void(const std::string& name, const struct stat& status)>& visit);

// Whether the folder holds no entry but "." and "..".
bool isEmptyFolder(int folder);

// Removes everything in the folder: files and links as they are, folders
// with what they hold. A link is removed, never followed.
void removeContents(int folder);

}  // namespace qm::platform
