// The small typed blocks read straight from built block files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "readers/common/byte_source.h"
#include "readers/sorrel/sorrel_small_blocks.h"
#include "testsupport/sorrel_block_file_builder.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::Order;
using testsupport::SorrelBlockFile;
using testsupport::SorrelBlockFileDescription;

// Block positions in sorrelBlockSample().
enum : std::size_t { kProcess, kLogin, kThree, kLog, kSignature, kSix, kEleven };

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Reads block `which` of a built file into `block` as the reader does.
int readBlock(CSorrelBlock& block, const SorrelBlockFile& file, const SorrelBlockFileDescription& d,
              std::size_t which) {
  const std::size_t at = file.blockStarts.at(which);
  const std::size_t size = file.blockStarts.at(which + 1) - at;
  block.setByteOrder(d.order == Order::Big ? 1 : 0);
  block.setTimeForm(static_cast<std::int32_t>(d.timeForm));
  return block.read(MemorySource(file.bytes), at, static_cast<std::uint32_t>(size), d.keyWord);
}

// A 32-bit word of a plain block set in the file's order.
std::function<void(std::vector<std::uint8_t>&)> setWord(std::size_t offset, std::uint32_t value, Order order) {
  return [=](std::vector<std::uint8_t>& block) {
    for (int i = 0; i < 4; ++i) {
      const int shift = order == Order::Big ? 24 - 8 * i : 8 * i;
      block.at(offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> shift);
    }
  };
}

std::unique_ptr<CSorrelBlock> blockFor(std::size_t which) {
  switch (which) {
    case kProcess: return std::make_unique<CSorrelProcessTypeBlock>();
    case kLogin: return std::make_unique<CSorrelLoginUserBlock>();
    case kThree: return std::make_unique<CSorrelBlock3>();
    case kLog: return std::make_unique<CSorrelOpeLogBlock>();
    case kSignature: return std::make_unique<CSorrelSignatureBlock>();
    case kSix: return std::make_unique<CSorrelBlock6>();
    default: return std::make_unique<CSorrelBlock11>();
  }
}

TEST(SorrelBlocks, ValidityRulesOneGoodOneBrokenPerType) {
  struct Case {
    const char* label;
    std::size_t block;
    std::size_t offset;
    std::uint32_t value;
  };
  // Each break keeps the block CRC sound, so only the rule refuses it.
  const Case cases[] = {
      {"process type length past the block", kProcess, 20, 1000},
      {"process type version", kProcess, 8, 0x1000100},
      {"login user count against the size", kLogin, 32, 4},
      {"login widths past the record", kLogin, 20, 200},
      {"login size word", kLogin, 0, 9999},
      {"block 3 marker at 39", kThree, 16 + 36, 0x23202121},
      {"log widths past the slot", kLog, 16, 1000},
      {"log slot count against the size", kLog, 24, 7},
      {"signature widths past the slot", kSignature, 20, 500},
      {"signature slot count", kSignature, 24, 2},
      {"block 6 entries past the block", kSix, 44 + 3 * 16, 3},
      {"block 6 first width past the block", kSix, 24, 100000},
      {"block 11 length", kEleven, 20, 9},
  };
  for (Order order : {Order::Little, Order::Big}) {
    const SorrelBlockFileDescription good = testsupport::sorrelBlockSample(order);
    const SorrelBlockFile goodFile = testsupport::buildSorrelBlockFile(good);
    for (std::size_t which = kProcess; which <= kEleven; ++which) {
      EXPECT_EQ(0, readBlock(*blockFor(which), goodFile, good, which)) << which;
    }
    for (const Case& c : cases) {
      SorrelBlockFileDescription d = good;
      d.blocks[c.block].beforeCrc = setWord(c.offset, c.value, order);
      const auto block = blockFor(c.block);
      EXPECT_EQ(1, readBlock(*block, testsupport::buildSorrelBlockFile(d), d, c.block)) << c.label;
      EXPECT_FALSE(block->holdsData()) << c.label;
    }
  }
}

TEST(SorrelBlocks, SizesBelowTheHeadOrPastTheFileAreRefusedBeforeReading) {
  const SorrelBlockFileDescription d = testsupport::sorrelBlockSample();
  const SorrelBlockFile f = testsupport::buildSorrelBlockFile(d);
  CSorrelProcessTypeBlock block;
  const MemorySource file(f.bytes);
  EXPECT_EQ(1, block.read(file, 40, 15, 0));
  EXPECT_EQ(1, block.read(file, 40, 0xFFFFFFF0u, 0));
  EXPECT_EQ(1, block.read(file, f.bytes.size() + 1, 16, 0));
}

