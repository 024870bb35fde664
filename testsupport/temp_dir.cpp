/*
 * Makes a uniquely named folder under the system temporary folder and removes it with all its
 * contents when the object is destroyed; namesIn lists the entry names of a folder.
 */
#include "testsupport/temp_dir.h"

#include <random>
#include <stdexcept>
#include <string>

namespace qm::testsupport {

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name is already taken, so a clash only costs another
  // random name; after 100 clashes the constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("quillmark-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored so that the destructor cannot throw.
  std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace qm::testsupport
