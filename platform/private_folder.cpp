/*
 * Makes a uniquely named folder in a parent with mkdtemp and, on destruction, removes it with
 * everything inside.
 */
#include "platform/private_folder.h"

#include <stdlib.h>

#include <cerrno>

namespace qm::platform {

std::optional<PrivateFolder> PrivateFolder::create(const std::filesystem::path& parent, const std::string& prefix,
                                                   std::error_code& error) {
  std::string name = (parent / (prefix + "XXXXXX")).string();
  // mkdtemp makes the folder with mode 0700.
  if (::mkdtemp(name.data()) == nullptr) {
    error = {errno, std::generic_category()};
    return std::nullopt;
  }
  error.clear();
  return PrivateFolder(name);
}

PrivateFolder::~PrivateFolder() {
  // A moved-from object has an empty path and removes nothing.
  if (path_.empty()) return;
  std::error_code ignored;
  // Removal failures are swallowed.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace qm::platform
