// The block-file reader's data slots and the data block's record getters
// on built .vsd files: values and their times, alarm bits, alarm records,
// descriptions, channels, messages and group slots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "readers/common/byte_source.h"
#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/sorrel/sorrel_block_file_access.h"
#include "readers/sorrel/sorrel_data_block.h"
#include "testsupport/damage.h"
#include "testsupport/sorrel_block_file_builder.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::Order;
using testsupport::SorrelAlarm;
using testsupport::SorrelBlockFileDescription;
using testsupport::SorrelDataBody;
using testsupport::SorrelFileDescription;

// A file with a single data block holding `data`.
SorrelBlockFileDescription fileOf(const SorrelFileDescription& data, Order order = Order::Little,
                                  std::uint32_t key = 0) {
  SorrelBlockFileDescription d;
  d.order = order;
  d.keyWord = key;
  d.blocks = {testsupport::sorrelBlock(testsupport::kSorrelDataBlock, SorrelDataBody{data})};
  return d;
}

struct Opened {
  explicit Opened(const SorrelBlockFileDescription& d) {
    EXPECT_EQ(0, reader.openSource(MemorySource(testsupport::buildSorrelBlockFile(d).bytes)));
  }
  CSorrelBlockFileAccess reader;
};

// The data block read on its own, as the reader reads it.
struct DataBlockOf {
  explicit DataBlockOf(const SorrelBlockFileDescription& d) {
    const auto built = testsupport::buildSorrelBlockFile(d);
    const MemorySource source(built.bytes);
    block.setByteOrder(d.order == Order::Big ? 1 : 0);
    block.setTimeForm(static_cast<std::int32_t>(d.timeForm));
    const auto size = static_cast<std::uint32_t>(built.blockStarts[1] - built.blockStarts[0]);
    EXPECT_EQ(0, block.read(source, built.blockStarts[0], size, d.keyWord));
  }
  CSorrelDataBlock block;
};

// Each of the four combinations of byte order and key must give the same values and times.
TEST(SorrelBlockData, ValuesAndTimesReadLikeTheBuilderWroteThem) {
  for (const Order order : {Order::Little, Order::Big}) {
    for (const std::uint32_t key : {0u, 0x5A5A1234u}) {
      SorrelFileDescription data = testsupport::sorrelSample(3, 10);
      data.channels[1].flags = 0x4;  // a 4-byte channel
      // Channel c, position p and value index k give c*70000 - 3p - k. Channel 0 at index 1 gives
      // -3p - 1, so -28 at p = 9. Channel 1 at index 0 gives 70000 - 3p, so 69973 at p = 9, which
      // needs the four-byte channel set above.
      data.value = [](std::size_t c, std::int32_t p, int k) { return static_cast<std::int32_t>(c * 70000 - p * 3 - k); };
      Opened f(fileOf(data, order, key));
      std::int16_t shorts[10] = {};
      std::int32_t longs[10] = {}, seconds[10] = {}, ms[10] = {};
      // This reads channel 0 from start 0 at value index 1 for ten samples, passing a seconds
      // array, a milliseconds array and a last argument of 1. Both arrays are filled for every
      // sample.
      ASSERT_EQ(0, f.reader.GetData(0, 0, 1, 10, shorts, seconds, ms, 1));
      ASSERT_EQ(0, f.reader.GetData(1, 0, 0, 10, longs, nullptr, nullptr, 0));
      for (std::int32_t p = 0; p < 10; ++p) {
        EXPECT_EQ(-p * 3 - 1, shorts[p]) << p;
        EXPECT_EQ(70000 - p * 3, longs[p]) << p;
        // The last sample's time less 500 ms per sample before it.
        const std::int64_t expected = 1700000000250 - 500 * (9 - p);
        // Seconds and milliseconds are joined back into one millisecond count. For p = 0 that is
        // 1700000000250 - 4500 = 1699999995750, stored as 1699999995 s and 750 ms.
        EXPECT_EQ(expected, std::int64_t{seconds[p]} * 1000 + ms[p]) << p;
      }
      std::int32_t first[2] = {};
      // With a last argument of 0 and a one-sample read from position 4, the two pointers get that
      // sample's time: 1700000000250 - 2500, so 1699999997 s and 750 ms.
      ASSERT_EQ(0, f.reader.GetData(0, 4, 0, 1, shorts, &first[0], &first[1], 0));
      EXPECT_EQ(1700000000250 - 500 * 5, std::int64_t{first[0]} * 1000 + first[1]);
    }
  }
}