// What a reader hands out from the small blocks, to compare twins by.
struct Seen {
  std::int32_t processType = 0, users = 0, logs = 0, slots = 0, six[4] = {}, sixEntries = 0, eleven = 0,
               block3Size = 0;
  std::vector<std::vector<std::uint8_t>> userRecords, sixRecords;
  std::vector<std::string> logTexts, signatureTexts, sixTexts;
  std::vector<std::int32_t> logWords;
  std::vector<std::vector<std::uint8_t>> logValues, subData;
  std::string block3Text;

  bool operator==(const Seen&) const = default;
};

Seen readAll(const SorrelBlockFileDescription& d) {
  const SorrelBlockFile f = testsupport::buildSorrelBlockFile(d);
  Seen s;
  CSorrelProcessTypeBlock process;
  EXPECT_EQ(0, readBlock(process, f, d, kProcess));
  EXPECT_EQ(0, process.processType(&s.processType));
  CSorrelLoginUserBlock login;
  EXPECT_EQ(0, readBlock(login, f, d, kLogin));
  EXPECT_EQ(0, login.userCount(&s.users));
  for (std::int32_t i = 0; i < s.users; ++i) {
    std::vector<std::uint8_t> record(88);
    EXPECT_EQ(0, login.userRecord(i, 0x3100100, record.data()));
    s.userRecords.push_back(record);
  }
  CSorrelBlock3 three;
  EXPECT_EQ(0, readBlock(three, f, d, kThree));
  three.payloadSize(&s.block3Size);
  char text[20];
  three.text(text);
  s.block3Text = text;
  CSorrelOpeLogBlock log;
  EXPECT_EQ(0, readBlock(log, f, d, kLog));
  log.entryCount(&s.logs);
  for (std::int32_t i = 0; i < s.logs; ++i) {
    SorrelLogEntry e;
    EXPECT_EQ(0, log.entry(i, e));
    s.logTexts.push_back(e.text);
    s.logWords.insert(s.logWords.end(), {e.subCount, e.firstWord, e.slot, e.time.seconds, e.time.ms,
                                         e.secondWord, e.code});
    s.logValues.push_back(e.value);
    for (std::int32_t k = 0; k < e.subCount; ++k) {
      SorrelSubLogEntry sub;
      EXPECT_EQ(0, log.subEntry(i, k, sub));
      s.logWords.insert(s.logWords.end(), {sub.value, sub.slot});
      s.subData.push_back(sub.data);
    }
  }
  CSorrelSignatureBlock signature;
  EXPECT_EQ(0, readBlock(signature, f, d, kSignature));
  signature.slotCount(&s.slots);
  for (std::int32_t i = 0; i < s.slots; ++i) {
    SorrelSignature slot;
    EXPECT_EQ(0, signature.slot(i, slot));
    s.signatureTexts.insert(s.signatureTexts.end(), {slot.first, slot.second, std::to_string(slot.state),
                                                     std::to_string(slot.time.seconds)});
  }
  CSorrelBlock6 six;
  EXPECT_EQ(0, readBlock(six, f, d, kSix));
  six.value1(&s.six[0]);
  six.value2(&s.six[1]);
  six.value3(&s.six[2]);
  six.value4(&s.six[3]);
  std::string t1, t2, t3;
  six.texts(&t1, &t3);
  six.text2(&t2);
  s.sixTexts = {t1, t2, t3};
  six.entryCount(&s.sixEntries);
  for (std::int32_t i = 0; i < s.sixEntries; ++i) {
    std::vector<std::uint8_t> record(136);
    EXPECT_EQ(0, six.entry(i, record.data()));
    s.sixRecords.push_back(record);
  }
  CSorrelBlock11 eleven;
  EXPECT_EQ(0, readBlock(eleven, f, d, kEleven));
  eleven.value(&s.eleven);
  return s;
}

