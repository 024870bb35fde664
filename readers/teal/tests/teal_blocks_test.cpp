// The block objects on their own, from small byte images: counts that do
// not fit, both entry forms, the log detail conversions, combine mapping.
#include <gtest/gtest.h>

#include <cstring>

#include "readers/teal/teal_blocks.h"
#include "readers/teal/teal_container.h"
#include "testsupport/byte_writer.h"

namespace qm::readers::teal {
namespace {

using qm::testsupport::ByteWriter;
using qm::testsupport::calendarStamp;
using qm::testsupport::Order;

// Builds each block object straight from hand-written byte images and checks what the objects read
// back. blockOf sets the logical size to the byte count and zero-pads the buffer to paddedSize.
// The helpers write big-endian 8-byte heads, fixed-layout entries and a trailing CRC word, so
// single parts can be left out or damaged to test clamped counts and CRC status 1. The cases cover
// both sign-in forms, signature entries, short and long log entries with each detail conversion,
// and combine mapping with overlaps. They also cover configuration fields and login user states.
BlockImage blockOf(const std::vector<std::uint8_t>& bytes) {
  BlockImage block;
  block.size = static_cast<std::uint32_t>(bytes.size());
  block.bytes = bytes;
  block.bytes.resize(paddedSize(bytes.size()), 0);
  return block;
}

// A counted block: 16-bit count, `entries` entries of `entrySize` bytes
// with their first byte numbered, and the CRC word behind them.
std::vector<std::uint8_t> countedBlock(std::uint16_t count, int entries, std::size_t entrySize, bool withCrc = true) {
  // The head is a 16-bit count and six zero bytes. Each entry's first byte holds its 1-based
  // number, and the CRC is computed from byte 0 over everything before it.
  ByteWriter w(Order::Big);
  w.u16(count).zeros(6);
  for (int i = 0; i < entries; ++i) w.u8(static_cast<std::uint8_t>(i + 1)).zeros(entrySize - 1);
  if (withCrc) w.crc16From(0);
  return w.take();
}

TEST(CountedBlock, HandsOutTheEntriesThatFitAndFlagsACountThatDoesNot) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    std::uint32_t count;
    int crcStatus;
  } cases[] = {
      {"sound", countedBlock(2, 2, 128), 2, 0},
      {"no entries", countedBlock(0, 0, 128), 0, 0},
      {"count beyond the block", countedBlock(5, 2, 128, false), 2, 1},
      {"entries fit, CRC word does not", countedBlock(2, 2, 128, false), 2, 1},
      {"shorter than its head", {0x00, 0x03, 0x00}, 0, 1},
      {"empty", {}, 0, 1},
  };
  // Count 5 with only two entries clamps to 2, and a 3-byte block reads as count 0 even though its
  // first word is 3. Every damaged case reports CRC status 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::uint8_t> damaged = c.bytes;
    const SignatureStatusBlock block(blockOf(damaged));
    EXPECT_EQ(c.count, block.count());
    EXPECT_EQ(c.crcStatus, block.crcStatus());
    SignatureEntry entry;
    // An index equal to the count is out of range, as is -1, and both return 3.
    EXPECT_EQ(3, block.getEntry(static_cast<std::int32_t>(c.count), entry));
    EXPECT_EQ(3, block.getEntry(-1, entry));
  }
  std::vector<std::uint8_t> flipped = countedBlock(2, 2, 128);
  // Byte 20 lies inside the first entry, so only the CRC check fails.
  flipped[20] ^= 0x01;
  EXPECT_EQ(1, SignatureStatusBlock(blockOf(flipped)).crcStatus());
}

TEST(SignatureInfoBlock, ReadsBothEntryForms) {
  struct Case {
    std::uint8_t formByte;
    std::size_t idWidth, textWidth, tail;
    const char* id;
    const char* text;
  } cases[] = {{0, 4, 6, 3, "U012", "ABCDEF"}, {1, 4, 6, 3, "U012", "ABCDEF"}, {2, 8, 8, 1, "U0123456", "ABCDEFGH"}};
  // Form bytes 0 and 1 give 36-byte entries and 2 gives 40. The tail fills each entry to size:
  // 2+20+4+1+6+3 = 36 and 2+20+8+1+8+1 = 40.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.formByte));
    ByteWriter w(Order::Big);
    // Count 2, then byte 2 set to 7 for byte2(), the form byte at 3, and four zeros to complete
    // the 8-byte head.
    w.u16(2).u8(7).u8(c.formByte).zeros(4);
    for (int i = 0; i < 2; ++i) {
      w.u8(i == 0 ? 1 : 0).u8(9).text(i == 0 ? "Operator One" : "Second", 20).text(c.id, c.idWidth);
      w.u8(i == 0 ? 2 : 0).text(c.text, c.textWidth).zeros(c.tail);
    }
    w.crc16From(0);
    const SignatureInfoBlock block(blockOf(w.bytes()));
    EXPECT_EQ(0, block.crcStatus());
    EXPECT_EQ(2u, block.count());
    EXPECT_EQ(7, block.byte2());
    SignInEntry e;
    ASSERT_EQ(0, block.getEntry(0, e));
    EXPECT_EQ(1, e.inUse);
    EXPECT_EQ(9, e.byte1);
    EXPECT_EQ("Operator One", e.userName);
    EXPECT_EQ(c.id, e.userId);
    // The first entry's state byte was written as 2, which the test expects to equal
    // kUserDisabled.
    EXPECT_EQ(kUserDisabled, e.userState);
    EXPECT_EQ(c.text, e.entryText);
    ASSERT_EQ(0, block.getEntry(1, e));
    EXPECT_EQ("Second", e.userName);
    EXPECT_EQ(0, e.userState);
  }
}

