// Containers opened through the exports: statuses, block mask, CRC status,
// the signature and log queries, combine mapping and keyed containers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/teal_file_access.h"
#include "testsupport/guarded_text.h"
#include "testsupport/teal_container_builder.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::teal {
namespace {

namespace ts = qm::testsupport;
using ts::GuardedText;
using ts::TealContainerDescription;

// Sentinel stored in outputs before a call, so a test can tell that the call left them unwritten.
constexpr std::int32_t kUntouched = 0x5A5A5A5A;

// Writes described containers into a per-test temporary directory and opens them through the
// exports.
class TealReader : public ::testing::Test {
 protected:
  std::string write(const TealContainerDescription& d, const char* name = "file.vbe") {
    const auto path = dir_ / name;
    ts::writeTealContainer(path, d);
    return path.string();
  }
  std::string writeBytes(const ts::Image& image, const char* name) {
    const auto path = dir_ / name;
    ts::writeImage(path, image);
    return path.string();
  }
  // Expects the open to succeed. handle starts at 0, and a failed open also leaves 0, as
  // OpenStatuses checks, so later queries then see a dead handle.
  std::uint32_t open(const std::string& path, std::int32_t* mask = nullptr) {
    std::uint32_t handle = 0;
    EXPECT_EQ(TEAL_STATUS_OK, DllTealopenReadFile(path.c_str(), mask, &handle));
    return handle;
  }
  // The values of one column, read through the export.
  std::vector<std::uint16_t> values(std::uint32_t handle, std::int32_t column, std::int32_t first,
                                    std::int32_t count) {
    // Prefilled with 0xEEEE so unwritten slots stand out, then cut down to the count the export
    // reports. This relies on written being set whenever the status is ok.
    std::vector<std::uint16_t> out(static_cast<std::size_t>(count), 0xEEEE);
    std::int32_t written = -1;
    EXPECT_EQ(TEAL_STATUS_OK,
              DllTealgetMeasData(handle, column, first, count, nullptr, nullptr, out.data(), &written));
    out.resize(static_cast<std::size_t>(written));
    return out;
  }
  ts::TempDir dir_;
};

// Shorthand for building one block of the given type and body.
ts::TealBlockSpec block(std::uint32_t type, ts::TealBlockBody body) { return ts::tealBlock(type, std::move(body)); }

TEST_F(TealReader, OpenStatuses) {
  // The sample's built bytes, so cases can cut or flip the file at its known offsets.
  const ts::TealContainer sample = ts::buildTealContainer(ts::tealContainerSample());
  auto with = [](auto change) {
    TealContainerDescription d = ts::tealContainerSample();
    change(d);
    return d;
  };
  // Moves the offset of the given directory entry far past any file end, so reading that block
  // fails.
  auto beyond = [&](std::size_t entry) {
    return with([entry](TealContainerDescription& d) { d.blocks[entry].offset = 0x7FFFFFF0; });
  };
  struct Case {
    const char* label;
    std::string path;
    int status;
  } cases[] = {
      {"sound", write(ts::tealContainerSample(), "sound.vbe"), TEAL_STATUS_OK},
      {"missing", (dir_ / "missing.vbe").string(), TEAL_STATUS_CANNOT_OPEN},
      {"a folder", dir_.path().string(), TEAL_STATUS_CANNOT_OPEN},
      {"format word 2", write(with([](auto& d) { d.formatWord = 2; }), "a.vbe"), TEAL_STATUS_UNKNOWN_FILE},
      {"header little-endian", write(with([](auto& d) { d.headerOrder = ts::Order::Little; }), "b.vbe"),
       TEAL_STATUS_UNKNOWN_FILE},
      {"kind 2", write(with([](auto& d) { d.kind = '2'; }), "c.vbe"), TEAL_STATUS_UNKNOWN_FILE},
      {"lead u@KC", write(with([](auto& d) { d.lead = "u@KC"; }), "d.vbe"), TEAL_STATUS_UNKNOWN_FILE},
      {"negative count", write(with([](auto& d) { d.countWord = -1; }), "e.vbe"), TEAL_STATUS_UNKNOWN_FILE},
      {"area of 37 bytes", write(with([](auto& d) { d.infoSizeWord = 37; }), "f.vbe"), TEAL_STATUS_UNKNOWN_FILE},
      {"header cut", writeBytes(ts::truncatedAt(sample.bytes, 15), "g.vbe"), TEAL_STATUS_CANNOT_READ},
      {"cut inside the directory", writeBytes(ts::truncatedInDirectory(sample, 5), "h.vbe"),
       TEAL_STATUS_CANNOT_READ},
      {"cut inside the area", writeBytes(ts::truncatedAt(sample.bytes, sample.crcOffset), "i.vbe"),
       TEAL_STATUS_CANNOT_READ},
      {"cut inside the last block", writeBytes(ts::truncatedInBlock(sample, sample.directory.size() - 1), "j.vbe"),
       TEAL_STATUS_CANNOT_READ},
      {"signature block past the end", write(beyond(0), "k.vbe"), TEAL_STATUS_CANNOT_READ},
      {"data block past the end", write(beyond(3), "l.vbe"), TEAL_STATUS_CANNOT_READ},
      // Rounded up in 32 bits, this size would be 0.
      {"block size near 2^32", write(with([](auto& d) { d.blocks[8].size = 0xFFFFFFFE; }), "n.vbe"),
       TEAL_STATUS_CANNOT_READ},
      {"data image of no known kind",
       write(with([](auto& d) { d.blocks[3].afterCrc = [](std::vector<std::uint8_t>& b) { b[1] = 'x'; }; }),
             "m.vbe"),
       TEAL_STATUS_UNKNOWN_FILE},
  };
  // For each case, a failed open must zero the handle and leave the mask at the sentinel, while a
  // good open must give a nonzero handle and write the mask.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A nonzero start value shows that a failed open writes the handle rather than leaving it
    // alone.
    std::uint32_t handle = 0xDEAD;
    std::int32_t mask = kUntouched;
    EXPECT_EQ(c.status, DllTealopenReadFile(c.path.c_str(), &mask, &handle));
    EXPECT_EQ(handle == 0, c.status != TEAL_STATUS_OK);
    EXPECT_EQ(mask == kUntouched, c.status != TEAL_STATUS_OK);
    // Close is called for failed cases too, with handle 0.
    DllTealcloseReadFile(handle);
  }
  std::uint32_t handle = 0xDEAD;
  // A null path is treated as cannot-open, and the handle is still zeroed.
  EXPECT_EQ(TEAL_STATUS_CANNOT_OPEN, DllTealopenReadFile(nullptr, nullptr, &handle));
  EXPECT_EQ(0u, handle);
  // Without a place for the handle the file is only checked.
  EXPECT_EQ(TEAL_STATUS_OK, DllTealopenReadFile(cases[0].path.c_str(), nullptr, nullptr));
  // The check-only form still reports the format error of case 3, the file with format word 2.
  EXPECT_EQ(TEAL_STATUS_UNKNOWN_FILE, DllTealopenReadFile(cases[3].path.c_str(), nullptr, nullptr));
}

