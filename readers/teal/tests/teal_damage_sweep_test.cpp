// Damaged containers: every truncation of a keyed container with every
// block type, and random byte flips. Under the sanitizers nothing may be
// read outside the file or written outside an output, and only the statuses
// of the library may come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/tests/teal_query_walk.h"
#include "testsupport/memory_file.h"
#include "testsupport/teal_container_builder.h"

namespace qm::readers::teal {
namespace {

namespace ts = qm::testsupport;

class TealDamageSweep : public ::testing::Test {
 protected:
  // Opens the bytes through the export and the class; walks both when open.
  int openAndAsk(const ts::Image& image) {
    file_.assign(image);
    std::uint32_t handle = 0;
    const int status = DllTealopenReadFile(file_.path().c_str(), nullptr, &handle);
    EXPECT_TRUE(status == TEAL_STATUS_OK || status == TEAL_STATUS_UNKNOWN_FILE || status == TEAL_STATUS_NO_RECORD ||
                status == TEAL_STATUS_NO_CHANNEL || status == TEAL_STATUS_BAD_YEAR ||
                status == TEAL_STATUS_CANNOT_READ)
        << status;
    EXPECT_EQ(status == TEAL_STATUS_OK, handle != 0);
    if (handle != 0) {
      EXPECT_EQ("", test::walkEveryExport(handle));
      DllTealcloseReadFile(handle);
      CDllTealFileAccess reader;
      std::int32_t mask = 0;
      EXPECT_EQ(TEAL_STATUS_OK, reader.open(file_.path(), mask));
      EXPECT_EQ("", test::walkEveryMember(reader));
    }
    return status;
  }
  ts::MemoryFile file_;
};

TEST_F(TealDamageSweep, EveryTruncation) {
  const ts::TealContainer sample = ts::buildTealContainer(ts::tealContainerSample(0x5EEDF00D));
  std::size_t end = 0;  // where the last block's bytes end; only padding follows
  for (const auto& entry : sample.directory) end = std::max<std::size_t>(end, entry.offset + entry.size);
  for (std::size_t length = 0; length <= sample.bytes.size(); ++length) {
    SCOPED_TRACE(length);
    const int status = openAndAsk(ts::truncatedAt(sample.bytes, length));
    EXPECT_EQ(length < end ? TEAL_STATUS_CANNOT_READ : TEAL_STATUS_OK, status);
  }
}

TEST_F(TealDamageSweep, RandomByteFlips) {
  const ts::Image sample = ts::buildTealContainer(ts::tealContainerSample(0x5EEDF00D)).bytes;
  std::mt19937 random(20261214);
  std::uniform_int_distribution<std::size_t> at(0, sample.size() - 1);
  std::uniform_int_distribution<int> flips(1, 4), mask(1, 255);
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE(round);
    ts::Image damaged = sample;
    for (int i = flips(random); i > 0; --i) damaged[at(random)] ^= static_cast<std::uint8_t>(mask(random));
    openAndAsk(damaged);
  }
}

// Flips aimed at the head, where counts, offsets and sizes live.
TEST_F(TealDamageSweep, FlipsInTheHead) {
  const ts::TealContainer sample = ts::buildTealContainer(ts::tealContainerSample(0x5EEDF00D));
  for (std::size_t offset = 0; offset < sample.crcOffset + 2; ++offset) {
    SCOPED_TRACE(offset);
    for (std::uint8_t bit : {0x01, 0x80}) openAndAsk(ts::withFlippedByte(sample.bytes, offset, bit));
  }
}

}  // namespace
}  // namespace qm::readers::teal
