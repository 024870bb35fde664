// Damaged images: every truncation of an image with every block type and
// random byte flips. Under the sanitizers no query may read outside the
// image, and only the statuses of the parser may come back.
#include <gtest/gtest.h>

#include <random>

#include "readers/dataimage/data_image_parser.h"
#include "readers/dataimage/tests/data_image_query_walk.h"
#include "readers/dataimage/tests/sample_images.h"

namespace qm::readers::dataimage {
namespace {

using namespace qm::testsupport;

void parseAndAsk(const Image& image) {
  for (const DataImageVariant* variant : {&kLumoVariant, &kTealVariant}) {
    CDataImageParser parser(*variant);
    const int status = parser.parse(image);
    EXPECT_TRUE(status == kImageOk || status == kImageUnknown || status == kImageNoRecord ||
                status == kImageNoChannel || status == kImageBadYear)
        << status;
    if (status == kImageOk) {
      EXPECT_TRUE(test::walkEveryQuery(parser));
    }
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