TEST_F(TealReader, BlockMaskOfTheContainer) {
  TealContainerDescription d;
  d.blocks = {block(ts::kTealSignatureInfoBlock, ts::tealSignatureInfoSample()),
              block(ts::kTealDisplayBlock, ts::TealDataBody{ts::tealDataImageSample(16, true)}),
              block(ts::kTealEventBlock, ts::TealDataBody{ts::tealDataImageSample()})};
  std::int32_t mask = 0;
  const std::uint32_t handle = open(write(d), &mask);
  // The mask is a sum of parts. For kind '1' below, 0x8000000 stands where 0x7000000 stands here.
  EXPECT_EQ(0x7000000 + 0x40000 + 0x10 + 0x02 + 0x01, mask);
  // The first data block is the one read: the display file's two columns per channel.
  std::int32_t cnctMask = 0;
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetCnctInfo(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               &cnctMask, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr, nullptr));
  // The connect info reports the same mask that open wrote.
  EXPECT_EQ(mask, cnctMask);
  // Reads two values of column 1, starting at record 3.
  EXPECT_EQ((std::vector<std::uint16_t>{31, 41}), values(handle, 1, 3, 2));
  DllTealcloseReadFile(handle);

  // A kind '1' container with a raw block, a block of unknown type 42 and a CC block. Only its
  // mask is checked.
  d.kind = '1';
  d.blocks = {block(ts::kTealType8Block, ts::TealRawBody{{1, 2, 3, 4}}), block(42, ts::TealRawBody{{5, 6}}),
              block(ts::kTealCcBlock, ts::tealCcSample())};
  DllTealcloseReadFile(open(write(d, "kind1.vbe"), &mask));
  EXPECT_EQ(0x8000000 + 0x40000 + 0x100 + 0x400, mask);
}

TEST_F(TealReader, TheFirstBlockOfATypeWins) {
  TealContainerDescription d;
  // A second signature information block, with one entry and byte2 0x77, so reading it instead of
  // the first would show in both outputs.
  ts::TealSignatureInfoBody second = ts::tealSignatureInfoSample();
  second.entries.resize(1);
  second.byte2 = 0x77;
  ts::TealLogBody log = ts::tealLogSample();
  log.count = 9;  // a count beyond its block: the CRC status says so
  d.blocks = {block(ts::kTealSignatureInfoBlock, ts::tealSignatureInfoSample()),
              block(ts::kTealSignatureInfoBlock, second), block(99, ts::TealRawBody{{1, 2, 3}}),
              block(ts::kTealLogBlock, log)};
  const std::uint32_t handle = open(write(d));
  std::int32_t count = 0, byte2 = 0;
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetSigninInf(handle, &count, &byte2));
  // A count of 3 and a byte2 other than 0x77 show the first signature block was read.
  EXPECT_EQ(3, count);
  EXPECT_NE(0x77, byte2);
  std::uint32_t entries = 0;
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetOpeLogInf(handle, &entries));
  EXPECT_EQ(5u, entries);  // the entries that fit
  // The log count beyond its block leaves open succeeding but sets the CRC status to 1.
  EXPECT_EQ(1, DllTealgetCrcStatus(handle));
  DllTealcloseReadFile(handle);
}

