// The column cache answers every run exactly as reading the file does, on
// a wrapped ring cut by the end of the file; beyond its size it refuses.
#include "readers/vel/vel_column_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "readers/vel/tests/vel_sample_files.h"
#include "testsupport/damage.h"

namespace qm::readers::vel {
namespace {

TEST(VelColumnCache, ReadsAsTheFileDoes) {
  const auto built = testsupport::buildVelFile(test::standardDisplay());
  // Slot 7 of 10 is cut half-way; the oldest record lies in slot 4.
  const RingGeometry ring{built.dataAt, built.recordSize, 10, 4};
  const auto cut = testsupport::truncatedAt(built.bytes, built.dataAt + 7 * built.recordSize + 5);
  // Columns of channel 0 (16-bit minimum and maximum) and channel 1 (32-bit pair).
  const ColumnCache::Column columns[] = {{0, 2}, {2, 2}, {4, 4}, {8, 4}};
  for (const auto& image : {built.bytes, cut}) {
    const MemorySource source(image);
    ColumnCache cache;
    ASSERT_TRUE(cache.build(source, ring, columns));
    for (std::size_t column = 0; column < std::size(columns); ++column) {
      for (std::uint64_t start = 0; start < 10; ++start) {
        for (std::uint64_t count = 0; start + count <= 10; ++count) {
          SCOPED_TRACE(testing::Message()
                       << image.size() << " bytes, column " << column << ", " << start << "+" << count);
          std::vector<std::int32_t> expected(10, -7), actual(10, -7);
          const ColumnRead fromFile = readColumn(source, ring, start, count, columns[column].valueOffset,
                                                 columns[column].width, expected.data());
          const ColumnRead fromCache = cache.read(column, start, count, actual.data());
          ASSERT_EQ(fromFile.values, fromCache.values);
          ASSERT_EQ(fromFile.complete, fromCache.complete);
          ASSERT_EQ(expected, actual);
        }
      }
    }
  }
}

TEST(VelColumnCache, RefusesMoreThanItsSize) {
  const auto built = testsupport::buildVelFile(test::standardDisplay());
  const RingGeometry ring{built.dataAt, built.recordSize, 10, 4};
  const MemorySource source(built.bytes);
  const ColumnCache::Column columns[] = {{0, 2}, {4, 4}};
  ColumnCache cache;
  EXPECT_FALSE(cache.build(source, ring, columns, 10 * 6 - 1));
  EXPECT_TRUE(cache.build(source, ring, columns, 10 * 6));
}

}  // namespace
}  // namespace qm::readers::vel