TEST(SorrelBlocks, ByteOrderAndKeyedTwinsReadAlike) {
  const Seen little = readAll(testsupport::sorrelBlockSample(Order::Little));
  EXPECT_EQ(little, readAll(testsupport::sorrelBlockSample(Order::Big)));
  EXPECT_EQ(little, readAll(testsupport::sorrelBlockSample(Order::Little, 0x12345678)));
  EXPECT_EQ(little, readAll(testsupport::sorrelBlockSample(Order::Big, 0xCAFEF00D)));

  EXPECT_EQ(3, little.processType);
  ASSERT_EQ(3, little.users);
  EXPECT_STREQ("bob", reinterpret_cast<const char*>(little.userRecords[1].data() + 8));
  EXPECT_STREQ("Bob B", reinterpret_cast<const char*>(little.userRecords[1].data() + 32));
  EXPECT_STREQ("operator", reinterpret_cast<const char*>(little.userRecords[1].data() + 48));
  EXPECT_EQ(0u, le32(little.userRecords[1], 76));
  EXPECT_EQ(1u, le32(little.userRecords[0], 76));
  EXPECT_EQ(160, little.block3Size);
  EXPECT_EQ("BLOCK3TEXT", little.block3Text);
  // The entry of three slots is numbered once; its two sub-entries follow it.
  ASSERT_EQ(3, little.logs);
  EXPECT_EQ((std::vector<std::string>{"started", "changed", "three"}), little.logTexts);
  EXPECT_EQ((std::vector<std::int32_t>{0, -1, 0, 1700000000, 0, 100, 0,  //
                                       2, -1, 1, 1700000000, 0, 100, 0x30002, 5, 2, 6, 3,
                                       0, -1, 4, 1700000000, 0, 100, 0x1010002}),
            little.logWords);
  EXPECT_EQ(7u, le32(little.logValues[0], 0));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 0, 2, 0}), std::vector<std::uint8_t>(little.logValues[1].begin(),
                                                                               little.logValues[1].begin() + 4));
  EXPECT_EQ((std::vector<std::uint8_t>{3, 0, 4, 0, 5, 0}),
            std::vector<std::uint8_t>(little.logValues[2].begin(), little.logValues[2].begin() + 6));
  ASSERT_EQ(2u, little.subData.size());
  EXPECT_EQ(64u, little.subData[0].size());
  EXPECT_EQ(3, little.subData[0][2]);
  EXPECT_EQ(3, little.slots);
  EXPECT_EQ("alice", little.signatureTexts[0]);
  EXPECT_EQ("approved", little.signatureTexts[1]);
  EXPECT_EQ("1", little.signatureTexts[2]);
  EXPECT_EQ("-1", little.signatureTexts[6]);
  EXPECT_EQ(1, little.six[0]);
  EXPECT_EQ(2, little.six[1]);
  EXPECT_EQ(3, little.six[2]);
  EXPECT_EQ(4, little.six[3]);
  EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), little.sixTexts);
  ASSERT_EQ(2, little.sixEntries);
  EXPECT_EQ(62u, le32(little.sixRecords[1], 0));
  EXPECT_STREQ("entry two", reinterpret_cast<const char*>(little.sixRecords[1].data() + 8));
  EXPECT_EQ(11, little.eleven);
}

TEST(SorrelBlocks, GettersOfAnEmptyBlockAndOutOfRangeIndexes) {
  CSorrelLoginUserBlock login;
  std::int32_t count = 77;
  EXPECT_EQ(3, login.userCount(&count));
  EXPECT_EQ(77, count);
  EXPECT_EQ(3, login.disableUser(0));

  const SorrelBlockFileDescription d = testsupport::sorrelBlockSample();
  const SorrelBlockFile f = testsupport::buildSorrelBlockFile(d);
  ASSERT_EQ(0, readBlock(login, f, d, kLogin));
  std::uint8_t record[88];
  EXPECT_EQ(8, login.userRecord(3, 0x3100100, record));
  EXPECT_EQ(8, login.userRecord(-1, 0x3100100, record));
  CSorrelOpeLogBlock log;
  ASSERT_EQ(0, readBlock(log, f, d, kLog));
  SorrelSubLogEntry sub;
  EXPECT_EQ(8, log.subEntry(0, 0, sub));  // slot count 1: no sub-entries
  EXPECT_EQ(8, log.subEntry(1, 2, sub));
  SorrelLogEntry entry;
  EXPECT_EQ(8, log.entry(3, entry));
  CSorrelBlock3 three;
  ASSERT_EQ(0, readBlock(three, f, d, kThree));
  std::int32_t length = 1000;
  std::vector<std::uint8_t> payload(1000);
  EXPECT_EQ(0, three.payload(&length, payload.data()));
  EXPECT_EQ(160, length);
  EXPECT_EQ('K', payload[0]);
}