TEST_F(TealReader, CrcStatus) {
  // Handle 0 is never an open handle, so the answer is -1.
  EXPECT_EQ(-1, DllTealgetCrcStatus(0));
  auto with = [](auto change) {
    // Every case except the damaged area starts from the sample built with this same argument, so
    // it differs from the sound case only by its one change.
    TealContainerDescription d = ts::tealContainerSample(0x12345678);
    change(d);
    return d;
  };
  // Bytes of the sample built without an argument, which the flipped-byte case damages at
  // infoOffset + 20.
  const ts::TealContainer sample = ts::buildTealContainer(ts::tealContainerSample());
  struct Case {
    const char* label;
    std::string path;
    int crcStatus;
  } cases[] = {
      {"sound", write(ts::tealContainerSample(0x12345678), "a.vbe"), 0},
      {"container CRC word", write(with([](auto& d) { d.breakCrc = true; }), "b.vbe"), 1},
      {"damaged area", writeBytes(ts::withFlippedByte(sample.bytes, sample.infoOffset + 20, 0x04), "c.vbe"), 1},
      {"signature information CRC", write(with([](auto& d) { d.blocks[0].breakCrc = true; }), "d.vbe"), 1},
      {"login CRC", write(with([](auto& d) { d.blocks[5].breakCrc = true; }), "e.vbe"), 1},
      {"combine CRC", write(with([](auto& d) { d.blocks[7].breakCrc = true; }), "f.vbe"), 1},
      {"log count beyond its block",
       write(with([](auto& d) { std::get<ts::TealLogBody>(d.blocks[2].body).count = 9; }), "g.vbe"), 1},
      {"data image CRC",
       write(with([](auto& d) { d.blocks[3].afterCrc = [](std::vector<std::uint8_t>& b) { b[b.size() - 5] ^= 1; }; }),
             "h.vbe"),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::uint32_t handle = open(c.path);
    EXPECT_EQ(c.crcStatus, DllTealgetCrcStatus(handle));
    DllTealcloseReadFile(handle);
    // After close, the handle is dead and the CRC query answers -1.
    EXPECT_EQ(-1, DllTealgetCrcStatus(handle));
  }
}

TEST_F(TealReader, ConfigurationFileHasNoData) {
  const std::string path = write(ts::tealConfigFile(ts::tealConfigSample(), '0', "TLCONFIG00000001", 0x0203, 77));
  std::int32_t mask = 0;
  const std::uint32_t handle = open(path, &mask);
  // The mask is 0x7000000 + 0x40000 + 0x08 = 0x7040008.
  EXPECT_EQ(0x7000000 + 0x40000 + 0x08, mask);
  EXPECT_EQ(0, DllTealgetCrcStatus(handle));
  // The sentinel shows that the three run queries below answer no-handle without writing their
  // count.
  std::int32_t written = kUntouched;
  std::uint16_t sample = 0;
  EXPECT_EQ(TEAL_STATUS_NO_HANDLE, DllTealgetMeasData(handle, 0, 0, 1, nullptr, nullptr, &sample, &written));
  EXPECT_EQ(TEAL_STATUS_NO_HANDLE, DllTealgetAlarm(handle, 0, 0, 1, nullptr, &written));
  EXPECT_EQ(TEAL_STATUS_NO_HANDLE, DllTealgetTimes(handle, 0, 1, nullptr, nullptr, &written));
  EXPECT_EQ(kUntouched, written);
  // Reused as the sentinel for the last output of getBasicInfo and the mask output of getCnctInfo.
  // Neither call may write it.
  std::int32_t crc = kUntouched;
  EXPECT_EQ(TEAL_STATUS_NO_HANDLE,
            DllTealgetBasicInfo(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, &crc, nullptr, nullptr));
  EXPECT_EQ(TEAL_STATUS_NO_HANDLE, DllTealgetCnctInfo(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, &crc, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr));
  EXPECT_EQ(kUntouched, crc);
  DllTealcloseReadFile(handle);

  // The same file is opened through the class to read its configuration.
  CDllTealFileAccess reader;
  ASSERT_EQ(TEAL_STATUS_OK, reader.open(path, mask));
  ConfigInfo info;
  ASSERT_EQ(TEAL_STATUS_OK, reader.getConfigInfo(info));
  const ts::TealConfigBody expected = ts::tealConfigSample();
  // For kind '0', typeWord equals the open mask 0x7040008; for other kinds the high part is 0x08
  // instead.
  EXPECT_EQ(expected.kind == '0' ? 0x07040008 : 0x08040008, info.typeWord);
  // The serial is compared against the first 16 characters of the stored one.
  EXPECT_EQ(expected.serial.substr(0, 16), info.serial);
  EXPECT_EQ(expected.word60, info.word60);
  std::int32_t compatibility = 0;
  ASSERT_EQ(TEAL_STATUS_OK, reader.getCompatiID(compatibility));
  EXPECT_EQ(0x0203, compatibility);
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  ASSERT_EQ(TEAL_STATUS_OK, reader.getConfigData(data, size));
  const std::vector<std::uint8_t> stored = ts::tealConfigData(expected);
  // The reported size is two bytes larger than the stored data, and only the stored part is
  // compared.
  ASSERT_EQ(stored.size() + 2, size);
  EXPECT_EQ(0, std::memcmp(stored.data(), data, stored.size()));
  // A configuration file has no user information block.
  EXPECT_EQ(TEAL_STATUS_NO_BLOCK, reader.getUserInfoData(data, size));
}

TEST_F(TealReader, BlockQueriesWithoutTheirBlocks) {
  TealContainerDescription d;
  d.blocks = {block(ts::kTealEventBlock, ts::TealDataBody{ts::tealDataImageSample()})};
  const std::uint32_t handle = open(write(d));
  std::int32_t count = kUntouched, byte2 = kUntouched;
  EXPECT_EQ(TEAL_STATUS_NO_BLOCK, DllTealgetSigninInf(handle, &count, &byte2));
  // Even on NO_BLOCK, the count queries zero their outputs.
  EXPECT_EQ(0, count);
  EXPECT_EQ(0, byte2);
  count = kUntouched;
  EXPECT_EQ(TEAL_STATUS_NO_BLOCK, DllTealgetSigninSts(handle, &count));
  EXPECT_EQ(0, count);
  std::uint32_t logCount = 99;
  EXPECT_EQ(TEAL_STATUS_NO_BLOCK, DllTealgetOpeLogInf(handle, &logCount));
  EXPECT_EQ(0u, logCount);
  std::int32_t first = kUntouched;
  EXPECT_EQ(TEAL_STATUS_NO_BLOCK, DllTealgetEachSigninInf(handle, 0, &first, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(TEAL_STATUS_NO_BLOCK, DllTealgetEachSigninSts(handle, 0, &first, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(TEAL_STATUS_NO_BLOCK, DllTealgetEachOpeLoginf(handle, 0, nullptr, &first, nullptr, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr, nullptr, nullptr));
  // The per-entry queries answer NO_BLOCK and leave their outputs untouched.
  EXPECT_EQ(kUntouched, first);
  DllTealcloseReadFile(handle);
  // Handle 0 and the handle just closed must both answer NO_HANDLE, here with null outputs.
  for (std::uint32_t dead : {0u, handle}) {
    EXPECT_EQ(TEAL_STATUS_NO_HANDLE, DllTealgetSigninInf(dead, &count, &byte2));
    EXPECT_EQ(TEAL_STATUS_NO_HANDLE, DllTealgetOpeLogInf(dead, &logCount));
    EXPECT_EQ(TEAL_STATUS_NO_HANDLE, DllTealgetMeasData(dead, 0, 0, 1, nullptr, nullptr, nullptr, nullptr));
  }
}

TEST_F(TealReader, SignatureInformationInBothEntryForms) {
  for (const bool longEntries : {false, true}) {
    SCOPED_TRACE(longEntries);
    TealContainerDescription d;
    ts::TealSignatureInfoBody body = ts::tealSignatureInfoSample(longEntries);
    // The strings are sized to the entry form: 8 characters in long entries, 4 and 6 in short
    // ones.
    body.entries[1].identifier = longEntries ? "ID-BOB-8" : "IDB4";
    body.entries[1].text = longEntries ? "TEXT-8CH" : "TEXT6C";
    d.blocks = {block(ts::kTealSignatureInfoBlock, body)};
    const std::uint32_t handle = open(write(d, longEntries ? "long.vbe" : "short.vbe"));
    std::int32_t count = 0, byte2 = 0;
    ASSERT_EQ(TEAL_STATUS_OK, DllTealgetSigninInf(handle, &count, &byte2));
    EXPECT_EQ(3, count);
    EXPECT_EQ(body.byte2, byte2);
    std::int32_t inUse = 0, byte1 = 0, state = 0;
    GuardedText name(TEAL_SIGNIN_USER_SIZE), id(TEAL_SIGNIN_ID_SIZE), text(TEAL_SIGNIN_TEXT_SIZE);
    ASSERT_EQ(TEAL_STATUS_OK,
              DllTealgetEachSigninInf(handle, 1, &inUse, &byte1, name.data(), id.data(), &state, text.data()));
    EXPECT_EQ("bob", name.text());
    EXPECT_EQ(body.entries[1].identifier, id.text());
    EXPECT_EQ(body.entries[1].text, text.text());
    EXPECT_EQ(2, state);
    // The guards fail if any text was written past its published size.
    EXPECT_TRUE(name.guardIntact() && id.guardIntact() && text.guardIntact());
    // Index 3 equals the count, so no record is found.
    EXPECT_EQ(TEAL_STATUS_NO_RECORD,
              DllTealgetEachSigninInf(handle, 3, &inUse, &byte1, name.data(), id.data(), &state, text.data()));
    // alice's slot is in use: the file counts as signed.
    std::int32_t signedFlag = 0;
    // The container has no data block, so the signed flag cannot be read here.
    // SignedFlagLooksAtTheFirstThreeEntries checks it on the full sample.
    ASSERT_EQ(TEAL_STATUS_NO_HANDLE,  // no data block
              DllTealgetBasicInfo(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &signedFlag));
    DllTealcloseReadFile(handle);
  }
}

TEST_F(TealReader, SignedFlagLooksAtTheFirstThreeEntries) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> inUse;
    // When set, this count is written instead of the number of entries, so entries past it are
    // hidden from the flag.
    std::optional<std::uint16_t> count;
    std::int32_t expected;
  } cases[] = {
      {"first in use", {1, 0, 0, 0}, std::nullopt, 1},
      {"third in use", {0, 0, 1, 0}, std::nullopt, 1},
      {"only the fourth", {0, 0, 0, 1}, std::nullopt, 0},
      {"third beyond the count", {0, 0, 1}, 2, 0},
      {"no entries", {}, std::nullopt, 0},
  };
  // Gives each case its own file name.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TealContainerDescription d = ts::tealContainerSample();
    auto& body = std::get<ts::TealSignatureInfoBody>(d.blocks[0].body);
    body.entries.clear();
    for (std::uint8_t used : c.inUse) body.entries.push_back({used, 0, "user", "ID", 0, "T"});
    body.count = c.count;
    const std::uint32_t handle = open(write(d, ("signed" + std::to_string(n++) + ".vbe").c_str()));
    std::int32_t signedFlag = kUntouched;
    ASSERT_EQ(TEAL_STATUS_OK,
              DllTealgetBasicInfo(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &signedFlag));
    EXPECT_EQ(c.expected, signedFlag);
    DllTealcloseReadFile(handle);
  }
}

TEST_F(TealReader, SignatureStatusEntries) {
  TealContainerDescription d = ts::tealContainerSample();
  const std::uint32_t handle = open(write(d));
  std::int32_t count = 0;
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetSigninSts(handle, &count));
  EXPECT_EQ(3, count);
  std::int32_t status = kUntouched, eighths = 0;
  std::uint32_t time = 0;
  GuardedText signer(TEAL_SIGNER_SIZE), comment(TEAL_SIGN_COMMENT_SIZE), text(TEAL_SIGN_TEXT_SIZE);
  ASSERT_EQ(TEAL_STATUS_OK,
            DllTealgetEachSigninSts(handle, 0, &status, signer.data(), comment.data(), &time, &eighths, text.data()));
  EXPECT_EQ(0, status);
  EXPECT_EQ("alice", signer.text());
  EXPECT_EQ(3, eighths);
  EXPECT_TRUE(signer.guardIntact() && comment.guardIntact() && text.guardIntact());
  ASSERT_EQ(TEAL_STATUS_OK,
            DllTealgetEachSigninSts(handle, 2, &status, signer.data(), comment.data(), &time, &eighths, text.data()));
  // The third entry reports its status as -1.
  EXPECT_EQ(-1, status);
  status = kUntouched;
  EXPECT_EQ(TEAL_STATUS_NO_RECORD,
            DllTealgetEachSigninSts(handle, 3, &status, signer.data(), comment.data(), &time, &eighths, text.data()));
  // A missing record leaves the status output untouched.
  EXPECT_EQ(kUntouched, status);
  DllTealcloseReadFile(handle);
}

TEST_F(TealReader, OperationLogDetails) {
  TealContainerDescription d = ts::tealContainerSample();
  const std::uint32_t handle = open(write(d));
  std::uint32_t count = 0;
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetOpeLogInf(handle, &count));
  ASSERT_EQ(5u, count);
  // Reads one log entry, checks that its sequence is index + 1 and its user is "user" followed by
  // index + 1, and returns the raw detail bytes.
  auto detailOf = [&](std::int32_t index, std::int32_t expectedAction) {
    std::uint32_t time = 0, sequence = 0, word12 = 0, word16 = 0, word44 = 0;
    std::int32_t eighths = 0, input = 0, action = 0;
    GuardedText user(TEAL_LOG_USER_SIZE), detail(TEAL_LOG_DETAIL_SIZE);
    EXPECT_EQ(TEAL_STATUS_OK, DllTealgetEachOpeLoginf(handle, index, &time, &eighths, &sequence, &word12, &word16,
                                                      &input, &action, user.data(), &word44, detail.data()));
    EXPECT_EQ(static_cast<std::uint32_t>(index + 1), sequence);
    EXPECT_EQ(expectedAction, action);
    EXPECT_EQ("user" + std::to_string(index + 1), user.text());
    EXPECT_TRUE(user.guardIntact() && detail.guardIntact());
    return detail.bytes();
  };
  // Reads a native-order 16-bit word at the given byte offset.
  auto word = [](const std::string& bytes, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  // Entry 0, with action '2', holds the words 1, 2 and 3 at offsets 0, 2 and 4.
  const std::string three = detailOf(0, '2');
  EXPECT_EQ(1, word(three, 0));
  EXPECT_EQ(2, word(three, 2));
  EXPECT_EQ(3, word(three, 4));
  // For entry 1, with action '3', bytes 2 and 3 are expected to stay 0xEE, while words sit at
  // offsets 0, 4 and 10.
  const std::string five = detailOf(1, '3');
  EXPECT_EQ(0x0A0B, word(five, 0));
  EXPECT_EQ("\xEE\xEE", five.substr(2, 2));
  EXPECT_EQ(0x0C0D, word(five, 4));
  EXPECT_EQ(0x1213, word(five, 10));
  // Entry 2, with action '5', starts with the four bytes 44 33 22 11.
  EXPECT_EQ(std::string("\x44\x33\x22\x11"), detailOf(2, '5').substr(0, 4));
  // Entry 3, with action 'A', has the whole detail as text.
  EXPECT_EQ("DETAILTEXT12X", detailOf(3, 'A'));
  DllTealcloseReadFile(handle);
}

TEST_F(TealReader, ShortLogEntriesLeaveWord44AndDetailUntouched) {
  TealContainerDescription d;
  d.blocks = {block(ts::kTealLogBlock, ts::tealLogSample(false))};
  const std::uint32_t handle = open(write(d));
  // A short log entry must leave word44 at its sentinel and the detail buffer unchanged.
  std::uint32_t sequence = 0, word44 = kUntouched;
  GuardedText detail(TEAL_LOG_DETAIL_SIZE);
  const std::string before = detail.bytes();
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetEachOpeLoginf(handle, 4, nullptr, nullptr, &sequence, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, &word44, detail.data()));
  // The fifth entry, at index 4, carries sequence 5.
  EXPECT_EQ(5u, sequence);
  EXPECT_EQ(static_cast<std::uint32_t>(kUntouched), word44);
  EXPECT_EQ(before, detail.bytes());
  DllTealcloseReadFile(handle);
}