// Seconds-form times of a big-endian file are swapped only with time form 1.
TEST(SorrelBlockData, TimeFormsReadAlikeInBothByteOrders) {
  // For each time form the same description is built in both byte orders, and every time slot read
  // must match across them.
  for (const std::uint32_t form : {0u, 1u, 2u}) {
    std::vector<std::int32_t> seen[2];
    for (const Order order : {Order::Little, Order::Big}) {
      SorrelFileDescription data = testsupport::sorrelSample(2, 10);
      testsupport::SorrelMessage m;
      m.time.seconds = 1600000000;
      data.messages = {m};
      SorrelBlockFileDescription d = fileOf(data, order);
      d.timeForm = form;
      Opened f(d);
      std::vector<std::int32_t>& out = seen[order == Order::Big ? 1 : 0];
      out.resize(24);
      CnctInfo c{};
      c.startSeconds = &out[0];
      c.startMs = &out[1];
      c.endSeconds = &out[2];
      c.endMs = &out[3];
      ASSERT_EQ(0, f.reader.GetCnctInfo(c));
      std::int16_t values[10];
      // Ten sample times of channel 0 are written, one per sample because the last argument is 1.
      // They land after the four connection times.
      ASSERT_EQ(0, f.reader.GetData(0, 0, 0, 10, values, &out[4], &out[14], 1));
      MessageInfo mi{};
      mi.seconds1 = &out[23];
      ASSERT_EQ(0, f.reader.GetMessage(0, mi));
    }
    EXPECT_EQ(seen[0], seen[1]) << form;
    if (form != 0) {
      // Slot 2 is the end seconds: 1700000000, taken from the last sample's 1700000000250 ms.
      EXPECT_EQ(1700000000, seen[1][2]) << form;
      // Slot 23 is the message's stored seconds. Form 0 is held only to agreement between the two
      // orders.
      EXPECT_EQ(1600000000, seen[1][23]) << form;
    }
  }
}

TEST(SorrelBlockData, ValueRangeAndIndexRules) {
  SorrelFileDescription data = testsupport::sorrelSample(2, 10);
  const SorrelBlockFileDescription file = fileOf(data);
  DataBlockOf part(file);
  std::int16_t values[10] = {};
  std::int32_t read = -1;
  // Read straight from the block, a request past the end is cut short. Starting at position 7 of
  // 10 and asking for 10 yields 3 values, and read reports the 3.
  ASSERT_EQ(0, part.block.values(0, 7, 0, 10, values, &read));
  EXPECT_EQ(3, read);
  // values[0] and values[2] are positions 7 and 9 of channel 0.
  EXPECT_EQ(14, values[0]);
  EXPECT_EQ(18, values[2]);
  // A start at 10, past the last position, is refused outright with kBlockIndex rather than cut
  // short. So is channel 2 of a two-channel block.
  EXPECT_EQ(kBlockIndex, part.block.values(0, 10, 0, 1, values, &read));
  EXPECT_EQ(kBlockIndex, part.block.values(2, 0, 0, 1, values, &read));

  testsupport::TempDir dir;
  const auto path = dir / "rec.vsd";
  testsupport::writeImage(path, testsupport::buildSorrelBlockFile(file).bytes);
  std::uint32_t handle = 0;
  ASSERT_EQ(0, DllSorrelOpenReadFile(path.c_str(), &handle));
  std::int16_t untouched[10] = {77, 77};
  // The export is stricter than the block. The same 7-plus-10 request that the block cut to 3
  // fails here with 1 and writes nothing, as the 77 left in untouched[0] shows.
  EXPECT_EQ(1, DllSorrelGetShortData(handle, 0, 7, 0, 10, untouched, nullptr, nullptr));
  EXPECT_EQ(77, untouched[0]);
  EXPECT_EQ(0, DllSorrelGetShortData(handle, 0, 0, 0, 10, values, nullptr, nullptr));
  // Ten values from 0 fit exactly, but eleven run one past the end and fail. A negative start,
  // value index 2 and channel 5 each fail with the same 1.
  EXPECT_EQ(1, DllSorrelGetShortData(handle, 0, 0, 0, 11, values, nullptr, nullptr));
  EXPECT_EQ(1, DllSorrelGetShortData(handle, 0, -1, 0, 1, values, nullptr, nullptr));
  EXPECT_EQ(1, DllSorrelGetShortData(handle, 0, 0, 2, 1, values, nullptr, nullptr));
  EXPECT_EQ(1, DllSorrelGetShortData(handle, 5, 0, 0, 1, values, nullptr, nullptr));
  DllSorrelCloseFile(&handle);
}

