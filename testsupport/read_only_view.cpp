/*
 * Shows `folder` at `at` as a read-only view, choosing the method by effective user id. For
 * non-root users, the constructor makes each file read-only and the folder readable and listable,
 * then replaces the empty `at` folder with a symlink to `folder`. For root, it bind-mounts the
 * folder at `at` and then remounts that bind read-only. The destructor undoes whichever method the
 * constructor used. error_ is set only on the root path, when a mount step fails.
 */
#include "testsupport/read_only_view.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm::testsupport {
namespace {

namespace fs = std::filesystem;

// Every file in the folder, then the folder, to `files` and `folder`.
void setModes(const fs::path& folder, fs::perms files, fs::perms folderMode) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::permissions(entry.path(), files);
  fs::permissions(folder, folderMode);
}

}  // namespace

ReadOnlyView::ReadOnlyView(fs::path folder, fs::path at) : folder_(std::move(folder)), at_(std::move(at)) {
  if (::geteuid() != 0) {
    setModes(folder_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
             fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                 fs::perms::others_read | fs::perms::others_exec);
    // Removes the empty folder at `at` so that the symlink can take its name.
    fs::remove(at_);
    fs::create_directory_symlink(folder_, at_);
    return;
  }
  if (::mount(folder_.c_str(), at_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    error_ = std::string("no read-only view of the folder can be mounted: ") + std::strerror(errno);
    return;
  }
  // Set before the remount, so the destructor detaches the bind even when making it read-only
  // fails.
  mounted_ = true;
  // Read-only is applied in a second step, as a remount of the existing bind.
  if (::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    error_ = std::string("the view of the folder cannot be made read-only: ") + std::strerror(errno);
  }
}

ReadOnlyView::~ReadOnlyView() {
  if (mounted_) {
    ::umount2(at_.c_str(), MNT_DETACH);
    return;
  }
  if (::geteuid() != 0) {
    std::error_code ignored;
    // Each file gets owner read and write only, and the folder gets full owner access, so the test
    // can delete them.
    setModes(folder_, fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_all);
  }
}

}  // namespace qm::testsupport