// The sample with its event data replaced, and combine information of the given file blocks.
TealContainerDescription combined(const ts::DataImageSpec& image, std::vector<ts::TealFileBlock> fileBlocks) {
  // Block 3 is the sample's data block and block 7 its combine block. std::get throws if the
  // sample's body types there ever change.
  TealContainerDescription d = ts::tealContainerSample();
  d.blocks[3].body = ts::TealDataBody{image};
  auto& combine = std::get<ts::TealCombineBody>(d.blocks[7].body);
  combine.fileBlocks = std::move(fileBlocks);
  return d;
}

TEST_F(TealReader, CombinedFileReadsWhereItsFileBlocksMapPositions) {
  ts::TealFileBlock first;  // positions 1-100 read logical 11-110
  ts::TealFileBlock second;
  second.firstSerial = 101;
  second.lastSerial = 150;
  second.logicalFirst = 151;
  second.logicalLast = 200;
  // Indexes are positions less one: index 0 is position 1, which the first file block maps to
  // logical 11.
  const std::uint32_t handle = open(write(combined(ts::tealDataImageSample(), {first, second})));
  EXPECT_EQ((std::vector<std::uint16_t>{100, 110, 120}), values(handle, 0, 0, 3));  // index 0 reads index 10
  // A run across the two file blocks: 99, 100 from the first, 101 on from the second.
  EXPECT_EQ((std::vector<std::uint16_t>{1081, 1091, 1501, 1511}), values(handle, 1, 98, 4));
  // Beyond the last file block: placeholders, as far as the image keeps records.
  EXPECT_EQ((std::vector<std::uint16_t>{1991, 0x8005, 0x8005}), values(handle, 1, 149, 3));
  // Channel 0 is in alarm in every record; positions no file block covers have no alarm bits.
  std::uint8_t bits[4] = {9, 9, 9, 9};
  std::int32_t written = 0;
  // Indexes 148 to 151 are positions 149 to 152. Only 149 and 150 fall in the second file block
  // (101 to 150), so the bits come back as 1, 1, 0, 0.
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetAlarm(handle, 0, 148, 4, bits, &written));
  EXPECT_EQ(4, written);
  EXPECT_EQ((std::vector<std::uint8_t>{1, 1, 0, 0}), std::vector<std::uint8_t>(bits, bits + 4));
  DllTealcloseReadFile(handle);
}