TEST(SorrelBlockData, EventFilesIgnoreTheValueIndex) {
  SorrelFileDescription data = testsupport::sorrelSample(2, 10);
  data.kind = testsupport::SorrelFileKind::Event;
  Opened f(fileOf(data));
  std::int16_t zero[10] = {}, one[10] = {};
  ASSERT_EQ(0, f.reader.GetData(1, 0, 0, 10, zero, nullptr, nullptr, 0));
  ASSERT_EQ(0, f.reader.GetData(1, 0, 1, 10, one, nullptr, nullptr, 0));
  EXPECT_EQ(0, std::memcmp(zero, one, sizeof zero));
  // This is the last of the ten values of channel 1: 1000 + 2 * 9 = 1018.
  EXPECT_EQ(1000 + 2 * 9, zero[9]);
}

// The bytes of channel `c` over all ten samples.
std::vector<std::uint8_t> bitsOf(CSorrelBlockFileAccess& r, std::int32_t c) {
  // The bytes are filled with 0xEE so that any byte GetAlarmData leaves unwritten shows up in the
  // comparison.
  std::vector<std::uint8_t> bits(10, 0xEE);
  EXPECT_EQ(0, r.GetAlarmData(c, 0, 10, bits.data()));
  return bits;
}

TEST(SorrelBlockData, AlarmBitsWalkTheRecordsInSampleOrder) {
  SorrelFileDescription data = testsupport::sorrelSample(2, 10);
  data.channels[0].initialStates = {1, 0, 0, 0};
  data.channels[1].initialStates = {0, 1, 0, 0};
  SorrelAlarm off;  // level 1 of channel 1 goes off at position 5
  off.channel = 1;
  off.sample = data.firstSample + 5;
  off.status = 2;
  SorrelAlarm ack = off;  // acknowledgements change nothing
  ack.sample = data.firstSample + 2;
  ack.status = 3;
  SorrelAlarm every;  // level 3 of every channel comes on at position 7
  every.channel = 0xFFFF;
  every.sample = data.firstSample + 7;
  every.levelBits = 4;
  SorrelAlarm wrongLevel = every;  // an all-channel record honours its level bits
  wrongLevel.levelBits = 8;
  wrongLevel.status = 2;
  // Stored out of order: the walk takes them by sample number.
  data.alarms = {every, ack, off, wrongLevel};
  Opened f(fileOf(data, Order::Big));
  // Channel 0 starts with level 1 on, which is value 1. The off record at position 5 clears it to
  // 0, and the all-channel level-3 record at position 7 sets bit 4. The acknowledgement at 2 and
  // the level-4 off record change nothing.
  EXPECT_EQ((std::vector<std::uint8_t>{1, 1, 1, 1, 1, 0, 0, 4, 4, 4}), bitsOf(f.reader, 0));
  // Channel 1 starts with level 2 on, which is value 2. The off record is for the other channel
  // and leaves it alone. It gains bit 4 at position 7: 2 | 4 = 6.
  EXPECT_EQ((std::vector<std::uint8_t>{2, 2, 2, 2, 2, 2, 2, 6, 6, 6}), bitsOf(f.reader, 1));
  std::uint8_t tail[3] = {};
  // The walk begins at position 4 with the state built from the records before it. That gives 1 at
  // 4, then 0 from the off record at 5 onward.
  ASSERT_EQ(0, f.reader.GetAlarmData(0, 4, 3, tail));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 0, 0}), std::vector<std::uint8_t>(tail, tail + 3));
  std::uint8_t untouched = 0xEE;
  // Three positions from 8 run past the ten samples, so the call fails and the single byte keeps
  // 0xEE.
  EXPECT_EQ(1, f.reader.GetAlarmData(0, 8, 3, &untouched));
  EXPECT_EQ(0xEE, untouched);
}

