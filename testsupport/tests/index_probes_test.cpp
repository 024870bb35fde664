#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>

#include "testsupport/fuzz_check.h"

namespace qm::testsupport {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Each probed index with whether it was marked valid.
template <typename Count>
std::map<std::int32_t, bool> probed(Count count) {
  std::map<std::int32_t, bool> out;
  for (const IndexProbe& p : indexProbes(count)) EXPECT_TRUE(out.emplace(p.index, p.valid).second) << p.index;
  return out;
}

TEST(IndexProbes, ProbeBothEndsOfATableAndBeyondIt) {
  EXPECT_EQ((std::map<std::int32_t, bool>{{kMin, false}, {-1, false}, {0, true}, {1, true}, {2, true},
                                          {3, false}, {kMax, false}}),
            probed(3));
}

// A damaged file may declare any count: one below zero is an empty table,
// and sums of 32-bit counts beyond the index type keep their top index valid.
TEST(IndexProbes, TakeAnyDeclaredCount) {
  const std::map<std::int32_t, bool> empty{{kMin, false}, {-1, false}, {0, false}, {kMax, false}};
  EXPECT_EQ(empty, probed(0));
  EXPECT_EQ(empty, probed(-1));
  EXPECT_EQ(empty, probed(kMin));
  EXPECT_EQ(empty, probed(std::numeric_limits<std::int64_t>::min()));

  const std::map<std::int32_t, bool> full{{kMin, false}, {-1, false}, {0, true}, {1, true}, {kMax, true}};
  EXPECT_EQ(full, probed(2 * (std::int64_t{kMax} + 1)));
  EXPECT_EQ(full, probed(std::int64_t{kMax} * 4));
  EXPECT_EQ(full, probed(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_EQ((std::map<std::int32_t, bool>{{kMin, false}, {-1, false}, {0, true}, {1, true}, {kMax / 2, true},
                                          {kMax - 1, true}, {kMax, false}}),
            probed(kMax));
}

}  // namespace
}  // namespace qm::testsupport
