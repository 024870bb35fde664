// Opening fixed-layout files through the exports: the status of each kind
// of refusal, both byte orders, CRC mismatches, extension sections, and the
// handles every export must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/sorrel/tests/sorrel_test_files.h"
#include "testsupport/guarded_text.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::Image;
using testsupport::Order;
using testsupport::SorrelExtension;
using testsupport::SorrelFileDescription;
using test::OpenedFile;
using test::imageOf;
using test::openStatus;

// Three channels of twelve samples, plus one extension section of each kind the tests read: two
// host names, a tag list of kind 1, a number list of kind 2 and four alarm-level colours.
SorrelFileDescription withAllExtensions() {
  SorrelFileDescription d = testsupport::sorrelSample(3, 12);
  SorrelExtension host;
  host.type = SorrelExtension::Type::HostNames;
  host.hostNames = {"host-a", "host-b"};
  SorrelExtension tags;
  tags.type = SorrelExtension::Type::TagList;
  tags.listKind = 1;
  tags.tags = {{0, 1, "tag one"}, {0, 2, "tag two"}};
  // The number list copies the tag section and changes only its kind and entries, so the kind
  // alone decides which lookup it fills.
  SorrelExtension numbers = tags;
  numbers.listKind = 2;
  numbers.tags = {{0, 2, "no two"}};
  SorrelExtension colours;
  colours.type = SorrelExtension::Type::Colours;
  colours.colours = {0xFF0000, 0x00FF00, 0, 0x12345678};
  d.extensions = {host, tags, numbers, colours};
  return d;
}

