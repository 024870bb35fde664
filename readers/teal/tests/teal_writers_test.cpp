// The writers of the reader: the container written back, signing, disabling
// a user, configuration files, numbered names and failed writes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/teal_file_access.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/teal_container_builder.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::teal {
namespace {

namespace ts = qm::testsupport;
using ts::TealContainerDescription;

// Reaches the protected writer of the container as a whole.
class Writer : public CDllTealFileAccess {
 public:
  using CDllTealFileAccess::createFile;
};

// The sample without its type-8 block, which has no object to write back.
TealContainerDescription writable(std::uint32_t key = 0x2468ACE0) {
  // Starts from the builder's sample under the given key, so every test that writes the container
  // back begins from the same blocks in the same order.
  TealContainerDescription d = ts::tealContainerSample(key);
  // Removes every block of type 8 wherever it sits, keeping the order of the rest; with one left
  // in, createFile returns TEAL_STATUS_NO_BLOCK and writes no file.
  std::erase_if(d.blocks, [](const ts::TealBlockSpec& b) { return b.type == ts::kTealType8Block; });
  return d;
}

// Reads a whole file into bytes; a path that cannot be opened gives an empty vector, because both
// stream iterators are at end from the start.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets its own TempDir, so out.vbe and the numbered names after it start out free.
class TealWriters : public ::testing::Test {
 protected:
  // Writes the container to source.vbe and returns its path; a second call overwrites the file.
  std::string source(const TealContainerDescription& d) {
    ts::writeTealContainer(dir_ / "source.vbe", d);
    return (dir_ / "source.vbe").string();
  }
  // The open mask is discarded. A failing ASSERT here only leaves this helper, so callers still
  // run their next line after a failed open.
  void openSource(Writer& reader, const TealContainerDescription& d) {
    std::int32_t mask = 0;
    ASSERT_EQ(TEAL_STATUS_OK, reader.open(source(d), mask));
  }
  // A written file read back by the builder's decoder, not by the reader.
  ts::TealContainer decoded(const std::string& name) const { return ts::decodeTealContainer(fileBytes(dir_ / name)); }
  // Takes a snapshot of the file names in the folder; comparing two snapshots shows that a refused
  // or failed write left no file, not even a partial one.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) names.insert(e.path().filename());
    return names;
  }
  // With no argument the path is out.vbe in the temp folder; tests that write more than once pass
  // their own name.
  std::string out(const char* name = "out.vbe") const { return (dir_ / name).string(); }
  ts::TempDir dir_;
};

// Checks that each block starts on a multiple of four bytes and the file ends after the last
// padded block.
TEST_F(TealWriters, BlocksAreLaidOutOnMultiplesOfFour) {
  TealContainerDescription d;
  d.keyWord = 0x11;
  // The three blocks in this order put the 10-byte CC block in the middle, so the padding after it
  // decides where the third block starts.
  d.blocks = {ts::tealBlock(ts::kTealSignatureInfoBlock, ts::tealSignatureInfoSample()),
              ts::tealBlock(ts::kTealCcBlock, ts::TealCcBody{}),  // a count and its CRC: 10 bytes
              ts::tealBlock(ts::kTealSignatureStatusBlock, ts::tealSignatureStatusSample())};
  Writer reader;
  openSource(reader, d);
  ASSERT_EQ(TEAL_STATUS_OK, reader.createFile(out()));
  const ts::TealContainer written = decoded("out.vbe");
  const auto& directory = written.directory;
  ASSERT_EQ(3u, directory.size());
  EXPECT_EQ(38u + 48u + 18u, directory[0].offset);
  // The directory keeps the true size, 10, not the padded one.
  EXPECT_EQ(10u, directory[1].size);
  // Ten bytes rounded up to the next multiple of four is 12, so the third block starts 12 bytes
  // after the second.
  EXPECT_EQ(directory[1].offset + 12, directory[2].offset);
  // No bytes follow the last block beyond its padding.
  EXPECT_EQ(directory[2].offset + paddedSize(directory[2].size), fileBytes(out()).size());
}