TEST_F(TealReader, PlaceholdersOf32BitChannels) {
  ts::DataImageSpec image = ts::tealDataImageSample();
  // Data type 6 makes channel 1 a 32-bit channel.
  image.channels[1].dataType = 6;
  ts::TealFileBlock only;
  only.firstSerial = 5;
  only.lastSerial = 10;
  only.logicalFirst = 5;
  const std::uint32_t handle = open(write(combined(image, {only})));
  std::uint32_t wide[3] = {};
  std::int32_t written = 0;
  // The only file block starts at position 5, so indexes 0 to 2 (positions 1 to 3) are uncovered
  // and all return placeholders.
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetMeasData(handle, 1, 0, 3, nullptr, nullptr, wide, &written));
  EXPECT_EQ(3, written);
  // The 32-bit placeholder repeats the 16-bit placeholder 0x8005 in both halves.
  EXPECT_EQ((std::vector<std::uint32_t>{0x80058005u, 0x80058005u, 0x80058005u}),
            std::vector<std::uint32_t>(wide, wide + 3));
  DllTealcloseReadFile(handle);
}

TEST_F(TealReader, CombineInformationInTheConnectInfo) {
  ts::DataImageSpec image = ts::tealDataImageSample();
  image.count64 = 20;
  ts::TealFileBlock first;
  ts::TealFileBlock last;
  last.firstSerial = 101;
  last.lastSerial = 150;
  last.logicalFirst = 151;
  last.logicalLast = 200;
  // The last file block's end stamp supplies the last time. Its final argument, 6, is expected
  // back as lastEighths.
  last.end = ts::calendarStamp(2024, 3, 2, 8, 0, 0, 6);
  const std::uint32_t handle = open(write(combined(image, {first, last})));
  std::uint32_t count64 = 0, lastTime = 0;
  std::int32_t lastEighths = 0;
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetCnctInfo(handle, nullptr, nullptr, &count64, nullptr, nullptr, &lastTime,
                                               &lastEighths, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr));
  EXPECT_EQ(10u, count64);  // logical 21 lies in the first file block: file serial 11, less one
  EXPECT_EQ(6, lastEighths);
  DllTealcloseReadFile(handle);
}