TEST(SignatureStatusBlock, ReadsAnEntry) {
  ByteWriter w(Order::Big);
  w.u16(1).zeros(6);
  // A 128-byte entry: status 0xFF and three spare bytes, then signer (20 bytes) and comment (32
  // bytes) from offset 4, the stamp at 56, text (32 bytes) at 64, and 32 zeros.
  w.u8(0xFF).zeros(3).text("Signer", 20).text("A comment", 32);
  w.raw(calendarStamp(24, 3, 4, 5, 6, 7, 5)).text("Approved", 32).zeros(32);
  w.crc16From(0);
  const SignatureStatusBlock block(blockOf(w.bytes()));
  SignatureEntry e;
  ASSERT_EQ(0, block.getEntry(0, e));
  EXPECT_EQ(-1, e.status);
  EXPECT_EQ("Signer", e.signer);
  EXPECT_EQ("A comment", e.comment);
  EXPECT_EQ("Approved", e.text);
  // The stamp's eighths come back as 5, and its seconds must not be all ones.
  EXPECT_EQ(5, e.time.eighths);
  EXPECT_NE(0xFFFFFFFFu, e.time.seconds);
}

// One 64-byte log entry with the given action code and detail bytes.
std::vector<std::uint8_t> longLog(std::int8_t action, const std::vector<std::uint8_t>& detail) {
  ByteWriter w(Order::Big);
  // Head: count 1 as 32 bits, then form byte 1 for the long form.
  w.u32(1).u8(1).zeros(3);
  w.raw(calendarStamp(24, 1, 2, 3, 4, 5)).u32(7).u32(12).u32(16).u8(3).u8(static_cast<std::uint8_t>(action));
  // The user sits at 22, two zeros run to 44, then word44, then the detail padded to 13 bytes plus
  // 3 spare, ending the entry at 64.
  w.text("Logger", 20).zeros(2).u32(0x44444444).raw(detail).zeros(13 - detail.size() + 3);
  w.crc16From(0);
  return w.take();
}

TEST(OperationLogBlock, ConvertsTheDetailByActionCode) {
  struct Case {
    const char* label;
    std::int8_t action;
    std::vector<std::uint8_t> stored;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"three words", 0x32, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 'x', 'y'},
       {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 'x', 'y', 0, 0, 0, 0, 0}},
      {"five words", 0x33, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D},
       {0x02, 0x01, 0x03, 0x04, 0x06, 0x05, 0x08, 0x07, 0x0A, 0x09, 0x0C, 0x0B, 0x0D}},
      {"reversed value", 0x35, {0x11, 0x22, 0x33, 0x44, 0x20, 0x20}, {0x44, 0x33, 0x22, 0x11, 0x20, 0x20, 0, 0, 0, 0, 0, 0, 0}},
      // A text: trailing blanks are cut, bytes after its end left alone.
      {"text", 0x31, {'A', 'B', ' ', ' ', 0, 'z'}, {'A', 'B', 0, 0, 0, 'z', 0, 0, 0, 0, 0, 0, 0}},
      {"thirteen characters", 0x31, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'},
       {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'}},
  };
  // The expected bytes assume a little-endian host. Each listed big-endian pair is swapped: three
  // words leaves bytes 6 on untouched, and five words leaves bytes 2, 3 and 12. The reversed value
  // flips bytes 0 to 3, and a text turns trailing blanks into NULs while keeping the 'z' after the
  // stored NUL.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const OperationLogBlock block(blockOf(longLog(c.action, c.stored)));
    EXPECT_EQ(0, block.crcStatus());
    LogEntry e;
    ASSERT_EQ(0, block.getEntry(0, e));
    EXPECT_TRUE(e.longForm);
    EXPECT_EQ(7u, e.sequence);
    EXPECT_EQ(c.action, e.actionCode);
    EXPECT_EQ("Logger", e.user);
    EXPECT_EQ(0x44444444u, e.word44);
    // All 13 detail bytes are compared, padding included.
    EXPECT_EQ(0, std::memcmp(c.expected.data(), e.detail.data(), kLogDetailSize));
  }
}

