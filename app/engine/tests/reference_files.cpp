/*
 * Finds golden files under the engine test data folder and checks output against them. With
 * QM_UPDATE_GOLDEN set in the environment, expectReference rewrites the golden file instead of
 * checking it. The caller's normalising function, such as withoutSoftwareLine, is applied to both
 * sides first.
 */
#include "app/engine/tests/reference_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "app/engine/tests/engine_test_context.h"
#include "app/engine/tests/grid_compare.h"

namespace qm::engine::testing {

std::filesystem::path referenceFile(const std::string& name) {
  return std::filesystem::path(QM_ENGINE_TEST_DIR) / "data" / name;
}

std::string withoutSoftwareLine(const std::string& csv) {
  std::string out;
  for (std::size_t at = 0; at < csv.size();) {
    std::size_t end = csv.find('\n', at);
    // Each line keeps its own newline, so kept lines are copied unchanged and a last line without
    // one is still handled.
    end = end == std::string::npos ? csv.size() : end + 1;
    const std::string_view line(csv.data() + at, end - at);
    if (!line.starts_with("\"Software\"")) out += line;
    at = end;
  }
  return out;
}

void expectReference(const std::filesystem::path& reference, const std::string& actual,
                     std::string (*comparable)(const std::string&)) {
  if (std::getenv("QM_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(reference, std::ios::binary) << actual;
  } else {
    EXPECT_EQ(comparable(fileText(reference)), comparable(actual)) << reference;
  }
}

std::vector<std::string> rowOf(const Grid& grid, const std::string& label) {
  for (const auto& row : trimmed(grid)) {
    // The label must equal the first cell exactly, and an empty row comes back when none matches.
    if (!row.empty() && row[0] == label) return row;
  }
  return {};
}

}  // namespace qm::engine::testing