TEST_F(TealReader, ConnectAndBasicInfoOfAVersion18Block) {
  ts::DataImageSpec image = ts::tealDataImageSample(18);
  image.word192 = 0xC0C0C0C0;
  // 0xFFFE comes back as -2, so word10 is sign-extended from 16 bits.
  image.word10 = 0xFFFE;
  TealContainerDescription d = ts::tealContainerSample(0x0BADC0DE);
  d.blocks[3].body = ts::TealDataBody{image};
  const std::uint32_t handle = open(write(d));
  GuardedText serial(TEAL_SERIAL_SIZE);
  std::uint32_t word16 = 0, word28 = 0, word192 = 0;
  std::int32_t word10 = 0, saveType = 0;
  ASSERT_EQ(TEAL_STATUS_OK, DllTealgetCnctInfo(handle, serial.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr, nullptr, &word16, &word28, &word192,
                                               &word10, &saveType));
  EXPECT_EQ(image.serial, serial.text());
  EXPECT_TRUE(serial.guardIntact());
  EXPECT_EQ(d.info.word16, word16);
  EXPECT_EQ(d.info.word28, word28);
  EXPECT_EQ(0xC0C0C0C0u, word192);
  EXPECT_EQ(-2, word10);
  EXPECT_EQ(d.info.saveType, saveType);
  std::int32_t kept = 0, signedFlag = 0;
  ASSERT_EQ(TEAL_STATUS_OK,
            DllTealgetBasicInfo(handle, nullptr, nullptr, nullptr, nullptr, &kept, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &signedFlag));
  // kept equals the number of records in the image.
  EXPECT_EQ(static_cast<std::int32_t>(image.records.size()), kept);
  // The sample's signature information has an entry in use among its first three, so the file
  // counts as signed.
  EXPECT_EQ(1, signedFlag);
  // The sample's file block maps positions 1-100 to logical 11-110.
  EXPECT_EQ((std::vector<std::uint16_t>{110, 120}), values(handle, 0, 1, 2));
  DllTealcloseReadFile(handle);
}