TEST(OperationLogBlock, ShortFormHasNoWord44NorDetail) {
  ByteWriter w(Order::Big);
  // Byte 4 stays zero, so the log is short form, with a 16-bit count and 44-byte entries that have
  // no word44 and no detail.
  w.u16(2).zeros(6);
  for (std::uint32_t i = 0; i < 2; ++i) {
    // The entries get sequences 10 and 11, so entry 1 must read 11.
    w.raw(calendarStamp(24, 1, 2, 3, 4, 5)).u32(10 + i).u32(0).u32(0).u8(1).u8(0x31).text("User", 20).zeros(2);
  }
  w.crc16From(0);
  const OperationLogBlock block(blockOf(w.bytes()));
  EXPECT_FALSE(block.longForm());
  EXPECT_EQ(0, block.crcStatus());
  EXPECT_EQ(2u, block.count());
  LogEntry e;
  ASSERT_EQ(0, block.getEntry(1, e));
  EXPECT_FALSE(e.longForm);
  EXPECT_EQ(11u, e.sequence);
}

// A combine block of file blocks {first, last, logical first}.
struct FileBlockSpec {
  std::uint32_t first, last, logicalFirst;
  std::uint8_t kind = 0;
};
std::vector<std::uint8_t> combineBlock(const std::vector<FileBlockSpec>& blocks, std::uint32_t count) {
  ByteWriter w(Order::Big);
  // Head: 32-bit count, a zero form byte and three zeros.
  w.u32(count).u8(0).zeros(3);
  for (const auto& b : blocks) {
    // Each file block is 64 bytes: kind and 0x21, then start stamp at 4 and first serial at 12.
    // The end stamp (eighths 3) is at 16, last serial at 24, logical first at 40 and logical last
    // at 44.
    w.u8(b.kind).u8(0x21).zeros(2).raw(calendarStamp(24, 1, 1, 0, 0, 0)).u32(b.first);
    w.raw(calendarStamp(24, 1, 2, 0, 0, 0, 3)).u32(b.last).zeros(12).u32(b.logicalFirst);
    // The logical last keeps the run length, so block {1, 100, 11} ends at 110.
    w.u32(b.logicalFirst + (b.last - b.first)).zeros(16);
  }
  w.crc16From(0);
  return w.take();
}

TEST(CombineInfoBlock, MapsRunsPerCoveringFileBlock) {
  const CombineInfoBlock block(blockOf(combineBlock({{1, 100, 11}, {101, 150, 201}, {200, 210, 500}}, 3)));
  EXPECT_EQ(0, block.crcStatus());
  struct Case {
    std::int64_t position, limit;
    CombineSegment expected;
  } cases[] = {
      {1, 5, {true, 10, 5}},         // position 1 reads data index 10
      {98, 10, {true, 107, 3}},      // ends where the first file block ends
      {101, 10, {true, 200, 10}},    // the second block maps 101 to 201
      {149, 200, {true, 248, 2}},
      {151, 100, {false, 0, 49}},    // uncovered up to where the third begins
      {211, 7, {false, 0, 7}},
  };
  // Targets are zero-based. Position 98 maps to 11 + 97 - 1 = 107 and stops after 3 positions at
  // the block end, 100. Position 151 is uncovered for 49 positions until 200, and 211 lies past
  // every block, so the whole limit of 7 is uncovered.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const CombineSegment actual = block.segmentAt(c.position, c.limit);
    EXPECT_EQ(c.expected.covered, actual.covered);
    if (c.expected.covered) {
      EXPECT_EQ(c.expected.target, actual.target);
    }
    EXPECT_EQ(c.expected.length, actual.length);
  }
}

TEST(CombineInfoBlock, AnEarlierFileBlockWinsWhereRangesOverlap) {
  const CombineInfoBlock block(blockOf(combineBlock({{50, 60, 1000}, {1, 100, 1}}, 2)));
  // Position 10 lies only in the second block and maps to 9, until position 50, where the
  // earlier-listed block begins.
  const CombineSegment before = block.segmentAt(10, 100);
  EXPECT_TRUE(before.covered);
  EXPECT_EQ(9, before.target);
  EXPECT_EQ(40, before.length);  // up to 49, where the first block takes over
  const CombineSegment inside = block.segmentAt(50, 100);
  // From 50 the first block maps to 1000 - 1 = 999 for its 11 positions through 60.
  EXPECT_EQ(999, inside.target);
  EXPECT_EQ(11, inside.length);
}