TEST(SorrelBlocks, LongFieldsFillAtMostTheirPlacesInTheRecords) {
  SorrelBlockFileDescription d = testsupport::sorrelBlockSample();
  auto& login = std::get<testsupport::SorrelLoginBody>(d.blocks[kLogin].body);
  login.n1 = 40;
  login.users[0].first = std::string(40, 'x');
  login.users[0].second = "second";
  const SorrelBlockFile f = testsupport::buildSorrelBlockFile(d);
  CSorrelLoginUserBlock block;
  ASSERT_EQ(0, readBlock(block, f, d, kLogin));
  std::uint8_t record[88];
  ASSERT_EQ(0, block.userRecord(0, 0x3100100, record));
  EXPECT_EQ(std::string(24, 'x'), std::string(reinterpret_cast<const char*>(record + 8), 24));
  EXPECT_STREQ("second", reinterpret_cast<const char*>(record + 32));
}

// Writes a block back and reads the written bytes again.
template <typename Block>
std::vector<std::uint8_t> written(Block& block, std::uint32_t key) {
  std::vector<std::uint8_t> out;
  block.write(out, key);
  return out;
}

TEST(SorrelBlocks, UnchangedBlocksWriteBackByteForByte) {
  for (Order order : {Order::Little, Order::Big}) {
    for (std::uint32_t key : {0u, 0x12345678u}) {
      const SorrelBlockFileDescription d = testsupport::sorrelBlockSample(order, key);
      const SorrelBlockFile f = testsupport::buildSorrelBlockFile(d);
      for (std::size_t which = kProcess; which <= kEleven; ++which) {
        const auto block = blockFor(which);
        ASSERT_EQ(0, readBlock(*block, f, d, which));
        const std::vector<std::uint8_t> original(f.bytes.begin() + static_cast<std::ptrdiff_t>(f.blockStarts[which]),
                                                 f.bytes.begin() + static_cast<std::ptrdiff_t>(f.blockStarts[which + 1]));
        EXPECT_EQ(original, written(*block, key)) << which;
        EXPECT_EQ(original, written(*block, key)) << "twice " << which;  // host order again after writing
      }
    }
  }
}

TEST(SorrelBlocks, ChangedBlockGetsANewCrcUnlessItCameWithABadOne) {
  for (Order order : {Order::Little, Order::Big}) {
    SorrelBlockFileDescription d = testsupport::sorrelBlockSample(order);
    CSorrelLoginUserBlock login;
    ASSERT_EQ(0, readBlock(login, testsupport::buildSorrelBlockFile(d), d, kLogin));
    EXPECT_EQ(0, login.crcError());
    // Disabling a user already disabled changes nothing.
    EXPECT_EQ(0, login.disableUser(1));
    EXPECT_FALSE(login.dirty());
    EXPECT_EQ(0, login.disableUser(0));
    EXPECT_TRUE(login.dirty());
    SorrelBlockFileDescription after = d;
    std::get<testsupport::SorrelLoginBody>(after.blocks[kLogin].body).users[0].enabled = 0;
    const SorrelBlockFile expected = testsupport::buildSorrelBlockFile(after);
    const std::vector<std::uint8_t> rewritten = written(login, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(expected.bytes.begin() + static_cast<std::ptrdiff_t>(expected.blockStarts[kLogin]),
                                        expected.bytes.begin() + static_cast<std::ptrdiff_t>(expected.blockStarts[kLogin + 1])),
              rewritten);

    // A block read with a checksum mismatch keeps the stored checksum.
    d.blocks[kLogin].afterCrc = [](std::vector<std::uint8_t>& block) { block[block.size() - 1] ^= 0x11; };
    const SorrelBlockFile damaged = testsupport::buildSorrelBlockFile(d);
    CSorrelLoginUserBlock bad;
    ASSERT_EQ(0, readBlock(bad, damaged, d, kLogin));
    EXPECT_EQ(1, bad.crcError());
    ASSERT_EQ(0, bad.disableUser(0));
    const std::vector<std::uint8_t> kept = written(bad, 0);
    EXPECT_EQ(damaged.bytes[damaged.blockStarts[kLogin + 1] - 1], kept.back());
    EXPECT_EQ(damaged.bytes[damaged.blockStarts[kLogin + 1] - 2], kept[kept.size() - 2]);
  }
}