TEST(SorrelBlockData, AlarmRecordsGoOutInFileOrderWithChannelIndexes) {
  SorrelFileDescription data = testsupport::sorrelSample(2, 10);
  // Channel index 1 gets number 5, so an alarm record naming channel 5 resolves to index 1.
  data.channels[1].number = 5;
  SorrelAlarm own, unknown, every;
  own.channel = 5;
  own.sample = data.firstSample + 3;
  unknown.channel = 999;
  unknown.sample = data.firstSample - 4;  // before the first sample, still handed out
  every.channel = 0xFFFF;
  data.alarms = {own, unknown, every};
  Opened f(fileOf(data));
  std::int32_t info[10] = {};
  SampleDataInfo s{};
  s.alarmCount = &info[0];
  // The count covers all three records, including the one naming an unknown channel and the one
  // lying before the first sample.
  ASSERT_EQ(0, f.reader.GetSampleDataInfo(s));
  EXPECT_EQ(3, info[0]);
  const auto channelAndPosition = [&](std::int32_t i) {
    std::uint8_t record[kAlarmRecordSize] = {};
    EXPECT_EQ(0, f.reader.GetAlarmEventData(i, record));
    std::int16_t channel = 0;
    std::int64_t position = 0;
    // In a handed-out record, the int16 at offset 4 is the channel index. The int64 at offset 16
    // is the position counted from firstSample.
    std::memcpy(&channel, record + 4, 2);
    std::memcpy(&position, record + 16, 8);
    return std::pair<std::int32_t, std::int64_t>{channel, position};
  };
  // Channel 5 comes back as index 1 at position 3. Channel 999 has no index, so it gives -1 with
  // position -4, and the all-channel record also reports -1.
  EXPECT_EQ((std::pair<std::int32_t, std::int64_t>{1, 3}), channelAndPosition(0));
  EXPECT_EQ((std::pair<std::int32_t, std::int64_t>{-1, -4}), channelAndPosition(1));
  EXPECT_EQ(-1, channelAndPosition(2).first);
  std::uint8_t record[kAlarmRecordSize];
  EXPECT_EQ(1, f.reader.GetAlarmEventData(3, record));
}