TEST(CombineInfoBlock, FileBlocksAndLogicalSerials) {
  const CombineInfoBlock block(blockOf(combineBlock({{1, 100, 11, 0x10}, {101, 150, 201}}, 2)));
  EXPECT_TRUE(block.anyCounted());
  FileBlockInfo info;
  // Index 1 is the second file block, and its length is last - first + 1 = 50.
  ASSERT_EQ(0, block.getFileBlock(1, info));
  EXPECT_EQ(0x21, info.byte1);
  EXPECT_EQ(101u, info.firstSerial);
  EXPECT_EQ(150u, info.lastSerial);
  EXPECT_EQ(50u, info.length);
  EXPECT_EQ(3, info.end.eighths);
  // Only two file blocks exist, so index 2 returns 3.
  EXPECT_EQ(3, block.getFileBlock(2, info));
  std::uint32_t serial = 77;
  EXPECT_TRUE(block.logicalToFile(10, serial));  // logical 11 is file position 1
  EXPECT_EQ(0u, serial);
  serial = 77;
  // Logical index 150 (151 counted from one) falls between the runs 11 to 110 and 201 to 250, so
  // it is not mapped and serial is left alone.
  EXPECT_FALSE(block.logicalToFile(150, serial));
  EXPECT_EQ(77u, serial);
}

TEST(CombineInfoBlock, CountBeyondTheBlockGivesTheBlocksThatFit) {
  // Count 4 with one stored file block clamps to 1 and reports CRC status 1.
  const CombineInfoBlock block(blockOf(combineBlock({{1, 100, 11}}, 4)));
  EXPECT_EQ(1u, block.count());
  EXPECT_EQ(1, block.crcStatus());
  EXPECT_FALSE(block.anyCounted());
}

TEST(ConfigurationBlock, ReadsItsFieldsAndZerosBeyondAShortBlock) {
  ByteWriter w(Order::Big);
  // Character '0' at byte 5, word8 0x0102 at 8, serial at 12, word60 at 60, text at 64, bytes 128
  // and 129, user at 130, stamp at 152 and second text at 160.
  w.zeros(5).u8('0').zeros(2).u16(0x0102).zeros(2).text("SERIAL0123456789", 16).zeros(32).u32(60);
  w.text("Configuration", 64).u8(0x80).u8(0x81).text("Admin", 20).zeros(2);
  w.raw(calendarStamp(24, 2, 3, 4, 5, 6, 2)).text("Second", 16).crc16From(0);
  const ConfigurationBlock block(blockOf(w.bytes()));
  EXPECT_EQ(0, block.crcStatus());
  ConfigInfo info;
  block.getFields(info);
  EXPECT_EQ(0x07040008, info.typeWord);
  EXPECT_EQ(0x0102u, info.word8);
  EXPECT_EQ("SERIAL0123456789", info.serial);
  EXPECT_EQ(60u, info.word60);
  EXPECT_EQ("Configuration", info.text);
  EXPECT_EQ(0x80, info.byte128);
  EXPECT_EQ(0x81, info.byte129);
  EXPECT_EQ("Admin", info.user);
  EXPECT_EQ(2, info.time.eighths);
  EXPECT_EQ("Second", info.secondText);

  // Nine bytes: '1' at byte 5 gives typeWord 0x08040008. word8 reads 0xAB00 because its missing
  // low byte reads as zero, and fields past the end read empty.
  const ConfigurationBlock shortBlock(blockOf({0, 0, 0, 0, 0, '1', 0, 0, 0xAB}));
  shortBlock.getFields(info);
  EXPECT_EQ(0x08040008, info.typeWord);
  EXPECT_EQ(0xAB00u, info.word8);
  EXPECT_EQ("", info.secondText);
  EXPECT_EQ(1, shortBlock.crcStatus());

  const ConfigurationBlock empty(blockOf({}));
  empty.getFields(info);
  EXPECT_EQ(0u, info.word8);
  EXPECT_EQ(1, empty.crcStatus());
}

TEST(LoginInfoBlock, UserStatesLieBeforeTheCrcWord) {
  ByteWriter w(Order::Big);
  // A 276-byte body before the CRC word holds states for indexes 0 to 3 but not 4, and -1 is
  // refused.
  w.zeros(272 + 4).crc16From(0);
  const LoginInfoBlock block(blockOf(w.bytes()));
  EXPECT_EQ(0, block.crcStatus());
  EXPECT_TRUE(block.hasUserState(0));
  EXPECT_TRUE(block.hasUserState(3));
  EXPECT_FALSE(block.hasUserState(4));
  EXPECT_FALSE(block.hasUserState(-1));
}

}  // namespace
}  // namespace qm::readers::teal
