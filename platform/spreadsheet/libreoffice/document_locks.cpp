#include "platform/spreadsheet/libreoffice/document_locks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/file_replace.h"

namespace qm::platform::libreoffice {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kProfileField = 4;
constexpr std::uintmax_t kLargestLockFile = 64 * 1024;

std::string withoutTrailingSlash(std::string url) {
  while (url.size() > 1 && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

void DocumentLocks::note(const fs::path& document) {
  if (!document.has_filename()) return;
  lockFiles_.insert(document.parent_path() / (".~lock." + document.filename().string() + "#"));
}

void DocumentLocks::removeLeft() {
  const std::string profile = withoutTrailingSlash(profileUrl_);
  for (const fs::path& lockFile : lockFiles_) {
    struct stat status {};
    if (::lstat(lockFile.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid() ||
        static_cast<std::uintmax_t>(status.st_size) > kLargestLockFile) {
      continue;
    }
    const auto text = readWholeFile(lockFile);
    if (text && withoutTrailingSlash(lockOwnerProfile(*text)) == profile) ::unlink(lockFile.c_str());
  }
  lockFiles_.clear();
}

std::string lockOwnerProfile(std::string_view text) {
  std::vector<std::string> fields(1);
  bool escaped = false;
  for (const char c : text) {
    if (escaped) {
      fields.back() += c;
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == ';') {
      return fields.size() == kProfileField + 1 ? fields.back() : std::string();
    } else {
      fields.back() += c;
    }
  }
  return {};
}

}  // namespace qm::platform::libreoffice
