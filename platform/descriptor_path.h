// Paths that reach a file through a folder this process holds open, for
// another program of this user (the office) that must work in a checked
// folder: the path resolves through the open descriptor, so renaming the
// folder or putting a link in its place changes nothing for that program.
// Such a path is good while the descriptor stays open.
#pragma once

#include <filesystem>
#include <string>

namespace qm::platform {

// The path of `name` in the folder open as `folder` in this process.
std::string descriptorPath(int folder, const std::string& name);

// The descriptor of this process whose folder `folder` names when it is a
// path descriptorPath made the folder part of; -1 for any other path.
int descriptorOf(const std::filesystem::path& folder);

}  // namespace qm::platform
