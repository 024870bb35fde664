/*
 * Tests buildTealContainer and its helpers against the container layout. This covers the header
 * fields, the directory entries and 4-byte-padded blocks. A key word enciphers the directory with
 * the information area, and each block, as separate streams. The tests also check CRC words
 * against the readers' CRC, data blocks that the data-image parser reads, field offsets in every
 * entry form, and damage requested by the description. decodeTealContainer must read back what was
 * built and throw on a truncated block.
 */
#include "testsupport/teal_container_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "readers/common/crc16.h"
#include "readers/dataimage/data_image_parser.h"
#include "testsupport/key_stream.h"

namespace qm::testsupport {
namespace {

constexpr std::uint32_t kKey = 0x12345678;

// Reads width bytes big-endian: bytes 0x00 0x4C with width 2 give 76. at() throws on reading past
// the end, so a wrong offset fails the test instead of overreading.
std::uint32_t be(const std::vector<std::uint8_t>& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}

// Continues a CRC from seed over [from, to), so calls chain: the directory CRC below is seeded
// with the header's CRC.
std::uint16_t crcOver(std::uint16_t seed, const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to) {
  return readers::crc16Update(seed, to - from, b.data() + from);
}

// A stored CRC word is read low byte first.
std::uint16_t storedCrc(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// The plain bytes of a stored stream part, deciphered from `position` on.
std::vector<std::uint8_t> deciphered(const Image& bytes, std::size_t from, std::size_t length, std::uint32_t key,
                                     std::uint32_t position = 0) {
  // Copies [from, from + length) and starts the key stream at position, so a part in the middle of
  // a stream can be deciphered.
  std::vector<std::uint8_t> plain(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
  for (std::uint8_t& b : plain) b ^= keyStreamByte(key, position++);
  return plain;
}

TEST(TealContainerBuilder, KeyedStreamsFollowTheCipherVector) {
  const std::uint8_t vector[] = {0x96, 0x95, 0x6B, 0xC0, 0x14, 0x9B, 0x04, 0xD8};
  const TealContainer plain = buildTealContainer(tealContainerSample(0));
  const TealContainer keyed = buildTealContainer(tealContainerSample(kKey));
  // Enciphering replaces bytes without adding any, so both builds are the same size.
  ASSERT_EQ(plain.bytes.size(), keyed.bytes.size());
  // The header is never enciphered; only its key word differs.
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(plain.bytes[i], keyed.bytes[i]) << i;
  // The key word lies big-endian at bytes 12 to 15; the plain build has 0 there.
  EXPECT_EQ(kKey, be(keyed.bytes, 12, 4));
  EXPECT_EQ(0u, be(plain.bytes, 12, 4));
  // The directory starts a stream, and so does every block.
  std::vector<std::size_t> starts{kTealHeaderSize};
  starts.insert(starts.end(), keyed.blockOffsets.begin(), keyed.blockOffsets.end());
  for (std::size_t start : starts) {
    for (std::size_t i = 0; i < 8; ++i) {
      // XOR of the plain and keyed bytes is the key stream itself, so the first 8 bytes of each
      // stream must equal the vector.
      EXPECT_EQ(vector[i], plain.bytes[start + i] ^ keyed.bytes[start + i]) << start << " + " << i;
    }
  }
  // The information area continues the directory's stream (its CRC word
  // differs: it covers the header with the key word).
  EXPECT_EQ(plain.info, deciphered(keyed.bytes, keyed.infoOffset, keyed.crcOffset - keyed.infoOffset, kKey,
                                   static_cast<std::uint32_t>(keyed.infoOffset - kTealHeaderSize)));
}

TEST(TealContainerBuilder, DecodingReadsBackWhatWasBuilt) {
  for (std::uint32_t key : {0u, kKey}) {
    SCOPED_TRACE(key);
    const TealContainer built = buildTealContainer(tealContainerSample(key));
    const TealContainer decoded = decodeTealContainer(built.bytes);
    EXPECT_EQ(built.directory, decoded.directory);
    EXPECT_EQ(built.info, decoded.info);
    EXPECT_EQ(built.crcOffset, decoded.crcOffset);
    EXPECT_EQ(built.plainBlocks, decoded.plainBlocks);
    // Cutting the last block off one byte into it must make decoding throw out_of_range.
    EXPECT_THROW(decodeTealContainer(truncatedInBlock(built, built.blockOffsets.size() - 1, 1)), std::out_of_range);
  }
}

struct LayoutCase {
  const char* label;
  TealContainerDescription description;
  std::size_t firstBlock;
};

// Raw blocks of the given sizes, filled with 0xAB, plus an information area of infoSize bytes,
// test the layout apart from block contents.
TealContainerDescription withRawBlocks(std::size_t infoSize, std::vector<std::size_t> sizes) {
  TealContainerDescription d;
  d.info.size = infoSize;
  for (std::size_t size : sizes) d.blocks.push_back(tealBlock(kTealType8Block, TealRawBody{Image(size, 0xAB)}));
  return d;
}

TEST(TealContainerBuilder, BlocksAreLaidOutAsTheWriterLaysThemOut) {
  // The first block follows the 16-byte header, 16 bytes of entry per block, the information area
  // and its 2-byte CRC: 16 + 3 × 16 + 38 + 2 = 104.
  const LayoutCase cases[] = {
      {"three entries, 38-byte area", withRawBlocks(38, {10, 4, 7}), 104},
      {"44-byte area", withRawBlocks(44, {8, 8}), 16 + 32 + 44 + 2},
      {"configuration file", tealConfigFile(tealConfigSample()), 76},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    const TealContainer built = buildTealContainer(c.description);
    const std::size_t n = c.description.blocks.size();
    EXPECT_EQ(0x75404B42u, be(built.bytes, 0, 4));  // "u@KB"
    // Header fields are big-endian: the block count at 8 and the information area's size at 10.
    EXPECT_EQ(1u, be(built.bytes, 6, 2));
    EXPECT_EQ(n, be(built.bytes, 8, 2));
    EXPECT_EQ(c.description.info.size, be(built.bytes, 10, 2));
    ASSERT_EQ(c.firstBlock, built.blocksOffset);
    std::size_t next = c.firstBlock;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t entry = kTealHeaderSize + 16 * i;
      EXPECT_EQ(c.description.blocks[i].type, be(built.bytes, entry, 4));
      // An entry holds type, offset and unpadded size, in that order.
      EXPECT_EQ(next, be(built.bytes, entry + 4, 4)) << i;
      EXPECT_EQ(built.plainBlocks[i].size(), be(built.bytes, entry + 8, 4)) << i;
      EXPECT_EQ(next, built.blockOffsets[i]);
      // Each block is padded to a multiple of 4: 10 bytes advance next by 12.
      next += (built.plainBlocks[i].size() + 3) / 4 * 4;
    }
    // The last block's padding ends the file.
    EXPECT_EQ(next, built.bytes.size());
  }
  // A 10-byte block takes 12 bytes, zero-padded.
  const TealContainer built = buildTealContainer(withRawBlocks(38, {10, 4, 7}));
  // The second block starts at 104 + 12 = 116, so bytes 114 and 115 are the first block's padding.
  EXPECT_EQ(116u, built.blockOffsets[1]);
  EXPECT_EQ(0, built.bytes[114] | built.bytes[115]);
}

TEST(TealContainerBuilder, ConfigurationFileHeadIsTheWritersHead) {
  const TealConfigBody config = tealConfigSample();
  const TealContainer built = buildTealContainer(tealConfigFile(config, '1', "SERIALNUMBER0001", 0x0A0B));
  EXPECT_EQ('1', built.bytes[5]);
  EXPECT_EQ(42u, be(built.bytes, 10, 2));
  // The single entry points at 76; its size is the configuration data plus its 2-byte CRC.
  EXPECT_EQ((std::vector<std::uint32_t>{2, 76, static_cast<std::uint32_t>(tealConfigData(config).size() + 2), 0}),
            (std::vector<std::uint32_t>{be(built.bytes, 16, 4), be(built.bytes, 20, 4), be(built.bytes, 24, 4),
                                        be(built.bytes, 28, 4)}));
  EXPECT_EQ("SERIALNUMBER0001", std::string(built.bytes.begin() + 32, built.bytes.begin() + 48));
  // The information area runs from 32 to 73 (42 bytes after one 16-byte entry). Its CRC sits at
  // 74, which puts the block at 76.
  for (std::size_t i = 48; i < 68; ++i) EXPECT_EQ(0, built.bytes[i]) << i;
  EXPECT_EQ(0x0A0Bu, be(built.bytes, 68, 2));
  // This CRC covers everything from byte 0, header included.
  EXPECT_EQ(crcOver(readers::kCrc16Start, built.bytes, 0, 74), storedCrc(built.bytes, 74));
  EXPECT_EQ(0u, built.bytes.size() % 4);
}

// Where the format puts each block's CRC word, from its count and entry size.
std::size_t crcPosition(std::uint32_t type, const std::vector<std::uint8_t>& plain, std::size_t directorySize) {
  // A block's CRC follows an 8-byte head and count × entry size. Signature information uses
  // 40-byte entries when byte 3 exceeds 1. A log whose byte 4 is 1 has a 32-bit count and 64-byte
  // entries.
  switch (type) {
    case kTealSignatureInfoBlock: return 8 + be(plain, 0, 2) * (plain[3] > 1 ? 40 : 36);
    case kTealSignatureStatusBlock: return 8 + be(plain, 0, 2) * 128;
    case kTealLogBlock: return plain[4] == 1 ? 8 + be(plain, 0, 4) * 64 : 8 + be(plain, 0, 2) * 44;
    case kTealCcBlock: return 8 + be(plain, 0, 2) * 32;
    // For these types the CRC is taken to be the block's last two bytes.
    default: return directorySize - 2;  // configuration, login and combine information
  }
}

TEST(TealContainerBuilder, CrcWordsVerifyWithTheReadersCrc) {
  TealContainerDescription d = tealContainerSample(kKey);
  d.blocks.push_back(tealBlock(kTealSignatureInfoBlock, tealSignatureInfoSample(true)));
  d.blocks.push_back(tealBlock(kTealLogBlock, tealLogSample(false)));
  d.blocks.push_back(tealBlock(kTealCombineBlock, tealCombineSample(2)));
  // The directory's and each block's CRC must verify when sound and fail when breakCrc is set.
  for (bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "broken" : "sound");
    d.breakCrc = broken;
    for (TealBlockSpec& b : d.blocks) b.breakCrc = broken;
    const TealContainer built = buildTealContainer(d);

    const std::vector<std::uint8_t> stream =
        deciphered(built.bytes, kTealHeaderSize, built.blocksOffset - kTealHeaderSize, kKey);
    const std::size_t crcAt = built.crcOffset - kTealHeaderSize;
    // The directory CRC is seeded with the header's CRC, so it covers the key word as well.
    const std::uint16_t crc = crcOver(crcOver(readers::kCrc16Start, built.bytes, 0, kTealHeaderSize), stream, 0, crcAt);
    EXPECT_EQ(!broken, crc == storedCrc(stream, crcAt));

    for (std::size_t i = 0; i < d.blocks.size(); ++i) {
      const std::uint32_t type = be(stream, 16 * i, 4);
      // Data, event and type-8 blocks are left out of this check.
      if (type == kTealDisplayBlock || type == kTealEventBlock || type == kTealType8Block) continue;
      const std::size_t size = be(stream, 16 * i + 8, 4);
      const std::vector<std::uint8_t> block = deciphered(built.bytes, be(stream, 16 * i + 4, 4), size, kKey);
      const std::size_t at = crcPosition(type, block, size);
      // For 3 signature-status entries, 8 + 3 × 128 = 392 puts the CRC word at the last two bytes
      // of a 394-byte block.
      ASSERT_EQ(size, at + 2) << "type " << type;  // the CRC word ends every block
      EXPECT_EQ(!broken, crcOver(readers::kCrc16Start, block, 0, at) == storedCrc(block, at)) << "type " << type;
    }
  }
}

TEST(TealContainerBuilder, DataBlocksAreImagesTheTealParserReads) {
  // Every image version from 16 to 18 is built both as a display block and as an event block.
  for (std::uint16_t version : {16, 17, 18}) {
    for (bool display : {false, true}) {
      SCOPED_TRACE(testing::Message() << "version " << version << (display ? " display" : " event"));
      TealContainerDescription d;
      d.blocks = {tealBlock(display ? kTealDisplayBlock : kTealEventBlock,
                            TealDataBody{tealDataImageSample(version, display)})};
      const TealContainer built = buildTealContainer(d);
      readers::dataimage::CDataImageParser parser(readers::dataimage::kTealVariant);
      ASSERT_EQ(readers::dataimage::kImageOk, parser.parse(built.plainBlocks[0]));
      EXPECT_EQ(readers::dataimage::kCrcMatch, parser.crcStatus());
      std::int16_t values[2] = {};
      // The sample's values 101 and 111 and three set alarm bits must come back from the parsed
      // block.
      ASSERT_EQ(2, parser.getData(1, 10, 2, nullptr, values));
      EXPECT_EQ(101, values[0]);
      EXPECT_EQ(111, values[1]);
      std::uint8_t bits[3] = {};
      ASSERT_EQ(3, parser.getAlarm(0, 0, 3, bits));
      EXPECT_EQ((std::vector<std::uint8_t>{1, 1, 1}), std::vector<std::uint8_t>(bits, bits + 3));
    }
  }
}

struct FieldCase {
  const char* label;
  std::vector<std::uint8_t> block;
  std::size_t offset;
  std::vector<std::uint8_t> expected;
};

// The bytes of a literal, embedded NULs included.
template <std::size_t N>
std::vector<std::uint8_t> text(const char (&s)[N]) {
  // N - 1 drops the literal's terminating NUL but keeps embedded ones: text("\x01\0\0\0bob") is 7
  // bytes.
  return {s, s + N - 1};
}

// Type 0 is used because only the body's bytes are compared.
std::vector<std::uint8_t> blockOf(TealBlockBody body) { return buildTealBlock(tealBlock(0, std::move(body))); }

TEST(TealContainerBuilder, EntryFormsPlaceTheirFieldsAtTheTableOffsets) {
  const auto shortUsers = blockOf(tealSignatureInfoSample(false));
  const auto longUsers = blockOf(tealSignatureInfoSample(true));
  const auto shortLog = blockOf(tealLogSample(false));
  const auto longLog = blockOf(tealLogSample(true));
  const auto signatures = blockOf(tealSignatureStatusSample());
  const auto combine = blockOf(tealCombineSample(2));
  const auto config = blockOf(tealConfigSample());
  const auto login = blockOf(tealLoginSample());
  // Offsets are the 8-byte head plus entry size times index plus the field's place: 8 + 36 + 22 is
  // field 22 of the second 36-byte entry.
  const FieldCase cases[] = {
      {"36-byte users: count, byte 2, form", shortUsers, 0, {0, 3, 0x22, 0}},
      {"36-byte users: second entry", shortUsers, 8 + 36, text("\x01\xB2" "bob")},
      {"36-byte users: identifier, state, text", shortUsers, 8 + 36 + 22, text("ID02\x02" "ENTRYB")},
      {"40-byte users: form", longUsers, 3, {2}},
      {"40-byte users: identifier, state, text", longUsers, 8 + 40 + 22, text("ID000002\x02" "ENTRYB02")},
      {"signature: status, signer", signatures, 8 + 128, text("\x01\0\0\0bob")},
      {"signature: comment", signatures, 8 + 128 + 24, text("values out of range")},
      {"signature: time, text", signatures, 8 + 128 + 56, text("\x18\x05\x06\x07\x08\x09\x03\0rejected")},
      {"44-byte log: u16 count, form 0", shortLog, 0, {0, 5, 0, 0, 0}},
      {"44-byte log: second entry", shortLog, 8 + 44 + 6, {2, 0, 0, 0, 0, 2, 0, 0, 0x12, 0x02}},
      {"44-byte log: input, action, user", shortLog, 8 + 44 + 20, text("\x02\x33user2")},
      {"44-byte log: the third entry follows", shortLog, 8 + 88 + 8, {0, 0, 0, 3}},
      {"64-byte log: u32 count, form 1", longLog, 0, {0, 0, 0, 5, 1}},
      {"64-byte log: word 44 and detail", longLog, 8 + 64 + 44,
       {0, 0, 0x44, 0x02, 0x0A, 0x0B, 0xEE, 0xEE, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0, 0, 0, 0}},
      {"64-byte log: the third entry follows", longLog, 8 + 128 + 8, {0, 0, 0, 3}},
      {"combine: count and byte 4", combine, 0, {0, 0, 0, 2, 0x44}},
      {"combine: second file block", combine, 8 + 64, {0x10, 0x02, 0, 0, 0x18, 3, 2, 12, 0, 0, 3, 0, 0, 0, 0, 101}},
      {"combine: its last and logical serials", combine, 8 + 64 + 24, {0, 0, 0, 150}},
      {"combine: logical serials", combine, 8 + 64 + 40, {0, 0, 0, 121, 0, 0, 0, 170}},
      {"configuration: kind, word 8, serial", config, 5, text("0\0\0\x08\x08\0\0TLCONFIG00000001")},
      {"configuration: word 60, text", config, 60, text("\x60\x60\x60\x60" "configuration text")},
      {"configuration: bytes 128, 129, user", config, 128, text("\x28\x29" "configurer")},
      {"configuration: time, second text", config, 152, text("\x18\x04\x05\x06\x07\x08\x02\0second text")},
      {"login: user states", login, 272, {0, 2, 0, 1}},
  };
  for (const FieldCase& c : cases) {
    // Checks the slice fits first, so a short block fails under its label instead of being read
    // past its end.
    ASSERT_LE(c.offset + c.expected.size(), c.block.size()) << c.label;
    EXPECT_EQ(c.expected, std::vector<std::uint8_t>(c.block.begin() + static_cast<std::ptrdiff_t>(c.offset),
                                                    c.block.begin() +
                                                        static_cast<std::ptrdiff_t>(c.offset + c.expected.size())))
        << c.label;
  }
}

TEST(TealContainerBuilder, DamageLandsWhereTheDescriptionPutsIt) {
  TealContainerDescription d = tealContainerSample(kKey);
  d.headerOrder = Order::Little;
  // A count word of -1 is written as 0xFFFF in place of the real block count.
  d.countWord = -1;
  TealSignatureStatusBody signatures = tealSignatureStatusSample();
  // The sample holds 3 entries, so a count of 7 does not fit them.
  signatures.count = 7;
  d.blocks[4] = tealBlock(kTealSignatureStatusBlock, signatures);
  const TealContainer built = buildTealContainer(d);
  // Bytes 6 to 15 are little-endian: 1, the count 0xFFFF, the information size 38, then the key
  // low byte first.
  EXPECT_EQ((std::vector<std::uint8_t>{1, 0, 0xFF, 0xFF, 38, 0, 0x78, 0x56, 0x34, 0x12}),
            std::vector<std::uint8_t>(built.bytes.begin() + 6, built.bytes.begin() + 16));
  // A count that does not fit: the entries given and the CRC behind them.
  const std::vector<std::uint8_t>& block = built.plainBlocks[4];
  EXPECT_EQ(7u, be(block, 0, 2));
  // Only the 3 given entries are written, with the CRC right behind them: 8 + 3 × 128 + 2 = 394.
  ASSERT_EQ(8u + 3 * 128 + 2, block.size());
  EXPECT_EQ(crcOver(readers::kCrc16Start, block, 0, block.size() - 2), storedCrc(block, block.size() - 2));

  // truncatedInBlock keeps the first 5 bytes of block 2; truncatedInDirectory keeps 20 bytes after
  // the header.
  EXPECT_EQ(built.blockOffsets[2] + 5, truncatedInBlock(built, 2, 5).size());
  EXPECT_EQ(kTealHeaderSize + 20, truncatedInDirectory(built, 20).size());
}

}  // namespace
}  // namespace qm::testsupport