TEST_F(TealReader, KeyedContainerReadsLikePlain) {
  const std::uint32_t plain = open(write(ts::tealContainerSample(0), "plain.vbe"));
  // The same sample built with argument 0 and with a nonzero argument must read alike: CRC status
  // 0, the same 120 values, and the same log entries.
  const std::uint32_t keyed = open(write(ts::tealContainerSample(0x9E3779B9), "keyed.vbe"));
  EXPECT_EQ(0, DllTealgetCrcStatus(keyed));
  EXPECT_EQ(values(plain, 1, 0, 120), values(keyed, 1, 0, 120));
  for (std::int32_t i = 0; i < 5; ++i) {
    GuardedText a(TEAL_LOG_DETAIL_SIZE), b(TEAL_LOG_DETAIL_SIZE), ua(TEAL_LOG_USER_SIZE), ub(TEAL_LOG_USER_SIZE);
    std::uint32_t sa = 0, sb = 0;
    ASSERT_EQ(TEAL_STATUS_OK, DllTealgetEachOpeLoginf(plain, i, nullptr, nullptr, &sa, nullptr, nullptr, nullptr,
                                                      nullptr, ua.data(), nullptr, a.data()));
    ASSERT_EQ(TEAL_STATUS_OK, DllTealgetEachOpeLoginf(keyed, i, nullptr, nullptr, &sb, nullptr, nullptr, nullptr,
                                                      nullptr, ub.data(), nullptr, b.data()));
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(ua.bytes(), ub.bytes());
    EXPECT_EQ(a.bytes(), b.bytes());
  }
  DllTealcloseReadFile(plain);
  DllTealcloseReadFile(keyed);
}

