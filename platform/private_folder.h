// A folder of one run's own in a shared folder: a fresh name no other user
// can guess or enter (0700), removed with whatever it holds when it goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace qm::platform {

class PrivateFolder {
 public:
  // A new folder named `prefix` and random characters inside `parent`;
  // nothing, with the error, when none can be made.
  static std::optional<PrivateFolder> create(const std::filesystem::path& parent, const std::string& prefix,
                                             std::error_code& error);
  PrivateFolder(PrivateFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  ~PrivateFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace qm::platform
