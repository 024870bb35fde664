/*
 * Makes a temporary folder under /dev/shm, but only when that folder's device differs from
 * `near`'s, and removes it with its contents on destruction. On any failure the path stays empty.
 */
#include "testsupport/other_file_system.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace qm::testsupport {
namespace {

constexpr char kRamDisk[] = "/dev/shm";

}  // namespace

OtherFileSystemFolder::OtherFileSystemFolder(const std::filesystem::path& near) {
  struct stat other {};
  struct stat here {};
  if (::stat(kRamDisk, &other) != 0 || ::stat(near.c_str(), &here) != 0 || other.st_dev == here.st_dev) return;
  std::string name = std::string(kRamDisk) + "/quillmark-test-XXXXXX";
  // mkdtemp fills in the XXXXXX in place and makes the folder 0700; chmod opens it to 0755.
  if (::mkdtemp(name.data()) == nullptr || ::chmod(name.c_str(), 0755) != 0) return;
  path_ = name;
}

OtherFileSystemFolder::~OtherFileSystemFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace qm::testsupport
