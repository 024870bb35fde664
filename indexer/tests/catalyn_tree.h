// Small folders of recordings for the index program's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace qm::indexer {

// Writes each file (a path relative to `root`, folders made on the way).
inline void writeTree(const std::filesystem::path& root, std::initializer_list<std::string> files) {
  for (const std::string& file : files) {
    const std::filesystem::path path = root / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "recording";
  }
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace qm::indexer
