// Channels whose samples are neither 2 nor 4 bytes wide, in both layouts and
// byte orders, through the exports: value type -1, value reads that succeed
// and store nothing, and the channels around them read exactly.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/sorrel/tests/sorrel_test_files.h"
#include "testsupport/sorrel_block_file_builder.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::Order;
using testsupport::SorrelFileDescription;

// A display recording: channel 0 of 2 bytes, channel 1 of `width` bytes,
// channel 2 of 4 bytes, 12 samples.
SorrelFileDescription recording(std::uint32_t width) {
  // Three channels of twelve samples. Only the flags words of channels 1 and 2 are set here, and
  // channel 0 keeps its 2-byte width.
  SorrelFileDescription d = testsupport::sorrelSample(3, 12);
  // The flags word gives the sample width, so 8, 3 and 0 each give a width that is neither 2 nor 4
  // bytes.
  d.channels[1].flags = width;
  d.channels[2].flags = 0x4;
  // Value for channel c, position p and value index k. Channel 2 is moved down to -90000 so it
  // needs all four bytes; for example channel 2, position 3, k 1 gives -90000 + 14 + 30 + 1 =
  // -89955.
  d.value = [](std::size_t c, std::int32_t p, int k) {
    return static_cast<std::int32_t>(c == 2 ? -90000 : -300) + static_cast<std::int32_t>(c) * 7 + p * 10 + k;
  };
  return d;
}

// Builds either a fixed-layout image in the given order or a block file whose one data block
// carries the same description. test::imageOf is called by its full name because this overload
// hides it.
testsupport::Image imageOf(const SorrelFileDescription& d, Order order, bool blockFile) {
  if (!blockFile) {
    SorrelFileDescription fixed = d;
    fixed.order = order;
    return test::imageOf(fixed);
  }
  testsupport::SorrelBlockFileDescription file;
  file.order = order;
  file.blocks = {testsupport::sorrelBlock(testsupport::kSorrelDataBlock, testsupport::SorrelDataBody{d})};
  return testsupport::buildSorrelBlockFile(file).bytes;
}

std::int32_t valueTypeOf(std::uint32_t handle, std::int32_t channel) {
  // valueType starts at 7, a value none of the three channels reports, so an output the call left
  // unwritten would show.
  std::int32_t kind = 0, valueType = 7, decimals = 0, colour = 0, logFlag = 0, scaleKind = 0, logLow = 0, logHigh = 0;
  double low = 0, high = 0;
  char identifier[SORREL_CHANNEL_ID_SIZE + 1] = {}, tag[SORREL_TAG_SIZE + 1] = {}, unit[SORREL_UNIT_SIZE + 1] = {};
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetChannelInfo(handle, channel, &kind, &valueType, identifier, tag, unit,
                                                      &decimals, &low, &high, &colour, &logFlag, &scaleKind, &logLow,
                                                      &logHigh));
  return valueType;
}

TEST(SorrelOddWidth, AChannelOfAnotherWidthStoresNothingAndSparesItsNeighbours) {
  for (const bool blockFile : {false, true}) {
    for (const Order order : {Order::Little, Order::Big}) {
      // Twelve combinations in all: two layouts, two byte orders and three unusable widths.
      for (const std::uint32_t width : {8u, 3u, 0u}) {
        SCOPED_TRACE(::testing::Message() << (blockFile ? "block" : "fixed") << (order == Order::Big ? " big" : " little")
                                          << " width " << width);
        // The block layout is opened under a .vsd name and the fixed layout under .vad.
        test::OpenedFile file(imageOf(recording(width), order, blockFile), blockFile ? "rec.vsd" : "rec.vad");
        ASSERT_EQ(SORREL_STATUS_OK, file.status());
        // Value type 0 marks the 2-byte channel and 1 the 4-byte one. The odd-width channel in
        // between reports SORREL_VALUE_TYPE_NONE.
        EXPECT_EQ(0, valueTypeOf(file.handle(), 0));
        EXPECT_EQ(SORREL_VALUE_TYPE_NONE, valueTypeOf(file.handle(), 1));
        EXPECT_EQ(1, valueTypeOf(file.handle(), 2));

        for (const std::int32_t valueIndex : {0, 1}) {
          std::array<std::int32_t, 5> untouched;
          untouched.fill(0x77777777);
          std::int32_t seconds = 0, ms = 0, expectedSeconds = -1, expectedMs = -1;
          // Reading five samples of channel 1 from position 3 returns OK, but every slot must keep
          // the 0x77777777 fill.
          EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetLongData(file.handle(), 1, 3, valueIndex, 5, untouched.data(),
                                                           &seconds, &ms));
          for (const std::int32_t v : untouched) EXPECT_EQ(0x77777777, v);

          std::array<std::int16_t, 5> shorts{};
          std::array<std::int32_t, 5> longs{};
          // Channel 0, read over the same positions, supplies the time that channel 1's read is
          // expected to match.
          ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetShortData(file.handle(), 0, 3, valueIndex, 5, shorts.data(),
                                                            &expectedSeconds, &expectedMs));
          ASSERT_EQ(SORREL_STATUS_OK,
                    DllSorrelGetLongData(file.handle(), 2, 3, valueIndex, 5, longs.data(), nullptr, nullptr));
          // The time of the first position goes out as for any channel.
          EXPECT_EQ(expectedSeconds, seconds);
          EXPECT_EQ(expectedMs, ms);
          for (std::int32_t i = 0; i < 5; ++i) {
            const std::int32_t p = 3 + i;
            // Channel 0 adds nothing for its channel number, so position 3 with value index 1
            // gives -300 + 30 + 1 = -269.
            EXPECT_EQ(-300 + p * 10 + valueIndex, shorts[static_cast<std::size_t>(i)]);
            EXPECT_EQ(-90000 + 14 + p * 10 + valueIndex, longs[static_cast<std::size_t>(i)]);
          }
        }
        // The bounds still hold for it.
        std::int32_t value = 0;
        // Five samples from position 10 run past the twelfth sample, so even a channel that stores
        // nothing refuses the read.
        EXPECT_NE(SORREL_STATUS_OK, DllSorrelGetLongData(file.handle(), 1, 10, 0, 5, &value, nullptr, nullptr));
      }
    }
  }
}

}  // namespace
}  // namespace qm::readers::sorrel
