// Every truncation and many random byte flips of a plain and a keyed block
// file: the reader must neither read outside the image nor answer with a
// status its interface does not have.
#include <gtest/gtest.h>

#include <random>

#include "readers/sorrel/sorrel_block_file_access.h"
#include "readers/sorrel/tests/sorrel_query_walk.h"
#include "testsupport/damage.h"
#include "testsupport/sorrel_block_file_builder.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::Image;

bool allowedOpen(std::int32_t s) { return s == 0 || s == 2 || s == 5; }
bool allowedAnswer(std::int32_t s) {
  return s == 0 || s == 1 || s == 3 || s == 14 || s == 15 || s == 17 || s == 19;
}

void exercise(const Image& image, const testing::Message& label) {
  SCOPED_TRACE(label);
  CSorrelBlockFileAccess reader;
  const std::int32_t opened = reader.openSource(MemorySource(image));
  ASSERT_TRUE(allowedOpen(opened)) << opened;
  if (opened != 0) return;
  std::int32_t v = 0;
  std::uint8_t record[136];
  char texts[3][4096];
  std::vector<std::int32_t> answers = {reader.GetProcessType(&v), reader.GetLoginUserNum(&v),
                                       reader.GetLogNum(&v), reader.GetSignatureNum(&v),
                                       reader.GetBlock6Value1(&v), reader.GetBlock6Value4(&v),
                                       reader.GetBlock6EntryNum(&v), reader.GetBlock6Texts(texts[0], texts[2]),
                                       reader.GetBlock6Text2(texts[1]), reader.GetBlock11Info(record),
                                       reader.GetBlock3Size(&v), reader.GetBlock3Data(record, sizeof record)};
  std::int32_t n[4];
  char host[SORREL_HOST_NAME_SIZE];
  answers.insert(answers.end(), {reader.GetChannelNumInfo(&n[0], &n[1], &n[2], &n[3]), reader.GetGroupNumInfo(&n[0], &n[1]),
                                 reader.GetMessageNum(&v), reader.GetHostName(host), reader.GetSampleNumberInfo(n),
                                 reader.GetTagExFlag(), reader.GetTagNoExFlag()});
  for (std::int32_t i : {0, 1, 2, 3, -1}) {
    answers.push_back(reader.GetAlarmLevelColor(i, &v));
    answers.push_back(reader.GetTag(i, host));
    answers.push_back(reader.GetTagNo(i, host));
    answers.insert(answers.end(), {reader.GetLoginUserData(i, record), reader.GetLoginUserInfo(i, record),
                                   reader.GetLogInfo(i, record), reader.GetSubLogInfo(1, i, record),
                                   reader.GetSignatureInfo(i, record), reader.GetBlock6Entry(i, record)});
  }
  for (std::int32_t s : answers) EXPECT_TRUE(allowedAnswer(s)) << s;
  test::walkQueries(reader, [](const char* query, std::int32_t status) {
    EXPECT_TRUE(test::allowedQueryStatus(status)) << query << " " << status;
  });
}

TEST(SorrelBlockSweep, EveryTruncationPlainAndKeyed) {
  for (std::uint32_t key : {0u, 0x5EED1234u}) {
    const Image image = testsupport::buildSorrelBlockFile(testsupport::sorrelBlockSample(testsupport::Order::Big, key)).bytes;
    for (std::size_t length = 0; length <= image.size(); length += 1 + length / 512) {
      exercise(testsupport::truncatedAt(image, length), testing::Message() << key << " length " << length);
    }
  }
}

TEST(SorrelBlockSweep, RandomByteFlipsPlainAndKeyed) {
  for (std::uint32_t key : {0u, 0x5EED1234u}) {
    const Image image = testsupport::buildSorrelBlockFile(testsupport::sorrelBlockSample(testsupport::Order::Little, key)).bytes;
    // Every other round the flips land in the small blocks before the data
    // block, which would otherwise take most of them.
    const auto blocks = testsupport::buildSorrelBlockFile(testsupport::sorrelBlockSample()).blockStarts;
    std::mt19937 random(19);
    std::uniform_int_distribution<std::size_t> small(0, blocks[7] - 1), any(0, image.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int round = 0; round < 4000; ++round) {
      Image damaged = image;
      const int flips = 1 + round % 4;
      for (int f = 0; f < flips; ++f) {
        damaged[round % 2 ? any(random) : small(random)] = static_cast<std::uint8_t>(value(random));
      }
      exercise(damaged, testing::Message() << key << " round " << round);
    }
  }
}

}  // namespace
}  // namespace qm::readers::sorrel