TEST_F(TealWriters, WrittenContainerReopensWithTheSameBlocksAndANewKey) {
  TealContainerDescription d = writable();
  d.byte4 = 0x5A;
  Writer reader;
  openSource(reader, d);
  ASSERT_EQ(TEAL_STATUS_OK, reader.createFile(out()));

  // A second, separate reader proves the written file stands on its own rather than through the
  // writer's memory.
  CDllTealFileAccess again;
  std::int32_t mask = 0;
  ASSERT_EQ(TEAL_STATUS_OK, again.open(out(), mask));
  EXPECT_EQ(0, again.getCrcStatus());
  // An ASSERT inside the lambda leaves only the lambda, so one missing block fails the test while
  // the other comparisons still run.
  auto same = [](const auto* a, const auto* b) {
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(a->image().size, b->image().size);
    EXPECT_EQ(a->image().bytes, b->image().bytes);
  };
  same(reader.getSgInfofp(), again.getSgInfofp());
  same(reader.getConfigfp(), again.getConfigfp());
  same(reader.getOpeLogfp(), again.getOpeLogfp());
  same(reader.getSgStsfp(), again.getSgStsfp());
  same(reader.getLoginInff(), again.getLoginInff());
  same(reader.geCombineInffp(), again.geCombineInffp());
  same(reader.getCCSettingInff(), again.getCCSettingInff());
  // The memory block is compared through its image member, not an image() call like the others.
  EXPECT_EQ(reader.getmemDatafp()->image.bytes, again.getmemDatafp()->image.bytes);

  const std::vector<std::uint8_t> before = fileBytes(dir_ / "source.vbe");
  const std::vector<std::uint8_t> after = fileBytes(out());
  // The first 12 bytes are copied as read. The next four must differ from the source's and must
  // not all be zero.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 12, after.begin()));  // lead, kind, words as read
  EXPECT_FALSE(std::equal(before.begin() + 12, before.begin() + 16, after.begin() + 12));
  EXPECT_NE(0, after[12] | after[13] | after[14] | after[15]);
  // The reader's block table now has the written offsets.
  EXPECT_EQ(reader.getinfBlkfp()->at(0).offset, decoded("out.vbe").directory[0].offset);
}

// A write never overwrites an existing file. It moves to the name with a digit 0 to 9 added, and
// fails once all ten are taken.
TEST_F(TealWriters, ExistingNamesAreNeverReplaced) {
  Writer reader;
  openSource(reader, writable());
  ASSERT_EQ(TEAL_STATUS_OK, reader.createFile(out()));
  const std::vector<std::uint8_t> first = fileBytes(out());
  // The second write to out.vbe leaves the first file's bytes as they were and lands in out.vbe0.
  ASSERT_EQ(TEAL_STATUS_OK, reader.createFile(out()));
  EXPECT_EQ(first, fileBytes(out()));
  EXPECT_TRUE(std::filesystem::exists(out("out.vbe0")));
  // Together with out.vbe0, this fills out.vbe1 to out.vbe9, so no free name is left.
  for (char digit = '1'; digit <= '9'; ++digit) std::ofstream(out() + digit) << "taken";
  const auto before = files();
  // The refusal creates no file, as the snapshot comparison below shows.
  EXPECT_EQ(TEAL_STATUS_CANNOT_CREATE, reader.createFile(out()));
  EXPECT_EQ(before, files());
  // A folder that does not exist gives the same status as a full set of names.
  EXPECT_EQ(TEAL_STATUS_CANNOT_CREATE, reader.createFile((dir_ / "no folder" / "x.vbe").string()));
}

// A type-8 block is refused before any file is opened; the folder is unchanged.
TEST_F(TealWriters, ATypeWithoutAnObjectWritesNothing) {
  Writer reader;
  openSource(reader, ts::tealContainerSample());  // with a type-8 block
  const auto before = files();
  EXPECT_EQ(TEAL_STATUS_NO_BLOCK, reader.createFile(out()));
  EXPECT_EQ(before, files());
}

