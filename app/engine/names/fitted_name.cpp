/*
 * Fits a path's last element beside a suffix within a byte limit by cutting the element's end at a
 * UTF-8 character boundary; the two-argument form asks the file system of the stem's folder for
 * that limit.
 */
#include "app/engine/names/fitted_name.h"

#include <filesystem>
#include <stdexcept>

#include "fileio/posix_file.h"

namespace qm::engine {
namespace {

constexpr char kSeparator = '/';

// UTF-8 continuation bytes have the form 10xxxxxx, so a cut before one would split a character.
bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string fittedName(const std::string& stem, const std::string& suffix, std::size_t limit) {
  const auto slash = stem.rfind(kSeparator);
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t nameLength = stem.size() - nameStart;
  if (nameLength + suffix.size() <= limit) return stem + suffix;
  // The element is longer than keep here, so the byte checked below exists; e.g. "abcdef" with
  // ".csv" and limit 8 keeps 4, giving "abcd.csv".
  std::size_t keep = suffix.size() < limit ? limit - suffix.size() : 0;
  while (keep > 0 && continuesCharacter(stem[nameStart + keep])) --keep;
  // Zero means the suffix alone fills the limit, or the first character is wider than the room
  // left.
  if (keep == 0) {
    throw std::length_error("no name for " + stem + " with a suffix of " + std::to_string(suffix.size()) +
                            " bytes fits its folder (at most " + std::to_string(limit) + " bytes)");
  }
  return stem.substr(0, nameStart + keep) + suffix;
}

std::string fittedName(const std::string& stem, const std::string& suffix) {
  const std::filesystem::path folder = std::filesystem::path(stem).parent_path();
  return fittedName(stem, suffix, fileio::nameLengthLimit(folder));
}

}  // namespace qm::engine
