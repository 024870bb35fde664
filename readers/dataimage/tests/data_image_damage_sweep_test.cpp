// Damaged images: every truncation of an image with every block type and
// random byte flips. Under the sanitizers no query may read outside the
// image, and only the statuses of the parser may come back.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "readers/dataimage/data_image_parser.h"
#include "readers/dataimage/tests/sample_images.h"

namespace qm::readers::dataimage {
namespace {

using namespace qm::testsupport;

bool queryStatus(int s) { return s == kImageOk || s == kImageNoRecord || s == kImageNoChannel; }

// Every query on the first indexes and the first run of every column.
void askEverything(const CDataImageParser& p) {
  ConnectInfo connect;
  BasicInfo basic;
  LostCounts lost;
  EXPECT_EQ(p.getCnctInfo(connect), kImageOk);
  EXPECT_EQ(p.getBasicInfo(basic), kImageOk);
  EXPECT_EQ(p.getLostCounts(lost), kImageOk);
  for (std::int32_t i = -1; i < 4; ++i) {
    ChannelInfo channel;
    ChannelAlarmInfo alarms;
    BatchComment comment;
    MessageInfo message;
    GroupInfo group;
    AlarmInfo alarm;
    EventInfo event;
    ControlModeInfo mode;
    LoopInfo loop;
    EXPECT_TRUE(queryStatus(p.getChDataInfo(i, channel)));
    EXPECT_TRUE(queryStatus(p.getChAlarmInfo(i, alarms)));
    EXPECT_TRUE(queryStatus(p.getBatchComment(i, comment)));
    EXPECT_TRUE(queryStatus(p.getMessageInfo(i, message)));
    EXPECT_TRUE(queryStatus(p.getGroupInfo(i, group)));
    EXPECT_TRUE(queryStatus(p.getAlarmInfo(i, alarm)));
    EXPECT_TRUE(queryStatus(p.getTPVEventInfo(i, event)));
    EXPECT_TRUE(queryStatus(p.getCtrlModeInfo(i, mode)));
    EXPECT_TRUE(queryStatus(p.getLoopInfo(i, loop)));
    for (std::int32_t m = 0; m < 4; ++m) {
      GroupMemberInfo member;
      EXPECT_TRUE(queryStatus(p.getGroupChInfo(i, m, member)));
    }
  }
  BatchInfo batch;
  EXPECT_TRUE(queryStatus(p.getBatchInfo(batch)));
  constexpr std::int32_t kRun = 8;
  std::vector<std::int32_t> values(kRun);
  std::vector<std::uint8_t> bits(kRun);
  std::vector<std::uint32_t> seconds(kRun);
  std::vector<std::int32_t> eighths(kRun);
  for (std::int32_t column = 0; column < 2 * p.channelCount() + 1; ++column) {
    ImageTime time;
    EXPECT_LE(p.getData(column, 0, kRun, &time, values.data()), kRun);
    EXPECT_LE(p.getPlaceholders(column, 0, kRun, &time, values.data()), kRun);
    EXPECT_LE(p.getAlarm(column, 0, kRun, bits.data()), kRun);
  }
  EXPECT_LE(p.getTimes(0, kRun, seconds.data(), eighths.data()), kRun);
}

void parseAndAsk(const Image& image) {
  for (const DataImageVariant* variant : {&kLumoVariant, &kTealVariant}) {
    CDataImageParser parser(*variant);
    const int status = parser.parse(image);
    EXPECT_TRUE(status == kImageOk || status == kImageUnknown || status == kImageNoRecord ||
                status == kImageNoChannel || status == kImageBadYear)
        << status;
    if (status == kImageOk) askEverything(parser);
  }
}

TEST(DataImageDamageSweep, EveryTruncation) {
  for (std::uint16_t version : {16, 18}) {
    DataImageSpec spec = test::everyBlockSpec();
    spec.version = version;
    const Image image = buildDataImage(spec).bytes;
    for (std::size_t length = 0; length <= image.size(); ++length) {
      SCOPED_TRACE(length);
      parseAndAsk(truncatedAt(image, length));
    }
  }
}

TEST(DataImageDamageSweep, RandomByteFlips) {
  const BuiltDataImage built = buildDataImage(test::everyBlockSpec());
  std::mt19937 random(21);
  std::uniform_int_distribution<std::size_t> offset(0, built.bytes.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 1500; ++round) {
    Image image = built.bytes;
    const int flips = 1 + round % 4;
    for (int i = 0; i < flips; ++i) image[offset(random)] = static_cast<std::uint8_t>(byte(random));
    // Half the rounds with sound CRC words, as a recorder would have written them.
    if (round % 2 == 0) image = resealedDataImage(std::move(image), built.directoryEnd);
    SCOPED_TRACE(round);
    parseAndAsk(image);
  }
}

}  // namespace
}  // namespace qm::readers::dataimage
