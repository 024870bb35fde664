// A local path as the office names files: a "file://" URL, escaped as the
// office's own conversion escapes it, so that texts the office writes (the
// user installation in a lock file) can be matched against it.
#pragma once

#include <filesystem>
#include <string>

namespace qm::platform::libreoffice {

std::string fileUrl(const std::filesystem::path& path);

}  // namespace qm::platform::libreoffice
