// Paths that reach a file through a folder this process holds open, for
// another program of this user (the office) that must work in a checked
// folder: the path resolves through the open descriptor, so renaming the
// folder or putting a link in its place changes nothing for that program.
// Such a path is good while the descriptor stays open.
//
// The process is named as the mounted /proc sees it (the "/proc/self"
// link), which in another PID namespace is not getpid().
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace qm::platform {

// This process's own descriptors as it reaches them itself, whatever PID
// namespace it runs in.
inline constexpr char kOwnDescriptors[] = "/proc/self/fd";

// The path by which this process reaches the file or folder open as `fd`
// (a new open, a further name, its attributes through an O_PATH
// descriptor): kOwnDescriptors' entry of it.
std::string ownDescriptorPath(int fd);

// The path of `name` in the folder open as `folder` in this process, for
// another program of this user.
std::string descriptorPath(int folder, const std::string& name);

// The descriptor of this process whose folder `folder` names when it is a
// path descriptorPath made the folder part of; -1 for any other path.
int descriptorOf(const std::filesystem::path& folder);

// Why another program of this user cannot reach the folder open as
// `folder` through descriptorPath's paths: /proc/<pid>/fd/<folder> is not
// that very folder (device and inode), or this process is not dumpable, so
// others may not read its /proc entry. Nothing when it can. The error reads
// "the office cannot reach the work folder through /proc: <why>", for the
// caller to throw or report.
std::optional<std::system_error> descriptorPathFault(int folder);

// The same for the process that the /proc mounted at `proc` names `pid`.
std::optional<std::system_error> descriptorPathFault(int folder, const std::filesystem::path& proc,
                                                     const std::string& pid);

}  // namespace qm::platform