TEST(SorrelBlockData, DescriptionsFromTheListThenTheBatchRecord) {
  for (const std::size_t rows : {std::size_t{3}, std::size_t{12}}) {
    SorrelFileDescription data = testsupport::sorrelSample(2, 10);
    // The batch record's eight descriptions are filled so that each index shows which source its
    // entry came from.
    for (std::size_t i = 0; i < 8; ++i) data.batch.descriptions[i] = {"batch" + std::to_string(i), "b"};
    testsupport::SorrelExtension list;
    list.type = testsupport::SorrelExtension::Type::Descriptions;
    list.columnWidths = {30, 40};
    for (std::size_t i = 0; i < rows; ++i) list.rows.push_back({"list" + std::to_string(i), std::string(40, 'x')});
    data.extensions = {list};
    Opened f(fileOf(data));
    const std::int32_t count = f.reader.GetBatchDescriptionNum();
    // The count is the larger of the list's rows and the batch record's eight: 3 rows give 8, and
    // 12 rows give 12.
    EXPECT_EQ(rows == 3 ? 8 : 12, count);
    for (std::int32_t i = 0; i < count; ++i) {
      std::uint8_t record[kDescriptionRecordSize];
      ASSERT_EQ(0, f.reader.GetBatchDescriptionData(i, record)) << i;
      const std::string title(reinterpret_cast<const char*>(record));
      // Indexes below the row count come from the list. The rest come from the batch record at the
      // same index, so with 3 rows index 3 is batch3, not batch0.
      EXPECT_EQ((static_cast<std::size_t>(i) < rows ? "list" : "batch") + std::to_string(i), title);
      if (static_cast<std::size_t>(i) < rows) {
        // Only the 32 bytes from offset 24 of a list entry are checked, and all of them lie within
        // the 40-character text.
        EXPECT_EQ(std::string(32, 'x'), std::string(reinterpret_cast<const char*>(record + 24), 32));
      }
    }
    char title[SORREL_DESCRIPTION_TITLE_SIZE], text[SORREL_DESCRIPTION_TEXT_SIZE];
    // An index equal to the count, or -1, is out of range and gives 1.
    EXPECT_EQ(1, f.reader.GetBatchDescription(count, title, text));
    EXPECT_EQ(1, f.reader.GetBatchDescription(-1, title, text));
  }
}

TEST(SorrelBlockData, ChannelsMessagesAndGroupSlots) {
  SorrelFileDescription data = testsupport::sorrelSample(3, 10);
  // Channel 0's flags 0x104 make GetChannelInfo report value type 3.
  data.channels[0].flags = 0x104;
  data.channels[2].number = 70;
  // Slot 0 of group 0 names channel number 70, which is channel index 2.
  data.groups[0].slots[0] = 70;
  data.groups[0].slots[1] = 48;  // no such channel
  testsupport::SorrelMessage m;
  m.sample = data.firstSample + 2;
  m.time.seconds = 1600000000;
  m.groupMask = 0x3;
  data.messages = {m};
  Opened f(fileOf(data));

  std::int32_t kind = -1, type = -1;
  ChannelInfo ci{};
  ci.kind = &kind;
  ci.valueType = &type;
  ASSERT_EQ(0, f.reader.GetChannelInfo(0, ci));
  EXPECT_EQ(3, type);
  ASSERT_EQ(0, f.reader.GetChannelInfo(2, ci));
  EXPECT_EQ(0, kind);  // number 70 is of no class
  EXPECT_EQ(1, f.reader.GetChannelInfo(3, ci));

  std::int32_t position = 0, s1 = 0, ms1 = 0, s2 = 0, ms2 = 0, mask[2] = {};
  MessageInfo mi{};
  mi.position = &position;
  mi.seconds1 = &s1;
  mi.ms1 = &ms1;
  mi.seconds2 = &s2;
  mi.ms2 = &ms2;
  mi.groupMask = mask;
  // The message sits at firstSample + 2, so its position is 2.
  ASSERT_EQ(0, f.reader.GetMessage(0, mi));
  EXPECT_EQ(2, position);
  EXPECT_EQ(1600000000, s1);  // the stored time first
  // The second time is that of sample 2: 1700000000250 - 3500 = 1699999996750, so 1699999996 s and
  // 750 ms.
  EXPECT_EQ(1700000000250 - 500 * 7, std::int64_t{s2} * 1000 + ms2);
  // The group mask 0x3 is handed out as -1 in both words read.
  EXPECT_EQ(-1, mask[0]);
  EXPECT_EQ(-1, mask[1]);
  EXPECT_EQ(1, f.reader.GetMessage(1, mi));

  std::int32_t channel = 55;
  GroupChInfo gi{};
  gi.channel = &channel;
  ASSERT_EQ(0, f.reader.GetGroupChInfo(0, 0, gi));
  // Slot 0 holds channel number 70 and comes back as its index 2. Slot 1's 48 matches no channel
  // and comes back as -1.
  EXPECT_EQ(2, channel);
  ASSERT_EQ(0, f.reader.GetGroupChInfo(0, 1, gi));
  EXPECT_EQ(-1, channel);
  channel = 55;
  EXPECT_EQ(0, f.reader.GetGroupChInfo(1, 0, gi));  // past the groups: nothing written
  EXPECT_EQ(55, channel);
}