TEST_F(TealWriters, ApplySignatureStoresTheSignerBlankPadded) {
  Writer reader;
  openSource(reader, writable());
  // Signs entry 1 with the signer, comment and status texts given.
  ASSERT_EQ(TEAL_STATUS_OK, reader.applySignature(out(), 1, 0, "abcde", "looks right", "approved"));
  CDllTealFileAccess again;
  std::int32_t mask = 0;
  ASSERT_EQ(TEAL_STATUS_OK, again.open(out(), mask));
  EXPECT_EQ(0, again.getCrcStatus());
  const SignatureStatusBlock* block = again.getSgStsfp();
  const ts::TealContainer written = decoded("out.vbe");
  // The fifth decoded block is read raw at byte 8 + 128, where signature 1 is expected.
  const std::uint8_t* entry = written.plainBlocks[4].data() + 8 + 128;
  EXPECT_EQ(0, entry[0]);
  // Each text is padded with blanks to the width of its field. For example, five letters plus 15
  // blanks fill the 20-byte signer field at offset 4; the comment and status texts fill 32-byte
  // fields at 24 and 64.
  EXPECT_EQ("abcde" + std::string(15, ' '), std::string(reinterpret_cast<const char*>(entry + 4), 20));
  EXPECT_EQ("looks right" + std::string(21, ' '), std::string(reinterpret_cast<const char*>(entry + 24), 32));
  EXPECT_EQ("approved" + std::string(24, ' '), std::string(reinterpret_cast<const char*>(entry + 64), 32));
  SignatureEntry signature;
  // Reading entry 1 back gives the signer without the padding.
  ASSERT_EQ(TEAL_STATUS_OK, again.getEachSigninSts(1, signature));
  EXPECT_EQ("abcde", signature.signer);
  EXPECT_EQ(0, signature.time.eighths);
  // The signing time is taken from the clock at write time, so it must lie within 5 seconds of
  // now, with 0 eighths.
  EXPECT_LT(std::abs(static_cast<long long>(signature.time.seconds) - static_cast<long long>(std::time(nullptr))), 5);
  // The reader took the signed block over.
  EXPECT_EQ(block->image().bytes, reader.getSgStsfp()->image().bytes);

  // There is no signature 3 in the sample, so the write is refused as TEAL_STATUS_NO_RECORD.
  EXPECT_EQ(TEAL_STATUS_NO_RECORD, reader.applySignature(out("x.vbe"), 3, 0, "a", "b", "c"));
  TealContainerDescription unsigned_ = writable();
  std::erase_if(unsigned_.blocks, [](const auto& b) { return b.type == ts::kTealSignatureStatusBlock; });
  Writer withoutBlock;
  openSource(withoutBlock, unsigned_);
  // A container with no signature-status block cannot be signed at all.
  EXPECT_EQ(TEAL_STATUS_NO_BLOCK, withoutBlock.applySignature(out("y.vbe"), 0, 0, "a", "b", "c"));
}

TEST_F(TealWriters, DisableUserWithoutALogAddsOne) {
  TealContainerDescription d = writable();
  // Removes the log so the write must create one.
  std::erase_if(d.blocks, [](const auto& b) { return b.type == ts::kTealLogBlock; });
  Writer reader;
  openSource(reader, d);
  // Counts the blocks before the write; the written directory must hold exactly one more.
  const std::size_t entries = d.blocks.size();
  ASSERT_EQ(TEAL_STATUS_OK, reader.disableUser(out(), 2));
  CDllTealFileAccess again;
  std::int32_t mask = 0;
  ASSERT_EQ(TEAL_STATUS_OK, again.open(out(), mask));
  EXPECT_EQ(0, again.getCrcStatus());
  EXPECT_TRUE(mask & 0x20);
  const ts::TealContainer written = decoded("out.vbe");
  // The new log is added as the last directory entry, of type 3. Its 74 bytes follow the size rule
  // checked in the next test: 8 + 1 × 64 + 2.
  ASSERT_EQ(entries + 1, written.directory.size());
  EXPECT_EQ(3u, written.directory.back().type);
  EXPECT_EQ(74u, written.directory.back().size);
  std::uint32_t count = 0;
  ASSERT_EQ(TEAL_STATUS_OK, again.getOpeLogInf(count));
  ASSERT_EQ(1u, count);
  LogEntry entry;
  ASSERT_EQ(TEAL_STATUS_OK, again.getEachOpeLoginf(0, entry));
  // A log created from nothing uses the 64-byte entry form, with sequence 1.
  EXPECT_TRUE(entry.longForm);
  EXPECT_EQ(1u, entry.sequence);
  EXPECT_EQ(4, entry.inputType);
  EXPECT_EQ(32, entry.actionCode);
  // The entry carries the name of user 2, the user being disabled.
  EXPECT_EQ("carol", entry.user);
  SignInEntry user;
  ASSERT_EQ(TEAL_STATUS_OK, again.getEachSigninInf(2, user));
  EXPECT_EQ(2, user.userState);
  const std::uint8_t* table = nullptr;
  std::uint32_t size = 0;
  ASSERT_EQ(TEAL_STATUS_OK, again.getUserInfoData(table, size));
  // The raw table holds the state byte of user 2 at 272 + 2.
  EXPECT_EQ(2, table[272 + 2]);
  ASSERT_NE(nullptr, reader.getOpeLogfp());  // taken over in memory too
  // In the writer's own table the log takes entry 2, the place the log block has in the sample,
  // although the written directory lists it last.
  EXPECT_EQ(74u, reader.getinfBlkfp()->at(2).size);
}

