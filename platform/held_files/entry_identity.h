// What tells an entry of a folder from every other, now and after a kill:
// the identity by which the runs' records know what a run made.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace qm::platform {

// Device and inode, which a new entry can be given again as soon as this one
// is gone (at once on NTFS; afresh per mount on FUSE), with what a new entry
// cannot share: its birth time, or the creation time NTFS keeps in an
// extended attribute. A mount's id names the mount, not a file: it is no
// part of it.
struct EntryIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string lasting;  // "b<birth>", "c<creation>", or "-" where the file system gives neither

  // Whether it has a part a new entry cannot share.
  bool lasts() const { return lasting.size() > 1 && (lasting[0] == 'b' || lasting[0] == 'c'); }
  bool operator==(const EntryIdentity&) const = default;
};

// Whether two statuses are of one file, now.
bool sameFile(const struct stat& a, const struct stat& b);
// Whether `name` in the open folder `folder` names the file open as `fd`
// now, not following a link.
bool namesFile(int folder, const std::string& name, int fd);

// Whether `found` is certainly the entry `listed`: the same numbers and the
// same lasting part. In doubt it is not: an identity without a lasting part
// is never taken for a listed one.
bool isListedEntry(const EntryIdentity& found, const EntryIdentity& listed);

// What stands for a file about to be made, before it has an identity: the
// second its name is noted, by the clock that dates new files. Nothing in it
// lasts.
EntryIdentity notedNow();
// Whether `found` was born (or, on NTFS, created) no earlier than the
// second `noted` (of notedNow) tells; false where it tells no birth.
bool bornSince(const EntryIdentity& found, const EntryIdentity& noted);

// The identity of the open entry `fd` (nothing lasting where it cannot be
// looked at); of `name` in the open folder `folder` (a link not followed),
// nothing when there is none.
EntryIdentity identityOf(int fd);
std::optional<EntryIdentity> identityAt(int folder, const std::string& name);

}  // namespace qm::platform