TEST(SorrelBlockData, BlockFilesOpenThroughTheExports) {
  // The file is big-endian and keyed, so the export path is tried on a file that must be swapped
  // and deciphered.
  const SorrelBlockFileDescription d = testsupport::sorrelBlockSample(Order::Big, 0x1234);
  Opened direct(d);
  std::int32_t expected[5] = {};
  ASSERT_EQ(0, direct.reader.GetProcessType(&expected[0]));
  ASSERT_EQ(0, direct.reader.GetLoginUserNum(&expected[1]));
  ASSERT_EQ(0, direct.reader.GetSignatureNum(&expected[2]));
  ASSERT_EQ(0, direct.reader.GetLogNum(&expected[3]));
  ASSERT_EQ(0, direct.reader.GetChannelNumInfo(&expected[4], nullptr, nullptr, nullptr));
  testsupport::TempDir dir;
  // Both the lower-case .vsd name and the upper-case .VSE name must open through the export and
  // answer as the direct reader did.
  for (const char* name : {"rec.vsd", "REC.VSE"}) {
    const auto path = dir / name;
    testsupport::writeImage(path, testsupport::buildSorrelBlockFile(d).bytes);
    std::uint32_t handle = 0;
    ASSERT_EQ(0, DllSorrelOpenReadFile(path.c_str(), &handle)) << name;
    std::int32_t seen[5] = {};
    EXPECT_EQ(0, DllSorrelGetProcessType(handle, &seen[0]));
    EXPECT_EQ(0, DllSorrelGetLoginUserNum(handle, &seen[1]));
    EXPECT_EQ(0, DllSorrelGetSignatureNum(handle, &seen[2]));
    EXPECT_EQ(0, DllSorrelGetLogNum(handle, &seen[3]));
    EXPECT_EQ(0, DllSorrelGetChannelNumInfo(handle, &seen[4], nullptr, nullptr, nullptr));
    EXPECT_EQ(std::vector<std::int32_t>(expected, expected + 5), std::vector<std::int32_t>(seen, seen + 5)) << name;
    DllSorrelCloseFile(&handle);
  }
}

TEST(SorrelBlockData, DataSlotsWithoutADataBlock) {
  SorrelBlockFileDescription d = testsupport::sorrelBlockSample();
  // The data block is the sample's last block, so popping it leaves every other block in place.
  d.blocks.pop_back();
  Opened f(d);
  std::int16_t values[1];
  std::uint8_t bits[1], record[kAlarmRecordSize];
  ChannelInfo ci{};
  // Each data slot answers 3 when the file has no data block, while the two count getters below
  // answer 1.
  EXPECT_EQ(3, f.reader.GetData(0, 0, 0, 1, values, nullptr, nullptr, 0));
  EXPECT_EQ(3, f.reader.GetAlarmData(0, 0, 1, bits));
  EXPECT_EQ(3, f.reader.GetAlarmEventData(0, record));
  EXPECT_EQ(3, f.reader.GetChannelInfo(0, ci));
  EXPECT_EQ(3, f.reader.GetBatchDescriptionData(0, record));
  EXPECT_EQ(3, f.reader.GetBatchCommentData(0, record));
  EXPECT_EQ(1, f.reader.GetBatchDescriptionNum());
  EXPECT_EQ(1, f.reader.GetBatchCommentNum());
  CSorrelBlockFileAccess none;
  // A reader that never opened a file answers 11.
  EXPECT_EQ(11, none.GetData(0, 0, 0, 1, values, nullptr, nullptr, 0));
  EXPECT_EQ(11, none.GetBatchComment(0, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
}  // namespace qm::readers::sorrel