TEST(SorrelOpen, StatusOfEachRefusal) {
  const auto sample = testsupport::buildSorrelFixedFile(withAllExtensions());
  const Image good = sample.bytes;
  // Byte offsets of each section in the built image, used by the cases that patch single bytes or
  // words.
  const auto& at = sample.layout;
  // Each case pairs an image with the file name it is opened under and the status the open must
  // return.
  struct Case {
    const char* label;
    Image image;
    const char* name;
    std::int32_t expected;
  };
  // Each call rebuilds the full description, applies one change and builds a fresh image, so no
  // two cases share an edit.
  auto changed = [](const std::function<void(SorrelFileDescription&)>& change) {
    SorrelFileDescription d = withAllExtensions();
    change(d);
    return imageOf(d);
  };
  // Name checks give CANNOT_OPEN, content the reader will not accept gives NOT_SUPPORTED, and
  // bytes missing from the file give READ_ERROR. The extension is matched without regard to case,
  // and a bare "vad" with no dot is refused.
  const Case cases[] = {
      {"sound file", good, "rec.vad", SORREL_STATUS_OK},
      {"upper-case extension", good, "REC.VAD", SORREL_STATUS_OK},
      {"event extension", good, "rec.Vae", SORREL_STATUS_OK},
      {"other extension", good, "rec.txt", SORREL_STATUS_CANNOT_OPEN},
      {"no extension", good, "vad", SORREL_STATUS_CANNOT_OPEN},
      {"bad tag", testsupport::withByte(good, 0, 'X'), "rec.vad", SORREL_STATUS_NOT_SUPPORTED},
      {"byte 4 not zero", testsupport::withByte(good, 4, 1), "rec.vad", SORREL_STATUS_NOT_SUPPORTED},
      {"class word without bit 0", changed([](auto& d) { d.classWord = 0x3000002; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"class word without bit 25", changed([](auto& d) { d.classWord = 0x1000001; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"common version", changed([](auto& d) { d.commonVersion = 0x2010200; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"common version low byte ignored", changed([](auto& d) { d.commonVersion = 0x20101FF; }), "rec.vad",
       SORREL_STATUS_OK},
      {"common length not 216", changed([](auto& d) { d.commonLength = 220; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"channel table version", changed([](auto& d) { d.channelTableVersion = 0x1010100; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"group table version", changed([](auto& d) { d.groupTableVersion = 0x1000100; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"message table version", changed([](auto& d) { d.messageTableVersion = 0x1000200; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"batch version", changed([](auto& d) { d.batchVersion = 0x1000100; }), "rec.vad", SORREL_STATUS_NOT_SUPPORTED},
      {"extension version", changed([](auto& d) { d.extensions[0].version = 0x1000100; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"sample information version", changed([](auto& d) { d.sampleInfoVersion = 0x1000100; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"alarm table version", changed([](auto& d) { d.alarmTableVersion = 0x1000200; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"data table version", changed([](auto& d) { d.dataTableVersion = 0x1000100; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"channel count beyond its section",
       testsupport::withSectionWord(good, Order::Little, at.channelTable, 12, 4), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"message count beyond its section",
       testsupport::withSectionWord(good, Order::Little, at.messageTable, 12, 1), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"alarm-state entries beyond their section",
       testsupport::withSectionWord(good, Order::Little, at.sampleInfo, 72, 7, 8), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"data records beyond their table",
       testsupport::withSectionWord(good, Order::Little, at.sampleInfo, 64, 13, 8), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"data table head only", testsupport::withSectionWord(good, Order::Little, at.sampleInfo, 64, 0, 8), "rec.vad",
       SORREL_STATUS_OK},
      {"byte 5 and 7 any value", testsupport::withCommonByte(testsupport::withCommonByte(good, 5, 0xFF), 7, 0x80),
       "rec.vad", SORREL_STATUS_OK},
      {"host names of no bytes", changed([](auto& d) { d.extensions[0].entryLength = 0; }), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"description rows of no width",
       changed([](auto& d) {
         // A description table whose two rows have no width makes the whole open fail with
         // NOT_SUPPORTED.
         SorrelExtension table;
         table.type = SorrelExtension::Type::Descriptions;
         table.rows = {{}, {}};
         d.extensions.push_back(table);
       }),
       "rec.vad", SORREL_STATUS_NOT_SUPPORTED},
      {"extension size below its head", testsupport::withByte(good, at.extensions, 15), "rec.vad",
       SORREL_STATUS_NOT_SUPPORTED},
      {"size word past the end", testsupport::withByte(good, at.alarmTable + 3, 0x7F), "rec.vad",
       SORREL_STATUS_READ_ERROR},
      {"cut inside the common record", testsupport::truncatedAt(good, 100), "rec.vad", SORREL_STATUS_READ_ERROR},
      {"cut inside the data", testsupport::truncatedAt(good, good.size() - 5), "rec.vad", SORREL_STATUS_READ_ERROR},
      {"empty file", {}, "rec.vad", SORREL_STATUS_READ_ERROR},
      {"group table byte changed", testsupport::withFlippedByte(good, at.groupTable + 40), "rec.vad",
       SORREL_STATUS_OK},
  };
  // Some cases carry rules of their own. The class word needs both bit 0 and bit 25: 0x3000002
  // lacks bit 0 and 0x1000001 lacks bit 25. The common version 0x20101FF passes where 0x2010200
  // fails, so its lowest byte is not compared. A data record count of 13 over twelve samples is
  // refused, while 0 is accepted. A changed group table byte still opens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.expected, openStatus(c.image, c.name));
  }
}

TEST(SorrelOpen, MissingFileNullPathAndNullHandlePointer) {
  std::uint32_t handle = 99;
  // A failed open writes 0 into the handle, even though it held 99 before.
  EXPECT_EQ(SORREL_STATUS_CANNOT_OPEN, DllSorrelOpenReadFile("/nonexistent/rec.vad", &handle));
  EXPECT_EQ(0u, handle);
  EXPECT_EQ(SORREL_STATUS_CANNOT_OPEN, DllSorrelOpenReadFile(nullptr, &handle));

  testsupport::TempDir dir;
  const auto path = dir / "rec.vad";
  testsupport::writeImage(path, imageOf(testsupport::sorrelSample()));
  // A null handle pointer does not stop a good file from opening.
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelOpenReadFile(path.c_str(), nullptr));
  // Directories are refused, both under a plain name and under one ending in .vad.
  EXPECT_EQ(SORREL_STATUS_CANNOT_OPEN, DllSorrelOpenReadFile(dir.path().c_str(), &handle));  // a folder
  std::filesystem::create_directory(dir / "folder.vad");
  EXPECT_EQ(SORREL_STATUS_CANNOT_OPEN, DllSorrelOpenReadFile((dir / "folder.vad").c_str(), &handle));
}

TEST(SorrelOpen, CrcMismatchShowsOnlyInTheFlag) {
  const auto sample = testsupport::buildSorrelFixedFile(withAllExtensions());
  // A flipped byte in the common record, the group table, an extension section or the data records
  // still lets the file open. The damage shows only in the CRC flag, the last output of
  // DllSorrelGetCommonInfo.
  for (std::size_t at : {std::size_t{100}, sample.layout.groupTable + 40, sample.layout.extensions + 40,
                         sample.layout.dataRecords + 9}) {
    SCOPED_TRACE(at);
    const Image image = testsupport::withFlippedByte(sample.bytes, at, 0x01);
    OpenedFile file(image);
    ASSERT_EQ(SORREL_STATUS_OK, file.status());
    std::int32_t crc = -1;
    EXPECT_EQ(SORREL_STATUS_OK,
              DllSorrelGetCommonInfo(file.handle(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &crc));
    EXPECT_EQ(1, crc);
  }
  // The unaltered image reports 0 for the same flag.
  OpenedFile sound(sample.bytes);
  std::int32_t crc = -1;
  DllSorrelGetCommonInfo(sound.handle(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &crc);
  EXPECT_EQ(0, crc);
}

// Everything a file hands out, gathered through the exports.
struct Readout {
  // Stays -1 only if the helper never stores the open status.
  std::int32_t status = -1;
  // Every text buffer is appended at full width, terminator and trailing bytes included, so
  // differences past the text count too.
  std::string texts;
  // Statuses and output words, in the order the calls were made.
  std::vector<std::int64_t> numbers;
  std::vector<double> reals;
};

// Opens the image and runs each read export over fixed indices, appending results in a fixed
// order. Two readouts can then be compared element by element.
Readout readAll(const Image& image) {
  OpenedFile file(image);
  Readout r;
  r.status = file.status();
  const std::uint32_t h = file.handle();
  std::int32_t w[16] = {};
  char t[8][128] = {};
  double d[8] = {};
  // Records one call: its status, the first `words` output words, all eight text buffers and all
  // eight reals. It then zeroes them all, so every call starts from the same state.
  auto take = [&](std::int32_t status, int words) {
    r.numbers.push_back(status);
    r.numbers.insert(r.numbers.end(), w, w + words);
    for (auto& text : t) r.texts.append(text, sizeof text);
    r.reals.insert(r.reals.end(), d, d + 8);
    std::memset(w, 0, sizeof w);
    std::memset(t, 0, sizeof t);
    std::memset(d, 0, sizeof d);
  };
  // The words are passed out of order: w[1] goes last and w[3] is never passed. w[3] and w[13] to
  // w[15] stay zero, so recording sixteen words only adds zeros for them.
  take(DllSorrelGetCnctInfo(h, t[0], &w[0], &w[2], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9], &w[10], &w[11], &w[12],
                            &w[1]), 16);
  take(DllSorrelGetCommonInfo(h, t[0], &w[0], &w[1], &w[2], &w[3], t[1], &w[4], &w[5]), 6);
  take(DllSorrelGetSampleDataInfo(h, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]), 8);
  take(DllSorrelGetBatchInfo(h, &w[0], &w[1], t[0], t[1], &w[2]), 3);
  take(DllSorrelGetBatchNames(h, t[0], &w[0], &w[1]), 2);
  take(DllSorrelGetChannelNumInfo(h, &w[0], &w[1], &w[2], &w[3]), 4);
  take(DllSorrelGetGroupNumInfo(h, &w[0], &w[1]), 2);
  take(DllSorrelGetHostName(h, t[0]), 0);
  for (int level = 0; level < 4; ++level) take(DllSorrelGetAlarmLevelColor(h, level, &w[0]), 1);
  for (int c = 0; c < 3; ++c) {
    take(DllSorrelGetChannelInfo(h, c, &w[0], &w[1], t[0], t[1], t[2], &w[2], &d[0], &d[1], &w[3], &w[4], &w[5],
                                 &w[6], &w[7]), 8);
    take(DllSorrelGetTag(h, c, t[0]), 0);
    take(DllSorrelGetTagNo(h, c, t[0]), 0);
    std::int16_t values[24] = {};
    // Reads twelve samples from position 0 with value index 1. The buffer holds 24, but only the
    // first 12 are recorded.
    take(DllSorrelGetShortData(h, c, 0, 1, 12, values, &w[0], &w[1]), 2);
    r.numbers.insert(r.numbers.end(), values, values + 12);
    std::uint8_t bits[12] = {};
    take(DllSorrelGetAlarmData(h, c, 0, 12, bits), 0);
    r.numbers.insert(r.numbers.end(), bits, bits + 12);
  }
  take(DllSorrelGetGroupInfo(h, 0, t[0], &w[0], &w[1], &w[2]), 3);
  take(DllSorrelGetGroupChInfo(h, 0, 1, &w[0], &w[1], &d[0], &d[1], &w[2], &w[3], &w[4], &w[5], &d[2], &d[3], &w[6],
                               &w[7], &w[8]), 9);
  for (int m = 0; m < 2; ++m) {
    // Indices 0 and 1 cover both copies of the message stored by twinRecording.
    take(DllSorrelGetMessage(h, m, &w[0], t[0], &w[1], t[1], &w[2], &w[3], &w[5], &w[6], &w[7], &w[8]), 9);
  }
  // Three event indices are asked for against the two alarm records twinRecording stores, so the
  // answer past the last one is compared as well.
  for (int a = 0; a < 3; ++a) {
    take(DllSorrelGetAlarmEventData(h, a, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6]), 7);
  }
  for (int c = 0; c < 3; ++c) take(DllSorrelGetBatchComment(h, c, &w[0], &w[1], t[0], t[1]), 2);
  for (int b = 0; b < 8; ++b) take(DllSorrelGetBatchDescription(h, b, t[0], t[1]), 0);
  // The count and flag exports return their answer directly instead of a status, so it goes
  // straight onto the list.
  r.numbers.push_back(DllSorrelGetBatchDescriptionNum(h));
  r.numbers.push_back(DllSorrelGetTagExFlag(h));
  r.numbers.push_back(DllSorrelGetTagNoExFlag(h));
  return r;
}

// The twins differ only in byte order and time form, so every multi-byte field has to be turned
// the right way for the readouts to match.
SorrelFileDescription twinRecording(Order order, std::uint16_t timeForm) {
  SorrelFileDescription d = withAllExtensions();
  d.order = order;
  d.timeForm = timeForm;
  // A 4-byte channel beside 2-byte ones makes the twins cover both sample widths.
  d.channels[1].flags = 0x4;  // a 4-byte channel
  // Values start near -70000 and step by 65537 per channel, so both 16-bit halves of a word change
  // from channel to channel. For example, channel 1, position 2, k 0 gives -70000 + 65537 + 6 =
  // -4457.
  d.value = [](std::size_t c, std::int32_t p, int k) { return static_cast<std::int32_t>(-70000 + c * 65537 + p * 3 + k); };
  d.channels[0].initialStates = {1, 0, 1, 0};
  d.groups[0].marks[0] = {1, 50};
  testsupport::SorrelMessage m;
  m.sample = 103;
  m.text = "message";
  m.user = "user";
  m.groupMask = 0x1;
  // Two identical messages at sample 103, each with group mask 1.
  d.messages = {m, m};
  d.batch.present = 1;
  d.batch.name = "batch";
  d.batch.comments[1].text = "comment";
  // Two alarm records on channel 2: one at sample 102, and one at 105 with status 2.
  testsupport::SorrelAlarm on, off;
  on.sample = 102;
  off.sample = 105;
  off.status = 2;
  on.channel = off.channel = 2;
  d.alarms = {on, off};
  return d;
}

TEST(SorrelOpen, BigAndLittleEndianTwinsReadAlike) {
  for (std::uint16_t timeForm : {0, 1}) {
    SCOPED_TRACE(timeForm);
    const Readout little = readAll(imageOf(twinRecording(Order::Little, timeForm)));
    const Readout big = readAll(imageOf(twinRecording(Order::Big, timeForm)));
    ASSERT_EQ(SORREL_STATUS_OK, little.status);
    ASSERT_EQ(SORREL_STATUS_OK, big.status);
    // Numbers, texts and reals are compared whole, so one mismatched status, word, byte or real
    // fails the test.
    EXPECT_EQ(little.numbers, big.numbers);
    EXPECT_EQ(little.texts, big.texts);
    EXPECT_EQ(little.reals, big.reals);
  }
}

TEST(SorrelOpen, ByteOrderByteOfTwoMeansBigEndian) {
  const Image big = imageOf(twinRecording(Order::Big, 1));
  // Whatever the builder writes at common byte 6 for big-endian, forcing that byte to 2 must give
  // the same numbers.
  EXPECT_EQ(readAll(big).numbers, readAll(testsupport::withCommonByte(big, 6, 2)).numbers);
}

TEST(SorrelOpen, WithoutExtensionsTheListsAreAbsent) {
  SorrelFileDescription d = withAllExtensions();
  d.withExtensions = false;
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  // Both tag flags answer 3 when the file has no extension sections.
  EXPECT_EQ(3, DllSorrelGetTagExFlag(file.handle()));
  EXPECT_EQ(3, DllSorrelGetTagNoExFlag(file.handle()));
  testsupport::GuardedText name(SORREL_HOST_NAME_SIZE);
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetHostName(file.handle(), name.data()));
  // With no extension sections the description count is 8, and the host name and colour lookups
  // answer NOT_FOUND.
  EXPECT_EQ(8, DllSorrelGetBatchDescriptionNum(file.handle()));
  std::int32_t colour = -1;
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetAlarmLevelColor(file.handle(), 0, &colour));
  // A failed colour lookup leaves its output at -1.
  EXPECT_EQ(-1, colour);
}

TEST(SorrelOpen, UnknownSectionsAndTagKindsAreSkipped) {
  SorrelFileDescription d = withAllExtensions();
  SorrelExtension unknown;
  // The reader has to step over 37 filler bytes of a section it does not know to reach the
  // sections after it.
  unknown.unknownBody = std::vector<std::uint8_t>(37, 0xEE);
  unknown.version = 0x7F000000;  // not tested for a section that is skipped
  SorrelExtension kind3;
  kind3.type = SorrelExtension::Type::TagList;
  kind3.listKind = 3;
  kind3.tags = {{0, 1, "never"}};
  // Both are placed ahead of the known sections, so the reader must pass them before finding
  // those.
  d.extensions.insert(d.extensions.begin(), {unknown, kind3});
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  testsupport::GuardedText text(SORREL_TAG_LIST_TEXT_SIZE);
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetTag(file.handle(), 0, text.data()));
  EXPECT_EQ("tag one", text.text());
  // The kind-3 list names channel 0 but is skipped. The kind-2 list names only entry {0, 2}, so
  // channel 0 has no number while channel 1 gets "no two".
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetTagNo(file.handle(), 0, text.data()));
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetTagNo(file.handle(), 1, text.data()));
  EXPECT_EQ("no two", text.text());
  testsupport::GuardedText host(SORREL_HOST_NAME_SIZE);
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetHostName(file.handle(), host.data()));
  // Of the two host names, only the first is returned.
  EXPECT_EQ("host-a", host.text());
}

// Every export with a handle: 1 (the count exports 0) and no output touched.
void expectRefused(std::uint32_t h) {
  // Sentinels are 0x5A5A5A5A words, '#' texts, zero reals and bytes of 7, so any write by a
  // refused call shows up.
  constexpr std::int32_t kUntouched = 0x5A5A5A5A;
  std::int32_t w[16];
  std::fill(std::begin(w), std::end(w), kUntouched);
  char t[4][80];
  std::memset(t, '#', sizeof t);
  double d[4] = {};
  std::uint8_t bytes[4] = {7, 7, 7, 7};
  // The status of every handle-taking export that reports one. The three count and flag exports
  // are checked separately below.
  const std::int32_t statuses[] = {
      DllSorrelGetCnctInfo(h, t[0], &w[0], &w[2], &w[4], &w[5], &w[6], &w[7], &w[8], &w[9], &w[10], &w[11], &w[12],
                           &w[1]),
      DllSorrelGetCommonInfo(h, t[0], &w[0], &w[1], &w[2], &w[3], t[1], &w[4], &w[5]),
      DllSorrelGetSampleDataInfo(h, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7]),
      DllSorrelGetBatchInfo(h, &w[0], &w[1], t[0], t[1], &w[2]),
      DllSorrelGetBatchNames(h, t[0], &w[0], &w[1]),
      DllSorrelGetBatchDescription(h, 0, t[0], t[1]),
      DllSorrelGetBatchComment(h, 0, &w[0], &w[1], t[0], t[1]),
      DllSorrelGetMessageNum(h, &w[0]),
      DllSorrelGetMessage(h, 0, &w[0], t[0], &w[1], t[1], &w[2], &w[3], &w[5], &w[6], &w[7], &w[8]),
      DllSorrelGetGroupNumInfo(h, &w[0], &w[1]),
      DllSorrelGetGroupInfo(h, 0, t[0], &w[0], &w[1], &w[2]),
      DllSorrelGetGroupChInfo(h, 0, 0, &w[0], &w[1], &d[0], &d[1], &w[2], &w[3], &w[4], &w[5], &d[2], &d[3], &w[6],
                              &w[7], &w[8]),
      DllSorrelGetChannelNumInfo(h, &w[0], &w[1], &w[2], &w[3]),
      DllSorrelGetChannelInfo(h, 0, &w[0], &w[1], t[0], t[1], t[2], &w[2], &d[0], &d[1], &w[3], &w[4], &w[5], &w[6],
                              &w[7]),
      DllSorrelGetAlarmData(h, 0, 0, 1, bytes),
      DllSorrelGetAlarmEventData(h, 0, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6]),
      DllSorrelGetShortData(h, 0, 0, 0, 1, bytes, &w[0], &w[1]),
      DllSorrelGetLongData(h, 0, 0, 0, 1, bytes, &w[0], &w[1]),
      DllSorrelGetHostName(h, t[0]),
      DllSorrelGetTagNo(h, 0, t[0]),
      DllSorrelGetTag(h, 0, t[0]),
      DllSorrelGetAlarmLevelColor(h, 0, &w[0]),
      DllSorrelGetLoginUserNum(h, &w[0]),
      DllSorrelGetLoginUserInfo(h, 0, &w[0], &w[1], t[0], t[1], t[2], &w[2], &w[3], &w[4]),
      DllSorrelGetSignatureNum(h, &w[0]),
      DllSorrelGetSignatureInfo(h, 0, &w[0], t[0], t[1], &w[1], &w[2]),
      DllSorrelGetLogNum(h, &w[0]),
      DllSorrelGetLogInfo(h, 0, &w[0], &w[1], &w[2], &w[3], &w[4], t[0], &w[5], &w[6], t[1], &w[7]),
      DllSorrelGetSubLogInfo(h, 0, 0, &w[0], t[0]),
      DllSorrelGetProcessType(h, &w[0]),
  };
  for (std::size_t i = 0; i < std::size(statuses); ++i) EXPECT_EQ(SORREL_STATUS_NO_FILE, statuses[i]) << "export " << i;
  // These three return their value directly. Here they answer 0, where a reader on which nothing
  // was opened answers 1.
  EXPECT_EQ(0, DllSorrelGetBatchDescriptionNum(h));
  EXPECT_EQ(0, DllSorrelGetTagNoExFlag(h));
  EXPECT_EQ(0, DllSorrelGetTagExFlag(h));
  // No output of any refused call may have been written.
  for (std::int32_t v : w) EXPECT_EQ(kUntouched, v);
  for (auto& text : t) EXPECT_EQ(std::string(sizeof text, '#'), std::string(text, sizeof text));
  for (double v : d) EXPECT_EQ(0.0, v);
  for (std::uint8_t b : bytes) EXPECT_EQ(7, b);
}

TEST(SorrelOpen, NullClosedAndForgedHandlesAreRefusedByEveryExport) {
  {
    SCOPED_TRACE("null");
    expectRefused(0);
  }
  std::uint32_t closed = 0;
  {
    OpenedFile file(imageOf(testsupport::sorrelSample()));
    ASSERT_EQ(SORREL_STATUS_OK, file.status());
    // The live handle is kept so it can be tried again after the file closes at the end of this
    // block.
    closed = file.handle();
    SCOPED_TRACE("forged");
    // One bit flipped, the next number, and all bits set are each refused while the real file is
    // still open.
    expectRefused(closed ^ 0x10000);
    expectRefused(closed + 1);
    expectRefused(0xFFFFFFFF);
  }
  SCOPED_TRACE("closed");
  // The same handle value is refused once its file has been closed.
  expectRefused(closed);
  std::uint32_t none = 0;
  // Closing through a handle that holds 0, or through a null pointer, is accepted and leaves the 0
  // in place.
  DllSorrelCloseFile(&none);
  DllSorrelCloseFile(nullptr);
  EXPECT_EQ(0u, none);
}

TEST(SorrelOpen, BlockOperationsAreNotOfferedForFixedFiles) {
  // A fixed-layout image, opened under a .vae name.
  OpenedFile file(imageOf(testsupport::sorrelSample()), "rec.vae");
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  const std::uint32_t h = file.handle();
  std::int32_t w[8] = {3, 3, 3, 3, 3, 3, 3, 3};
  char t[2][80] = {};
  EXPECT_EQ(SORREL_STATUS_NOT_SUPPORTED, DllSorrelGetLoginUserNum(h, &w[0]));
  EXPECT_EQ(SORREL_STATUS_NOT_SUPPORTED, DllSorrelGetLoginUserInfo(h, 0, &w[0], &w[1], t[0], t[1], t[1], &w[2], &w[3], &w[4]));
  EXPECT_EQ(SORREL_STATUS_NOT_SUPPORTED, DllSorrelGetSignatureNum(h, &w[0]));
  EXPECT_EQ(SORREL_STATUS_NOT_SUPPORTED, DllSorrelGetSignatureInfo(h, 0, &w[0], t[0], t[1], &w[1], &w[2]));
  EXPECT_EQ(SORREL_STATUS_NOT_SUPPORTED, DllSorrelGetLogNum(h, &w[0]));
  EXPECT_EQ(SORREL_STATUS_NOT_SUPPORTED,
            DllSorrelGetLogInfo(h, 0, &w[0], &w[1], &w[2], &w[3], &w[4], t[0], &w[5], &w[6], t[1], &w[7]));
  EXPECT_EQ(SORREL_STATUS_NOT_SUPPORTED, DllSorrelGetSubLogInfo(h, 0, 0, &w[0], t[0]));
  EXPECT_EQ(SORREL_STATUS_NOT_SUPPORTED, DllSorrelGetProcessType(h, &w[0]));
  // None of the refused calls wrote to its outputs.
  for (std::int32_t v : w) EXPECT_EQ(3, v);
}

}  // namespace
}  // namespace qm::readers::sorrel
