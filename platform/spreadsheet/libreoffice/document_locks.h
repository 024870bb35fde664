// The lock files the office keeps beside the documents it has open for
// editing (".~lock.<name>#"). An office that ends itself removes them; one
// that was killed leaves them, and they are removed after it when they
// still name its profile: a lock of another office stays.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace qm::platform::libreoffice {

class DocumentLocks {
 public:
  // `profileUrl`: the office's user installation as its lock files name it.
  explicit DocumentLocks(std::string profileUrl) : profileUrl_(std::move(profileUrl)) {}

  // A document the office opened for editing or stored.
  void note(const std::filesystem::path& document);
  // Removes the noted documents' lock files that name the profile; call
  // once the office process has ended.
  void removeLeft();

 private:
  std::string profileUrl_;
  std::set<std::filesystem::path> lockFiles_;
};

// The user installation a lock file's text names (its fifth field, with
// the escapes of "\\", "," and ";" undone); empty when it names none.
std::string lockOwnerProfile(std::string_view text);

}  // namespace qm::platform::libreoffice
