// What the parse accepts and refuses, for both builds, and where it finds
// the CRC words.
#include <gtest/gtest.h>

#include "readers/dataimage/data_image_parser.h"
#include "readers/dataimage/tests/sample_images.h"

namespace qm::readers::dataimage {
namespace {

using namespace qm::testsupport;

// Builds a fresh parser for each call, so every status in the tables comes from one parse of one
// image, with no state left from an earlier parse.
int parseWith(const DataImageVariant& variant, const Image& image) {
  CDataImageParser parser(variant);
  return parser.parse(image);
}

// One row of the header table: change edits a copy of the plain spec before the image is built,
// and lumo and teal are the statuses each build must return for the same bytes.
struct HeaderCase {
  const char* label;
  void (*change)(DataImageSpec&);
  int lumo;
  int teal;
};

// Each row changes one or two fields of the plain spec. The rows cover the refused years at both
// ends, 38 and 79, against the accepted 37 and 80; a refused year winning over version 17; kind
// 0x70 accepted by the Lumo build alone; versions 17 and 18 accepted only by the Teal build, whose
// lastVersion is 18 against Lumo's 16; and an empty record list refused only for model 0x20.
TEST(DataImageParse, HeaderChecksOfBothBuilds) {
  const HeaderCase cases[] = {
      {"sound image", [](DataImageSpec&) {}, kImageOk, kImageOk},
      {"upKR", [](DataImageSpec& s) { s.kind = 0x70; }, kImageOk, kImageUnknown},
      {"u@KR", [](DataImageSpec& s) { s.kind = 0x40; }, kImageOk, kImageOk},
      {"unknown kind", [](DataImageSpec& s) { s.kind = 0x50; }, kImageUnknown, kImageUnknown},
      {"unknown model", [](DataImageSpec& s) { s.model = 0x22; }, kImageUnknown, kImageUnknown},
      {"year 38", [](DataImageSpec& s) { s.start[0] = 38; }, kImageBadYear, kImageBadYear},
      {"year 79", [](DataImageSpec& s) { s.start[0] = 79; }, kImageBadYear, kImageBadYear},
      {"year 37", [](DataImageSpec& s) { s.start[0] = 37; }, kImageOk, kImageOk},
      {"year 80", [](DataImageSpec& s) { s.start[0] = 80; }, kImageOk, kImageOk},
      {"year 38 beats version 17", [](DataImageSpec& s) { s.start[0] = 38; s.version = 17; }, kImageBadYear,
       kImageBadYear},
      {"version 17", [](DataImageSpec& s) { s.version = 17; }, kImageUnknown, kImageOk},
      {"version 18", [](DataImageSpec& s) { s.version = 18; }, kImageUnknown, kImageOk},
      {"version 19", [](DataImageSpec& s) { s.version = 19; }, kImageUnknown, kImageUnknown},
      {"no channels", [](DataImageSpec& s) { s.channels.clear(); }, kImageNoChannel, kImageNoChannel},
      {"Vel100P without records", [](DataImageSpec& s) { s.records.clear(); }, kImageOk, kImageOk},
      {"Lumo1000 without records", [](DataImageSpec& s) { s.records.clear(); s.model = 0x20; }, kImageNoRecord,
       kImageNoRecord},
      {"Lumo2000 with records", [](DataImageSpec& s) { s.model = 0x21; }, kImageOk, kImageOk},
      {"file kind 2", [](DataImageSpec& s) { s.fileKind = 2; }, kImageUnknown, kImageUnknown},
  };
  for (const auto& c : cases) {
    DataImageSpec spec = test::plainSpec();
    c.change(spec);
    const Image image = buildDataImage(spec).bytes;
    EXPECT_EQ(parseWith(kLumoVariant, image), c.lumo) << c.label;
    EXPECT_EQ(parseWith(kTealVariant, image), c.teal) << c.label;
  }
}

// The header CRC word follows the directory, so its place moves with the number of entries and
// with the entry width of the version. The parse status stays 0 either way, and only crcStatus
// tells a match from a mismatch.
TEST(DataImageParse, CrcWordsWhereTheDirectoryEnds) {
  // Eight short entries: header CRC at 274, channel table at 276.
  DataImageSpec spec = test::plainSpec();
  // Eight entries with a count of 0 and no records do nothing but lengthen the directory.
  for (int i = 0; i < 8; ++i) spec.blocks.push_back({0x77, 0, {}});
  const BuiltDataImage built = buildDataImage(spec);
  ASSERT_EQ(built.directoryEnd + 2, 274u);
  CDataImageParser parser(kLumoVariant);
  ASSERT_EQ(parser.parse(built.bytes), kImageOk);
  EXPECT_EQ(parser.crcStatus(), kCrcMatch);
  EXPECT_EQ(parser.parse(withFlippedByte(built.bytes, 274, 0x01)), kImageOk);
  EXPECT_EQ(parser.crcStatus(), kCrcMismatch);

  // Version 18: directory at 220, long entries.
  spec.version = 18;
  const BuiltDataImage v18 = buildDataImage(spec);
  // Each version 18 entry takes 16 bytes, so eight entries end the directory at 220 + 128 = 348.
  ASSERT_EQ(v18.directoryEnd, 220u + 16 * 8);
  CDataImageParser teal(kTealVariant);
  ASSERT_EQ(teal.parse(v18.bytes), kImageOk);
  EXPECT_EQ(teal.crcStatus(), kCrcMatch);
  // 348 + 2 = 350 sits in the same place relative to the directory end as 274 did for version 16.
  EXPECT_EQ(teal.parse(withFlippedByte(v18.bytes, 220 + 16 * 8 + 2, 0x01)), kImageOk);
  EXPECT_EQ(teal.crcStatus(), kCrcMismatch);
}

// A flipped byte in the data area shows up as a mismatch in crcStatus and in BasicInfo, yet parse
// and the record queries still return status 0 and a full run.
TEST(DataImageParse, BodyCrcDamageLeavesEveryQueryAnswering) {
  const BuiltDataImage built = buildDataImage(test::everyBlockSpec());
  Image damaged = withFlippedByte(built.bytes, built.dataArea + 1, 0x10);
  CDataImageParser parser(kLumoVariant);
  ASSERT_EQ(parser.parse(damaged), kImageOk);
  EXPECT_EQ(parser.crcStatus(), kCrcMismatch);
  BasicInfo basic;
  EXPECT_EQ(parser.getBasicInfo(basic), kImageOk);
  EXPECT_EQ(basic.crcStatus, kCrcMismatch);
  MessageInfo message;
  EXPECT_EQ(parser.getMessageInfo(0, message), kImageOk);
  std::int16_t values[6];
  EXPECT_EQ(parser.getData(0, 0, 6, nullptr, values), 6);
}

TEST(DataImageParse, BoundsOfHeaderDirectoryAndRecords) {
  const BuiltDataImage built = buildDataImage(test::plainSpec());
  const std::size_t d = built.directoryEnd;
  // Every case except the truncation and the channel-table one goes through resealedDataImage with
  // the directory end, so its CRC words match again and the changed bound is its one difference
  // from a sound image. An oldest slot equal to the number of records kept lies one past the last
  // slot.
  struct Case {
    const char* label;
    Image image;
  } cases[] = {
      {"shorter than the header", truncatedAt(built.bytes, 207)},
      {"directory past the end", resealedDataImage(withWord16(built.bytes, 206, 0x4000), d)},
      {"channel table past the end", withWord16(built.bytes, 82, 0x7000)},
      {"record size 0", resealedDataImage(withWord16(built.bytes, 84, 0), d)},
      {"negative record size", resealedDataImage(withWord16(built.bytes, 84, 0xFFFE), d)},
      {"oldest slot at records kept", resealedDataImage(withWord32(built.bytes, 96, 3), d)},
      {"value outside its record", resealedDataImage(withWord16(built.bytes, d + 4 + 14, 1), d)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseWith(kLumoVariant, c.image), kImageUnknown) << c.label;
    EXPECT_EQ(parseWith(kTealVariant, c.image), kImageUnknown) << c.label;
  }
}

// checkHeader reads only a span of kHeaderSize bytes and fills ConnectInfo from it, so the values
// below are found without a directory, a channel table or any records.
TEST(DataImageParse, HeaderOnlyCheck) {
  DataImageSpec spec = test::plainSpec();
  spec.totalSamples = 9;
  spec.count60 = 4;
  spec.count64 = 77;
  spec.stopReason = 6;
  spec.startReason = 8;
  spec.byte72 = 5;
  const Image image = buildDataImage(spec).bytes;
  ConnectInfo info;
  ASSERT_EQ(CDataImageParser::checkHeader(kLumoVariant, {image.data(), kHeaderSize}, info), kImageOk);
  EXPECT_EQ(info.serial, "SN0001");
  EXPECT_EQ(info.count60Marker, 5u);
  EXPECT_EQ(info.count64, 77u);
  EXPECT_EQ(info.typeWord, 0x07010001);
  EXPECT_EQ(info.startReason, 8);
  EXPECT_EQ(info.stopReason, 6);
  EXPECT_EQ(info.byte72, 5);
  EXPECT_EQ(info.last.seconds - info.first.seconds, 2u);

  // typeWord is preset to 99 so the test can see that a refused header leaves the output as it
  // was.
  ConnectInfo untouched;
  untouched.typeWord = 99;
  // A 100-byte span is shorter than the header.
  EXPECT_EQ(CDataImageParser::checkHeader(kLumoVariant, {image.data(), 100}, untouched), kImageUnknown);
  spec.fileKind = 3;
  const Image badKind = buildDataImage(spec).bytes;
  // File kind 3 is refused by the header check alone, as file kind 2 is by the full parse.
  EXPECT_EQ(CDataImageParser::checkHeader(kLumoVariant, {badKind.data(), kHeaderSize}, untouched), kImageUnknown);
  EXPECT_EQ(untouched.typeWord, 99);
}

}  // namespace
}  // namespace qm::readers::dataimage
