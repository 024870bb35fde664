// What the file system of a folder keeps, learnt from the folder itself:
// recorder media (exFAT, FAT), NTFS and shares mounted with fixed owners and
// modes keep less than a local disk. A held step needs what it builds on;
// where the folder's file system does not offer it, the plain step is taken.
#pragma once

namespace qm::platform {

struct FileSystemOffers {
  // A new file shows this user as its owner and keeps the modes it is given.
  // Without them the file system tells no users apart: every user who may
  // write there may do all that a run does.
  bool ownersAndModes = true;
  bool hardLinks = true;
};

// What the file system of the open folder `folder` offers, tried once per
// folder and process with a file of its own made there and removed again:
// hidden where the run's record would find it after a kill, else under a
// visible `quillmark-probe.tmp` (numbered where taken). A local disk of a
// kind that keeps everything (ext2/3/4, XFS, Btrfs, F2FS, tmpfs, overlay)
// is never probed. Where no such file can be made (a folder this user may
// not write), everything is taken as offered: the steps then meet the
// system's refusal as they would have.
const FileSystemOffers& offersOf(int folder);

// Whether the times of the file open as `fd` in the open folder `folder`
// show every rewrite: a local disk of a kind offersOf never probes, whose
// change times move at every write, and only where the file's change time
// carries a fraction of a second (ext2, ext3 and ext4 with small inodes keep
// whole seconds, in which a rewrite can hide). Elsewhere (FAT and exFAT
// through FUSE or in whole seconds or 2 s steps, NTFS, network shares) a
// rewrite is told by the bytes. Learnt without a file of its own.
bool timesShowRewrites(int folder, int fd);

}  // namespace qm::platform