TEST_F(TealWriters, DisableUserAppendsToTheLogInItsForm) {
  // Each case pairs a log form with the count and sequence expected after one appended entry; an
  // emptied log restarts at count 1 and sequence 1.
  struct Case {
    const char* label;
    bool longEntries;
    bool empty;
    std::uint32_t count, sequence;
  } cases[] = {
      {"64-byte entries", true, false, 6, 6},
      {"44-byte entries", false, false, 6, 6},
      {"a log without entries", true, true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TealContainerDescription d = writable();
    // std::get throws unless block 2 of the sample holds a log body.
    auto& log = std::get<ts::TealLogBody>(d.blocks[2].body);
    log = ts::tealLogSample(c.longEntries);
    if (c.empty) log.entries.clear();
    Writer reader;
    openSource(reader, d);
    // Naming the target after the case label gives each case a fresh file.
    const std::string target = out(c.label);
    ASSERT_EQ(TEAL_STATUS_OK, reader.disableUser(target, 0));
    CDllTealFileAccess again;
    std::int32_t mask = 0;
    ASSERT_EQ(TEAL_STATUS_OK, again.open(target, mask));
    EXPECT_EQ(0, again.getCrcStatus());
    std::uint32_t count = 0;
    ASSERT_EQ(TEAL_STATUS_OK, again.getOpeLogInf(count));
    ASSERT_EQ(c.count, count);
    LogEntry last;
    ASSERT_EQ(TEAL_STATUS_OK, again.getEachOpeLoginf(static_cast<std::int32_t>(count - 1), last));
    EXPECT_EQ(c.longEntries, last.longForm);
    EXPECT_EQ(c.sequence, last.sequence);
    EXPECT_EQ(0u, last.word16);
    EXPECT_EQ(4, last.inputType);
    EXPECT_EQ(32, last.actionCode);
    EXPECT_EQ("alice", last.user);
    if (!c.empty) {
      // The rest of the new entry is the last entry's.
      LogEntry previous;
      ASSERT_EQ(TEAL_STATUS_OK, again.getEachOpeLoginf(static_cast<std::int32_t>(count - 2), previous));
      // Fields not set by the disable are copied from the previous last entry, as word12 shows.
      EXPECT_EQ(previous.word12, last.word12);
    }
    const std::size_t entrySize = c.longEntries ? 64 : 44;
    // The log size is 8 + count × entry size + 2. For example, six 64-byte entries give 394 bytes,
    // and six 44-byte entries give 274.
    EXPECT_EQ(8 + count * entrySize + 2, again.getOpeLogfp()->image().size);
  }
  Writer reader;
  openSource(reader, writable());
  // User 3 does not exist in the sample.
  EXPECT_EQ(TEAL_STATUS_NO_RECORD, reader.disableUser(out("z.vbe"), 3));
}

TEST_F(TealWriters, DisableUserTouchesTheLoginTableOnlyInsideItsBlock) {
  TealContainerDescription d = writable();
  for (auto& b : d.blocks) {
    // Leaves a login table with users 0 and 1 only, so user 2 lies outside it.
    if (b.type == ts::kTealLoginBlock) b.body = ts::TealLoginBody{{}, {0, 0}, std::nullopt};  // users 0 and 1
  }
  Writer reader;
  openSource(reader, d);
  const std::vector<std::uint8_t> table = reader.getLoginInff()->image().bytes;
  ASSERT_EQ(TEAL_STATUS_OK, reader.disableUser(out(), 2));
  CDllTealFileAccess again;
  std::int32_t mask = 0;
  ASSERT_EQ(TEAL_STATUS_OK, again.open(out(), mask));
  EXPECT_EQ(0, again.getCrcStatus());
  // The login block's bytes are unchanged, yet user 2 reads back with state 2 below, so that state
  // is stored outside this block.
  EXPECT_EQ(table, again.getLoginInff()->image().bytes);
  SignInEntry user;
  ASSERT_EQ(TEAL_STATUS_OK, again.getEachSigninInf(2, user));
  EXPECT_EQ(2, user.userState);
}

TEST_F(TealWriters, AFailedWriteLeavesNoFileAndTheBlocksAsTheyWere) {
  Writer reader;
  openSource(reader, writable());
  const std::vector<std::uint8_t> signatures = reader.getSgStsfp()->image().bytes;
  const std::vector<std::uint8_t> signIn = reader.getSgInfofp()->image().bytes;
  const std::uint32_t logCount = reader.getOpeLogfp()->count();
  const auto before = files();
  {
    // Writes that go past 300 bytes fail, partway through the first blocks; the limit ends with
    // this scope.
    ts::FileSizeLimit limit(300);  // inside the first blocks
    // Each of the three writers must report the failure, remove its partial file and leave the
    // reader's blocks as they were.
    EXPECT_EQ(TEAL_STATUS_CANNOT_WRITE, reader.applySignature(out(), 0, 1, "mallory", "", ""));
    EXPECT_EQ(TEAL_STATUS_CANNOT_WRITE, reader.disableUser(out(), 0));
    EXPECT_EQ(TEAL_STATUS_CANNOT_WRITE, reader.createFile(out()));
  }
  EXPECT_EQ(before, files());
  EXPECT_EQ(signatures, reader.getSgStsfp()->image().bytes);
  EXPECT_EQ(signIn, reader.getSgInfofp()->image().bytes);
  EXPECT_EQ(logCount, reader.getOpeLogfp()->count());
  // Once the limit is gone, the same reader writes successfully, so the failures left it usable.
  EXPECT_EQ(TEAL_STATUS_OK, reader.createFile(out()));
}

TEST_F(TealWriters, ConfigurationFileReadsBack) {
  const ts::TealConfigBody body = ts::tealConfigSample();
  const std::vector<std::uint8_t> data = ts::tealConfigData(body);
  // createConfig is static and needs no open container.
  ASSERT_EQ(TEAL_STATUS_OK, CDllTealFileAccess::createConfig(out("c.vbc"), data.data(),
                                                             static_cast<std::int32_t>(data.size()), '1',
                                                             "TLSERIAL12345678", 0x0A0B));
  CDllTealFileAccess reader;
  std::int32_t mask = 0;
  ASSERT_EQ(TEAL_STATUS_OK, reader.open(out("c.vbc"), mask));
  EXPECT_EQ(0x8000000 + 0x40000 + 0x08, mask);
  EXPECT_EQ(0, reader.getCrcStatus());
  const std::uint8_t* stored = nullptr;
  std::uint32_t size = 0;
  ASSERT_EQ(TEAL_STATUS_OK, reader.getConfigData(stored, size));
  // The stored data is two bytes longer than what was given, and its first data.size() bytes are
  // the given ones.
  ASSERT_EQ(data.size() + 2, size);
  EXPECT_EQ(0, std::memcmp(data.data(), stored, data.size()));
  std::int32_t compatibility = 0;
  ASSERT_EQ(TEAL_STATUS_OK, reader.getCompatiID(compatibility));
  EXPECT_EQ(0x0A0B, compatibility);
  TealConnectInfo info;
  // The serial is read back by path, without opening the file.
  ASSERT_EQ(TEAL_STATUS_OK, CDllTealFileAccess::getCnctInfoFile(out("c.vbc"), info));
  EXPECT_EQ("TLSERIAL12345678", info.image.serial);
  // The first block of a configuration file starts at byte 76.
  EXPECT_EQ(76u, decoded("c.vbc").directory.at(0).offset);

  // A second one under the same name goes to the first numbered name.
  ASSERT_EQ(TEAL_STATUS_OK, CDllTealFileAccess::createConfig(out("c.vbc"), data.data(),
                                                             static_cast<std::int32_t>(data.size()), '0',
                                                             "TLSERIAL12345678", 1));
  EXPECT_TRUE(std::filesystem::exists(out("c.vbc0")));
}

}  // namespace
}  // namespace qm::readers::teal