TEST(SorrelBlocks, LogAppendUsesTheSpareRoomThenGrowsAndStaysReadable) {
  for (Order order : {Order::Little, Order::Big}) {
    for (std::uint32_t timeForm : {1u, 0u}) {
      SorrelBlockFileDescription d = testsupport::sorrelBlockSample(order);
      d.timeForm = timeForm;
      CSorrelOpeLogBlock log;
      ASSERT_EQ(0, readBlock(log, testsupport::buildSorrelBlockFile(d), d, kLog));
      // More value bytes than the value area holds: only its 24 are taken.
      std::vector<std::uint8_t> value(30, 0xAB);
      // Slots are 80 bytes: five fit the spare room, the sixth moves the buffer.
      for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(0, log.append(1700000100 + i, 0x30016, ("added " + std::to_string(i)).c_str(), value.data(),
                                i == 4 ? -5 : 30));
      }
      EXPECT_TRUE(log.dirty());
      std::int32_t count = 0;
      log.entryCount(&count);
      EXPECT_EQ(9, count);

      std::vector<std::uint8_t> file(40, 0);
      log.write(file, 0);
      const ByteView head(std::span<const std::uint8_t>(file).subspan(40, 32), order == Order::Big ? Endian::Big : Endian::Little);
      EXPECT_EQ(file.size() - 40, head.u32(0));
      EXPECT_EQ(11u, head.u32(24));  // five slots and six appended

      CSorrelOpeLogBlock again;
      again.setByteOrder(order == Order::Big ? 1 : 0);
      again.setTimeForm(static_cast<std::int32_t>(timeForm));
      ASSERT_EQ(0, again.read(MemorySource(file), 40, static_cast<std::uint32_t>(file.size() - 40), 0));
      EXPECT_EQ(0, again.crcError());
      SorrelLogEntry e;
      ASSERT_EQ(0, again.entry(8, e));
      EXPECT_EQ("added 5", e.text);
      EXPECT_EQ(-1, e.firstWord);
      EXPECT_EQ(100, e.secondWord);
      EXPECT_EQ(0x30016, e.code);
      EXPECT_EQ(10, e.slot);
      EXPECT_EQ(1700000105, e.time.seconds);
      EXPECT_EQ(std::vector<std::uint8_t>(24, 0xAB), e.value);
      ASSERT_EQ(0, again.entry(7, e));
      EXPECT_EQ(std::vector<std::uint8_t>(24, 0), e.value);  // a negative length counts as 0
      ASSERT_EQ(0, again.entry(2, e));
      EXPECT_EQ("three", e.text);
    }
  }
}

TEST(SorrelBlocks, SigningFillsTheSlotAndReadsBack) {
  for (Order order : {Order::Little, Order::Big}) {
    const SorrelBlockFileDescription d = testsupport::sorrelBlockSample(order);
    CSorrelSignatureBlock block;
    ASSERT_EQ(0, readBlock(block, testsupport::buildSorrelBlockFile(d), d, kSignature));
    EXPECT_EQ(8, block.sign(3, 1, "x", "y", 0));
    ASSERT_EQ(0, block.sign(2, 7, "carol", "checked and approved", 1700000200));
    std::vector<std::uint8_t> file(40, 0);
    block.write(file, 0);
    CSorrelSignatureBlock again;
    again.setByteOrder(order == Order::Big ? 1 : 0);
    again.setTimeForm(1);
    ASSERT_EQ(0, again.read(MemorySource(file), 40, static_cast<std::uint32_t>(file.size() - 40), 0));
    EXPECT_EQ(0, again.crcError());
    SorrelSignature slot;
    ASSERT_EQ(0, again.slot(2, slot));
    EXPECT_EQ(7, slot.state);
    EXPECT_EQ("carol", slot.first);
    EXPECT_EQ("checked and approved", slot.second);
    EXPECT_EQ(1700000200, slot.time.seconds);
    EXPECT_EQ(0, slot.time.ms);
  }
}

}  // namespace
}  // namespace qm::readers::sorrel
