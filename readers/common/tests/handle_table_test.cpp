/*
 * Exercises HandleTable<int>. Handles are nonzero and distinct, and get finds their objects. A
 * taken handle stays dead even after its slot is reused, because the slot's generation moves on.
 * Values that add never returned find nothing.
 */
#include "readers/common/handle_table.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::readers {
namespace {

TEST(HandleTable, HandlesAreNonZeroAndFindTheirObject) {
  HandleTable<int> table;
  const auto a = table.add(std::make_unique<int>(1));
  const auto b = table.add(std::make_unique<int>(2));
  EXPECT_NE(0u, a);
  EXPECT_NE(a, b);
  EXPECT_EQ(1, *table.get(a));
  EXPECT_EQ(2, *table.get(b));
  EXPECT_EQ(nullptr, table.get(0));
}

TEST(HandleTable, TakenHandleGoesStaleEvenWhenItsSlotIsReused) {
  HandleTable<int> table;
  const auto first = table.add(std::make_unique<int>(1));
  auto object = table.take(first);
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(nullptr, table.get(first));
  EXPECT_EQ(nullptr, table.take(first));

  const auto second = table.add(std::make_unique<int>(2));
  // first is 0x00010001; after take, slot 1 has generation 2, so second is 0x00020001.
  EXPECT_NE(first, second);
  EXPECT_EQ(nullptr, table.get(first));
  EXPECT_EQ(2, *table.get(second));
}

TEST(HandleTable, ForeignValuesFindNothing) {
  HandleTable<int> table;
  const auto live = table.add(std::make_unique<int>(1));
  // live is 0x00010001. The forged values name unused slot 2, generation 0, a slot beyond the
  // table, and slot number 0, so each fails find.
  for (std::uint32_t forged : {live + 1, live ^ 0x10000u, 0xFFFFFFFFu, 0x0000FFFFu, 0x00010000u}) {
    SCOPED_TRACE(forged);
    EXPECT_EQ(nullptr, table.get(forged));
  }
}

TEST(HandleTable, ManyOpenHandlesStayDistinct) {
  HandleTable<int> table;
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(table.add(std::make_unique<int>(i)));
  EXPECT_EQ(1000u, seen.size());
  EXPECT_FALSE(seen.count(0));
}

}  // namespace
}  // namespace qm::readers
