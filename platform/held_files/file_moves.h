// Renames, moves and copies of single files that never replace an existing
// file: a taken target name fails with std::errc::file_exists, so the caller
// can choose another name.
#pragma once

#include <filesystem>
#include <system_error>

namespace qm::platform {

// A rename within one file system; std::errc::cross_device_link between two.
std::error_code renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// The same with each name taken relative to an open folder (AT_FDCWD: the
// current folder), so that a link put in a folder's place is not followed.
// Where the file system has no no-replace rename (NTFS), a new link is made
// and the old name removed only while it still names the linked file; a file
// renamed over it in between stays, the new link goes again, and the rename
// fails as one that found no file (std::errc::no_such_file_or_directory).
std::error_code renameNoReplaceAt(int fromFolder, const std::filesystem::path& from, int toFolder,
                                  const std::filesystem::path& to);

// renameNoReplaceAt of the file open as `fd`, named `from` in the open folder
// `fromFolder`, to `to` in the open folder `toFolder`: the file is flushed
// to the disk before the rename and `toFolder` after it, so a machine stop
// never leaves a short file under `to`.
std::error_code renameFlushedAt(int fromFolder, const std::string& from, int fd, int toFolder, const std::string& to);

// Copies the file's bytes, permissions and modification time to a hidden
// temporary file beside the target, flushes it to disk, then renames it to
// the target; another program never sees a half-written target.
std::error_code copyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes the bytes of the plain file open as `from`, from its start, to the
// new file open as `to`, gives it the permissions and times of `from`, and
// flushes it to the disk.
std::error_code copyContent(int from, int to);

// Makes the link `from` in the open folder `fromFolder` anew as `to` in the
// open folder `toFolder`, with the same text, never following it nor
// replacing anything: std::errc::not_supported where the file system there
// keeps no links.
std::error_code copyLinkAt(int fromFolder, const std::string& from, int toFolder, const std::string& to);

// Copies what the folder open as `from` holds into the empty folder open as
// `to`: files as copyContent does, folders with what they hold, links as
// links (copyLinkAt). Gives `to` the permissions and times of `from` and
// flushes it to the disk. std::errc::not_supported for an entry of another
// kind (a FIFO) or a link where none can be made.
std::error_code copyFolderContent(int from, int to);

// A rename, or between file systems a copy, flushed to the disk with its
// folder, followed by the removal of the source.
std::error_code moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qm::platform