TEST_F(TealReader, ConnectInfoOfAFileWithoutOpeningIt) {
  TealConnectInfo info;
  // The static query reads the connect info from the path without a handle or an open reader.
  ASSERT_EQ(TEAL_STATUS_OK, CDllTealFileAccess::getCnctInfoFile(write(ts::tealContainerSample(0x51)), info));
  EXPECT_EQ(ts::tealDataImageSample().serial, info.image.serial);
  EXPECT_EQ(0x1610u, info.informationWord16);
  EXPECT_EQ(0x2820u, info.informationWord28);

  TealConnectInfo config;
  ASSERT_EQ(TEAL_STATUS_OK,
            CDllTealFileAccess::getCnctInfoFile(write(ts::tealConfigFile(ts::tealConfigSample()), "c.vbc"), config));
  EXPECT_EQ("TLCONFIG00000001", config.image.serial);
  // A configuration file reports its own serial and a count64 of 0.
  EXPECT_EQ(0u, config.image.count64);

  TealContainerDescription lead = ts::tealContainerSample();
  lead.lead = "u@KC";
  // The unknown lead and the missing path give the same statuses here as they do at open.
  EXPECT_EQ(TEAL_STATUS_UNKNOWN_FILE, CDllTealFileAccess::getCnctInfoFile(write(lead, "l.vbe"), info));
  EXPECT_EQ(TEAL_STATUS_CANNOT_OPEN, CDllTealFileAccess::getCnctInfoFile((dir_ / "none").string(), info));
}

TEST_F(TealReader, ClassOnlyQueries) {
  CDllTealFileAccess reader;
  std::int32_t value = kUntouched;
  // Before open, the class queries answer NO_HANDLE.
  EXPECT_EQ(TEAL_STATUS_NO_HANDLE, reader.getProcessType(value));
  std::uint32_t serial = 5;
  EXPECT_EQ(TEAL_STATUS_NO_HANDLE, reader.getLogicalStSerial(30, serial));
  // On an unopened reader the output receives the input serial, 30, in place of its previous 5.
  EXPECT_EQ(30u, serial);

  std::int32_t mask = 0;
  ASSERT_EQ(TEAL_STATUS_OK, reader.open(write(ts::tealContainerSample(7)), mask));
  // A second open on the same reader is refused while the first file stays open.
  EXPECT_EQ(TEAL_STATUS_ALREADY_OPEN, reader.open(write(ts::tealContainerSample(), "second.vbe"), mask));
  ASSERT_EQ(TEAL_STATUS_OK, reader.getProcessType(value));
  EXPECT_EQ(1, value);
  ASSERT_EQ(TEAL_STATUS_OK, reader.getSaveType(value));
  EXPECT_EQ(2, value);
  std::uint32_t count = 0;
  std::int32_t counted = 0;
  ASSERT_EQ(TEAL_STATUS_OK, reader.getBlockNum(count, counted));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(1, counted);
  FileBlockInfo info;
  info.firstSerial = 999;
  EXPECT_EQ(TEAL_STATUS_OK, reader.getFileBlockInfo(1, info));  // beyond N: nothing written
  EXPECT_EQ(999u, info.firstSerial);
  // Serial 10 gives 1 and an output of 0. Serial 500 gives 0 and leaves the output at 5.
  EXPECT_EQ(1, reader.getLogicalStSerial(10, serial));
  EXPECT_EQ(0u, serial);
  serial = 5;
  EXPECT_EQ(0, reader.getLogicalStSerial(500, serial));
  EXPECT_EQ(5u, serial);
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  ASSERT_EQ(TEAL_STATUS_OK, reader.getUserInfoData(data, size));
  // The size is checked first so that reading data[273] stays inside the returned block.
  ASSERT_GT(size, 273u);
  EXPECT_EQ(2, data[273]);  // user 1 is disabled
  ASSERT_NE(nullptr, reader.getCCSettingInff());
  EXPECT_EQ(0, reader.getCCSettingInff()->crcStatus());
  dataimage::LostCounts lost;
  EXPECT_EQ(TEAL_STATUS_OK, reader.getLostInfoNum(lost));
  // After close, the CRC status is -1 and the signature information pointer is null.
  reader.close();
  EXPECT_EQ(-1, reader.getCrcStatus());
  EXPECT_EQ(nullptr, reader.getSgInfofp());
}

}  // namespace
}  // namespace qm::readers::teal
