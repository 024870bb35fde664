/*
 * Checks each MountedImage kind. While its object lives the folder is a mount point, and kCardUser
 * can write a file there whose owner and mode, and those of the root, match the kind's
 * expectations. After the object is destroyed the folder is no longer mounted, the folder
 * underneath is empty, and any loop device lets go of the image.
 */
#include "testsupport/mounted_image.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "testsupport/eventually.h"
#include "testsupport/temp_dir.h"

namespace qm::testsupport {
namespace {

namespace fs = std::filesystem;

// Writes a file as kCardUser, the user the file-system tests run as; 0 or the errno.
int writeAsCardUser(const fs::path& path) {
  // The child drops supplementary groups, then the group, then the user; setgid has to come before
  // setuid, because once it is no longer root it cannot change its group.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Exit status 255 marks a failed user switch; any other non-zero status is the errno of the
    // failing call.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kCardUser) != 0 || ::setuid(kCardUser) != 0) ::_exit(255);
    // O_EXCL makes an existing file an error instead of being overwritten.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) ::_exit(errno);
    const bool written = ::write(file, "x\n", 2) == 2 && ::close(file) == 0;
    ::_exit(written ? 0 : errno);
  }
  int status = 0;
  // Returns -1 for a failed fork, a failed wait or a child ended by a signal.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A folder counts as a mount point when its device number differs from its parent's.
bool isMountPoint(const fs::path& folder) {
  struct stat self {};
  struct stat parent {};
  return ::stat(folder.c_str(), &self) == 0 && ::stat(folder.parent_path().c_str(), &parent) == 0 &&
         self.st_dev != parent.st_dev;
}

// Whether a loop device still holds an image.
bool bound(const std::string& device) {
  // Looks up the sysfs entry named by the device's last path part: /dev/loop3 gives
  // /sys/block/loop3/loop/backing_file.
  return fs::exists(fs::path("/sys/block") / fs::path(device).filename() / "loop" / "backing_file");
}

struct Expected {
  MountedKind kind;
  uid_t rootOwner;
  uid_t fileOwner;  // of what kCardUser wrote
  mode_t mode;      // of the root
  mode_t fileMode;  // of what kCardUser wrote (0644): as the root's where no modes are kept
};

// Lets gtest print a parameter as its kind's name.
void PrintTo(const Expected& expected, std::ostream* out) { *out << nameOf(expected.kind); }

class MountedImageKind : public ::testing::TestWithParam<Expected> {};

TEST_P(MountedImageKind, LetsTheCardUserWriteAndGoesWithItsObject) {
  const Expected& expected = GetParam();
  const TempDir work;
  const fs::path mountPoint = work / "card";
  std::string device;
  {
    std::string whyNot;
    const auto mounted = MountedImage::make(expected.kind, mountPoint, whyNot);
    // A kind that cannot be mounted here is skipped with the reason make reported.
    if (!mounted) GTEST_SKIP() << whyNot;
    device = mounted->loopDevice();
    ASSERT_TRUE(isMountPoint(mounted->path()));
    // Only the fixed-mode share is expected to have no loop device.
    EXPECT_EQ(expected.kind == MountedKind::FixedModeShare, device.empty()) << device;

    const int written = writeAsCardUser(mountPoint / "a.txt");
    ASSERT_EQ(0, written) << std::strerror(written);
    struct stat status {};
    ASSERT_EQ(0, ::stat((mountPoint / "a.txt").c_str(), &status));
    EXPECT_EQ(expected.fileOwner, status.st_uid);
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file type.
    EXPECT_EQ(expected.fileMode, status.st_mode & 07777);
    ASSERT_EQ(0, ::stat(mountPoint.c_str(), &status));
    EXPECT_EQ(expected.rootOwner, status.st_uid);
    EXPECT_EQ(expected.mode, status.st_mode & 07777);
  }
  EXPECT_FALSE(isMountPoint(mountPoint));
  // The folder underneath must be empty once unmounted, which shows that a.txt went onto the
  // image.
  EXPECT_EQ(std::set<std::string>{}, namesIn(mountPoint)) << "what was written lay on the mount only";
  if (!device.empty()) {
    // The loop device may still hold the image just after the unmount, so the check is polled with
    // eventually.
    EXPECT_TRUE(eventually([&] { return !bound(device); })) << device << " still holds the image";
  }
}

// Columns: kind, root owner, file owner, root mode, file mode. For example, ExFatOfOneUser gives
// both root and file to kCardUser with mode 0700, while WholeSecondExt4 keeps the file's own 0644.
INSTANTIATE_TEST_SUITE_P(Kinds, MountedImageKind,
                         ::testing::Values(Expected{MountedKind::ExFat, 0, 0, 0777, 0777},
                                           Expected{MountedKind::ExFatOfOneUser, kCardUser, kCardUser, 0700, 0700},
                                           Expected{MountedKind::Fat32, 0, 0, 0777, 0777},
                                           Expected{MountedKind::Ntfs, 0, 0, 0777, 0777},
                                           Expected{MountedKind::FixedModeShare, 0, kCardUser, 0777, 0777},
                                           Expected{MountedKind::WholeSecondExt4, 0, kCardUser, 0777, 0644}),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                           switch (info.param.kind) {
                             case MountedKind::ExFat:
                               return "ExFat";
                             case MountedKind::ExFatOfOneUser:
                               return "ExFatOfOneUser";
                             case MountedKind::Fat32:
                               return "Fat32";
                             case MountedKind::Ntfs:
                               return "Ntfs";
                             case MountedKind::FixedModeShare:
                               return "FixedModeShare";
                             case MountedKind::WholeSecondExt4:
                               return "WholeSecondExt4";
                           }
                           // Reached only for a value outside the listed kinds.
                           return "?";
                         });

}  // namespace
}  // namespace qm::testsupport
