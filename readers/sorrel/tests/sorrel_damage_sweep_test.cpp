// Every truncation and many random byte flips of a small recording: the
// reader must neither read outside the image nor answer with a status the
// interface does not have.
#include <gtest/gtest.h>

#include <random>

#include "readers/sorrel/tests/sorrel_query_walk.h"
#include "readers/sorrel/tests/sorrel_test_files.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::Image;

testsupport::SorrelFileDescription everything() {
  testsupport::SorrelFileDescription d = testsupport::sorrelSample(3, 6);
  d.order = testsupport::Order::Big;
  d.channels[1].flags = 0x404;
  testsupport::SorrelMessage m;
  m.sample = 102;
  d.messages = {m};
  d.spareMessageSlots = 1;
  testsupport::SorrelAlarm on, every;
  on.sample = 101;
  every.channel = 0xFFFF;
  every.sample = 103;
  d.alarms = {on, every};
  testsupport::SorrelExtension host, tags, table, colours;
  host.type = testsupport::SorrelExtension::Type::HostNames;
  host.hostNames = {"host"};
  tags.type = testsupport::SorrelExtension::Type::TagList;
  tags.tags = {{0, 1, "t"}};
  table.type = testsupport::SorrelExtension::Type::Descriptions;
  table.columnWidths = {8, 8, 4};
  table.rows = {{"a", "b", "c"}};
  colours.type = testsupport::SorrelExtension::Type::Colours;
  colours.colours = {1, 2, 3, 4};
  d.extensions = {host, tags, table, colours};
  return d;
}

void exercise(const Image& image, const testing::Message& label) {
  SCOPED_TRACE(label);
  CSorrelFixedFileAccess reader;
  const std::int32_t opened = test::openCore(reader, image);
  ASSERT_TRUE(test::allowedOpenStatus(opened)) << opened;
  if (opened != SORREL_STATUS_OK) return;
  test::walkQueries(reader, [](const char* query, std::int32_t status) {
    EXPECT_TRUE(test::allowedQueryStatus(status)) << query << " " << status;
  });
}

TEST(SorrelDamageSweep, EveryTruncation) {
  const Image image = test::imageOf(everything());
  for (std::size_t length = 0; length <= image.size(); ++length) {
    exercise(testsupport::truncatedAt(image, length), testing::Message() << "length " << length);
  }
}

TEST(SorrelDamageSweep, RandomByteFlips) {
  const Image image = test::imageOf(everything());
  std::mt19937 random(18);
  std::uniform_int_distribution<std::size_t> at(0, image.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  for (int round = 0; round < 3000; ++round) {
    Image damaged = image;
    const int flips = 1 + round % 4;
    for (int f = 0; f < flips; ++f) damaged[at(random)] = static_cast<std::uint8_t>(value(random));
    exercise(damaged, testing::Message() << "round " << round);
  }
}

}  // namespace
}  // namespace qm::readers::sorrel
