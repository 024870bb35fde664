// The block-file reader on built .vsd files: opening, the block slots and
// the edit path down to the file on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "fileio/posix_file.h"
#include "readers/sorrel/sorrel_block_file_access.h"
#include "testsupport/damage.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/key_stream.h"
#include "testsupport/sorrel_block_file_builder.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::Order;
using testsupport::SorrelBlockFileDescription;
using testsupport::TempDir;
namespace fs = std::filesystem;

// Block positions in sorrelBlockSample().
enum : std::size_t { kProcess, kLogin, kThree, kLog, kSignature, kSix, kEleven, kData };

// This reads the whole file as it now is on disk, so contents can be compared before and after a
// commit.
std::vector<std::uint8_t> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A built file written into a fresh folder.
struct OnDisk {
  // Each OnDisk gets its own temporary folder, with the file named rec.vsd inside it.
  explicit OnDisk(const SorrelBlockFileDescription& d) : path(dir / "rec.vsd") {
    testsupport::writeImage(path, testsupport::buildSorrelBlockFile(d).bytes);
  }
  TempDir dir;
  fs::path path;
  // This counts the entries in the folder. The commit tests expect 1, meaning no temporary or
  // backup file is left beside the record.
  std::size_t files() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), {})); }
};

std::int32_t openStatus(const SorrelBlockFileDescription& d) {
  OnDisk file(d);
  CSorrelBlockFileAccess reader;
  return reader.OpenReadFile(file.path.c_str());
}

// What the block slots hand out, to compare files by.
std::vector<std::int32_t> blockAnswers(CSorrelBlockFileAccess& r) {
  // The status and a few chosen bytes or words of each slot go into one list, so two files can be
  // compared with a single EXPECT_EQ.
  std::vector<std::int32_t> seen;
  std::int32_t v = 0;
  seen.push_back(r.GetProcessType(&v));
  seen.push_back(v);
  seen.push_back(r.GetLoginUserNum(&v));
  seen.push_back(v);
  for (std::int32_t i = 0; i < 3; ++i) {
    std::uint8_t user[88] = {};
    seen.push_back(r.GetLoginUserData(i, user));
    // Bytes 8 and 76 of each user record are packed into one number. Byte 76 is the byte
    // DisableLoginUser clears, as the commit test later checks.
    seen.push_back(user[8] + 256 * user[76]);
  }
  seen.push_back(r.GetLogNum(&v));
  // The log count is kept here because v is reused by the signature getter.
  const std::int32_t logs = v;
  seen.push_back(logs);
  for (std::int32_t i = 0; i < logs; ++i) {
    std::uint8_t log[84] = {};
    seen.push_back(r.GetLogInfo(i, log));
    std::int32_t words[7];
    // The seven int32 words from offset 8 of each log record are copied in host order.
    std::memcpy(words, log + 8, sizeof words);
    seen.insert(seen.end(), std::begin(words), std::end(words));
    // Byte 36 starts the entry's text and byte 60 its value bytes, as LogEntriesWithoutValueBytes
    // and the commit test read them.
    seen.push_back(log[36] + 256 * log[60]);
  }
  seen.push_back(r.GetSignatureNum(&v));
  for (std::int32_t i = 0; i < v; ++i) {
    std::uint8_t slot[80] = {};
    seen.push_back(r.GetSignatureInfo(i, slot));
    std::int32_t state;
    // The first four bytes of a signature slot are its state word, and byte 8 is the first
    // character of the signer's name.
    std::memcpy(&state, slot, 4);
    seen.push_back(state);
    seen.push_back(slot[8]);
  }
  seen.push_back(r.GetBlock6Value4(&v));
  seen.push_back(v);
  std::uint8_t eleven[24] = {};
  seen.push_back(r.GetBlock11Info(eleven));
  // Bytes 0 and 4 of the block-11 record are packed into one number.
  seen.push_back(eleven[0] + 256 * eleven[4]);
  return seen;
}

TEST(SorrelBlockReader, ByteOrderAndKeyedTwinsAnswerAlike) {
  std::vector<std::int32_t> expected;
  for (Order order : {Order::Little, Order::Big}) {
    for (std::uint32_t key : {0u, 0x12345678u}) {
      // Little and big endian are each tried unkeyed and keyed. All four files must answer exactly
      // as the first did and show clean checksums.
      OnDisk file(testsupport::sorrelBlockSample(order, key));
      CSorrelBlockFileAccess reader;
      ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
      EXPECT_EQ(0, reader.crcStatus());
      const auto seen = blockAnswers(reader);
      if (expected.empty()) expected = seen;
      EXPECT_EQ(expected, seen);
    }
  }
  EXPECT_EQ(3, expected[1]);  // process type
}

TEST(SorrelBlockReader, OpeningStatuses) {
  using Change = std::function<void(SorrelBlockFileDescription&)>;
  struct Case {
    const char* label;
    Change change;
    std::int32_t status;
  };
  // Each case starts from the sample and changes one thing. A status of 0 means the file still
  // opens, and 2 means it is refused.
  const Case cases[] = {
      {"sample", [](SorrelBlockFileDescription&) {}, 0},
      {"no end marker after nine blocks",
       [](SorrelBlockFileDescription& d) {
         // This adds a ninth block and drops the end marker. Reading stops after nine blocks, so
         // the trailing bytes are not looked at. With only the eight sample blocks, a missing
         // marker is refused.
         d.blocks.push_back(testsupport::sorrelBlock(testsupport::kSorrelBlock11, testsupport::SorrelBlock11Body{}));
         d.endMarker = false;
         d.trailing = {1, 2, 3};  // a tenth block is never read
       },
       0},
      {"bytes after the end marker", [](SorrelBlockFileDescription& d) { d.trailing = {9, 9}; }, 0},
      {"no end marker after eight blocks", [](SorrelBlockFileDescription& d) { d.endMarker = false; }, 2},
      {"end marker of size 32", [](SorrelBlockFileDescription& d) { d.endMarkerSize = 32; }, 2},
      {"end marker version", [](SorrelBlockFileDescription& d) { d.endMarkerVersion = 0x1000100; }, 2},
      {"unknown block type",
       [](SorrelBlockFileDescription& d) {
         // A block of a type the reader does not know, placed third, makes the whole open fail.
         d.blocks.insert(d.blocks.begin() + 2,
                         testsupport::sorrelBlock(0x2000009, testsupport::SorrelRawBody{std::vector<std::uint8_t>(16)}));
       },
       2},
      {"header zero byte", [](SorrelBlockFileDescription& d) { d.zeroByte = 1; }, 2},
      {"header kind word", [](SorrelBlockFileDescription& d) { d.kindWord = 0x3000001; }, 2},
      {"header version", [](SorrelBlockFileDescription& d) { d.version = 0x1000100; }, 2},
      {"header size", [](SorrelBlockFileDescription& d) { d.headerSize = 44; }, 2},
      {"block size word below 16",
       [](SorrelBlockFileDescription& d) {
         // afterCrc edits the block after its checksum is taken. Setting the low byte of the size
         // word to 8 gives a size under the 16-byte minimum.
         d.blocks[kProcess].afterCrc = [](std::vector<std::uint8_t>& b) { b[0] = 8; };
       },
       2},
      {"block size word past the file",
       [](SorrelBlockFileDescription& d) {
         // Setting the third byte of the size word to 0x7F gives a size that runs past the end of
         // the file.
         d.blocks[kProcess].afterCrc = [](std::vector<std::uint8_t>& b) { b[2] = 0x7F; };
       },
       2},
      {"data block without extension sections",
       [](SorrelBlockFileDescription& d) {
         // The data block must carry extension sections. One without them is refused, and so is
         // one with a default-built section, as the next case shows.
         std::get<testsupport::SorrelDataBody>(d.blocks[kData].body).data.withExtensions = false;
       },
       2},
      {"data block with an unknown extension section",
       [](SorrelBlockFileDescription& d) {
         std::get<testsupport::SorrelDataBody>(d.blocks[kData].body).data.extensions = {testsupport::SorrelExtension{}};
       },
       2},
      {"data block class word other than 1",
       [](SorrelBlockFileDescription& d) {
         std::get<testsupport::SorrelDataBody>(d.blocks[kData].body).data.classWord = 0x3000003;
       },
       2},
      {"data block channel record size word",
       [](SorrelBlockFileDescription& d) {
         // The byte is changed after the checksum, so only the check on the channel record size
         // can reject it.
         d.blocks[kData].afterCrc = [](std::vector<std::uint8_t>& b) { b[16 + 216 + 16] = 90; };
       },
       2},
      {"data block cut inside its data table",
       [](SorrelBlockFileDescription& d) {
         d.blocks[kData].afterCrc = [](std::vector<std::uint8_t>& b) {
           // Four bytes are cut from the end, and the first two bytes of the size word are
           // rewritten to the shorter length. The stated size then matches, and the refusal must
           // come from the table running past that end.
           b.resize(b.size() - 4);
           b[0] = static_cast<std::uint8_t>(b.size());
           b[1] = static_cast<std::uint8_t>(b.size() >> 8);
         };
       },
       2},
      {"broken login block",
       [](SorrelBlockFileDescription& d) {
         // beforeCrc edits the login block before its checksum is taken, so the checksum still
         // matches and the refusal comes from the content check.
         d.blocks[kLogin].beforeCrc = [](std::vector<std::uint8_t>& b) { b[32] = 9; };
       },
       2},
  };
  for (const Case& c : cases) {
    SorrelBlockFileDescription d = testsupport::sorrelBlockSample();
    c.change(d);
    EXPECT_EQ(c.status, openStatus(d)) << c.label;
  }
  TempDir dir;
  // A 39-byte file is refused with 2. A missing path and a folder path both give 7.
  testsupport::writeImage(dir / "short.vsd", std::vector<std::uint8_t>(39, 0));
  CSorrelBlockFileAccess reader;
  EXPECT_EQ(2, reader.OpenReadFile((dir / "short.vsd").c_str()));
  EXPECT_EQ(7, reader.OpenReadFile((dir / "missing.vsd").c_str()));
  EXPECT_EQ(7, reader.OpenReadFile(dir.path().c_str()));
}

// A wrong checksum does not stop the open: the file opens with 0, and crcStatus reports 1.
TEST(SorrelBlockReader, ChecksumMismatchesOpenAndShowInTheCrcStatus) {
  const std::function<void(SorrelBlockFileDescription&)> damages[] = {
      [](SorrelBlockFileDescription& d) { d.breakHeaderCrc = true; },
      [](SorrelBlockFileDescription& d) {
        // The last byte of block six is flipped after its checksum is computed.
        d.blocks[kSix].afterCrc = [](std::vector<std::uint8_t>& b) { b.back() ^= 1; };
      },
      // Section checksums of the data block: its data table and its channel table.
      [](SorrelBlockFileDescription& d) {
        d.blocks[kData].afterCrc = [](std::vector<std::uint8_t>& b) { b.back() ^= 1; };
      },
      [](SorrelBlockFileDescription& d) {
        // A bit is flipped inside the data block's channel table.
        d.blocks[kData].afterCrc = [](std::vector<std::uint8_t>& b) { b[16 + 216 + 30] ^= 1; };
      },
  };
  for (const auto& damage : damages) {
    // The file is big-endian and keyed, so each mismatch is found after swapping and deciphering.
    SorrelBlockFileDescription d = testsupport::sorrelBlockSample(Order::Big, 77);
    damage(d);
    OnDisk file(d);
    CSorrelBlockFileAccess reader;
    ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
    EXPECT_EQ(1, reader.crcStatus());
  }
}

TEST(SorrelBlockReader, FileWithoutDataOrOtherBlocks) {
  SorrelBlockFileDescription d = testsupport::sorrelBlockSample();
  // Only the process-type block and the block-11 block are kept.
  d.blocks = {d.blocks[kProcess], d.blocks[kEleven]};
  OnDisk file(d);
  CSorrelBlockFileAccess reader;
  std::int32_t v = 0;
  // Before any open the block slots answer 11, while the description count still answers 1.
  EXPECT_EQ(11, reader.GetProcessType(&v));
  EXPECT_EQ(1, reader.GetBatchDescriptionNum());
  ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
  // A second open on a reader that already holds a file gives 6. The first file stays open, as the
  // next getter shows.
  EXPECT_EQ(6, reader.OpenReadFile(file.path.c_str()));
  EXPECT_EQ(0, reader.GetProcessType(&v));
  EXPECT_EQ(3, v);
  // Every slot of a block that is absent answers 3.
  EXPECT_EQ(3, reader.GetCnctInfo(CnctInfo{}));
  EXPECT_EQ(1, reader.GetBatchDescriptionNum());
  EXPECT_EQ(1, reader.GetBatchCommentNum());
  EXPECT_EQ(3, reader.GetLoginUserNum(&v));
  std::uint8_t record[24];
  EXPECT_EQ(3, reader.GetBlock11Info(record));  // block 3 missing
}

TEST(SorrelBlockReader, IndexStatusesOfTheBlockSlots) {
  OnDisk file(testsupport::sorrelBlockSample());
  CSorrelBlockFileAccess reader;
  ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
  std::uint8_t record[136];
  // Out-of-range indexes get a status per slot: 14 for login users, 15 for logs and sub-logs, 17
  // for signatures and 19 for block-six entries.
  EXPECT_EQ(14, reader.GetLoginUserInfo(3, record));
  EXPECT_EQ(15, reader.GetLogInfo(3, record));
  // Sub-log 0 of log 0 gives 15. Sub-log 1 of log 1 is read, and its byte 4 holds 6.
  EXPECT_EQ(15, reader.GetSubLogInfo(0, 0, record));
  EXPECT_EQ(0, reader.GetSubLogInfo(1, 1, record));
  EXPECT_EQ(6, record[4]);
  EXPECT_EQ(17, reader.GetSignatureInfo(3, record));
  EXPECT_EQ(19, reader.GetBlock6Entry(2, record));
}

// An operation log whose entries keep no value bytes hands out an empty value area.
TEST(SorrelBlockReader, LogEntriesWithoutValueBytes) {
  SorrelBlockFileDescription d = testsupport::sorrelBlockSample();
  testsupport::SorrelLogBody log;
  log.valueWidth = 0;
  log.entries.resize(1);
  log.entries[0].text = "started";
  d.blocks[kLog].body = log;
  OnDisk file(d);
  CSorrelBlockFileAccess reader;
  ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
  std::uint8_t record[136];
  // The record is pre-filled with 0x55, so the zero checks show that the slot wrote the value area
  // itself.
  std::memset(record, 0x55, sizeof record);
  ASSERT_EQ(0, reader.GetLogInfo(0, record));
  EXPECT_STREQ("started", reinterpret_cast<const char*>(record + 36));
  // Bytes 60 to 83, the value area, are all zero when the entries keep no value bytes.
  for (std::size_t k = 60; k < 84; ++k) EXPECT_EQ(0, record[k]) << k;
}

TEST(SorrelBlockReader, EditOperationsNeedEditMode) {
  OnDisk file(testsupport::sorrelBlockSample());
  CSorrelBlockFileAccess reader;
  // With no file open, entering edit mode and committing both fail with 1.
  EXPECT_EQ(1, reader.OpenForEdit());
  EXPECT_EQ(1, reader.CommitEdit());
  ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
  // After a read-only open each edit answers 11, and committing without edit mode still gives 1.
  EXPECT_EQ(11, reader.DisableLoginUser(0));
  EXPECT_EQ(11, reader.AddLogEntry(1, 0, "x", nullptr));
  EXPECT_EQ(11, reader.ApplySignature(1, "a", "b", 1));
  EXPECT_EQ(1, reader.CommitEdit());
}

TEST(SorrelBlockReader, EmptyCommitLeavesTheFileUntouched) {
  OnDisk file(testsupport::sorrelBlockSample());
  // The file's identity is taken before opening and compared after the commit.
  const auto before = fileio::identityOf(file.path).value();
  CSorrelBlockFileAccess reader;
  ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
  ASSERT_EQ(0, reader.OpenForEdit());
  // Entering edit mode a second time is accepted.
  EXPECT_EQ(0, reader.OpenForEdit());
  EXPECT_EQ(0, reader.DisableLoginUser(1));  // already disabled: the block stays clean
  // User index 3 is out of range.
  EXPECT_EQ(14, reader.DisableLoginUser(3));
  EXPECT_EQ(0, reader.CommitEdit());
  // After the commit the reader is back in the read state.
  EXPECT_EQ(CSorrelBlockFileAccess::kRead, reader.state());
  EXPECT_EQ(before, fileio::identityOf(file.path).value());
}

TEST(SorrelBlockReader, SecondEditorIsRefused) {
  OnDisk file(testsupport::sorrelBlockSample());
  CSorrelBlockFileAccess first, second;
  ASSERT_EQ(0, first.OpenReadFile(file.path.c_str()));
  ASSERT_EQ(0, second.OpenReadFile(file.path.c_str()));
  ASSERT_EQ(0, first.OpenForEdit());
  // While the first reader holds edit mode, the second is refused with 7. Once the first commits,
  // the second can enter.
  EXPECT_EQ(7, second.OpenForEdit());
  EXPECT_EQ(0, first.CommitEdit());
  EXPECT_EQ(0, second.OpenForEdit());
}

// Edits every editable block and commits: the file reads back with them.
TEST(SorrelBlockReader, CommitWritesEveryEditAndKeepsOrderKeyAndDataBlock) {
  for (Order order : {Order::Little, Order::Big}) {
    for (std::uint32_t key : {0u, 0x12345678u}) {
      const SorrelBlockFileDescription d = testsupport::sorrelBlockSample(order, key);
      OnDisk file(d);
      // A mode other than the default is set here and checked after the commit, to show that the
      // rewritten file keeps it.
      ASSERT_EQ(0, ::chmod(file.path.c_str(), 0640));
      const auto built = testsupport::buildSorrelBlockFile(d);
      CSorrelBlockFileAccess reader;
      ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
      const auto answers = blockAnswers(reader);
      ASSERT_EQ(0, reader.OpenForEdit());
      // Slot 0 of the sample is refused with 18 and index 3 with 17. Neither stops the edits that
      // follow.
      EXPECT_EQ(18, reader.ApplySignature(0, "again", "x", 5));
      EXPECT_EQ(17, reader.ApplySignature(3, "a", "b", 5));
      ASSERT_EQ(0, reader.ApplySignature(1, "dave", "released", 5));
      ASSERT_EQ(0, reader.DisableLoginUser(0));
      const std::uint8_t value[4] = {4, 0, 0, 0};
      // Six entries added to the sample's three make the nine counted after reopening.
      for (int i = 0; i < 6; ++i) ASSERT_EQ(0, reader.AddLogEntry(1, 4, "appended", value));
      ASSERT_EQ(0, reader.CommitEdit());
      EXPECT_EQ(1u, file.files());

      const auto bytes = bytesOf(file.path);
      // Byte 6 of the header matches the original build.
      EXPECT_EQ(built.bytes[6], bytes[6]);
      const ByteView header(bytes, order == Order::Big ? Endian::Big : Endian::Little);
      // A zero key stays zero. A non-zero key is replaced by a new non-zero one, so the rewrite is
      // enciphered under a different key.
      if (key == 0) {
        EXPECT_EQ(0u, header.u32(24));
      } else {
        EXPECT_NE(0u, header.u32(24));
        EXPECT_NE(key, header.u32(24));
      }
      struct stat st {};
      ASSERT_EQ(0, ::stat(file.path.c_str(), &st));
      EXPECT_EQ(0640u, st.st_mode & 07777);

      CSorrelBlockFileAccess again;
      ASSERT_EQ(0, again.OpenReadFile(file.path.c_str()));
      EXPECT_EQ(0, again.crcStatus());
      std::int32_t logs = 0;
      again.GetLogNum(&logs);
      EXPECT_EQ(9, logs);
      std::uint8_t log[84];
      ASSERT_EQ(0, again.GetLogInfo(8, log));
      EXPECT_STREQ("appended", reinterpret_cast<const char*>(log + 36));
      // The value byte 4 given to AddLogEntry is found at offset 60.
      EXPECT_EQ(4, log[60]);
      std::uint8_t user[88];
      ASSERT_EQ(0, again.GetLoginUserData(0, user));
      // User 0 now has byte 76 cleared.
      EXPECT_EQ(0, user[76]);
      std::uint8_t slot[80];
      ASSERT_EQ(0, again.GetSignatureInfo(1, slot));
      // Signing with state 5 puts 5 in the slot's first byte and the name at offset 8.
      EXPECT_EQ(5, slot[0]);
      EXPECT_STREQ("dave", reinterpret_cast<const char*>(slot + 8));
      // The untouched blocks answer as before; the data block is byte for
      // byte what it was (the last block, enciphered under the new key).
      const auto now = blockAnswers(again);
      EXPECT_EQ(answers[1], now[1]);
      std::vector<std::uint8_t> oldData(built.bytes.begin() + static_cast<std::ptrdiff_t>(built.blockStarts[kData]),
                                        built.bytes.begin() + static_cast<std::ptrdiff_t>(built.blockStarts[kData + 1]));
      // The data block is the last block and is followed by 16 trailing bytes, so its bytes are
      // found by counting back from the end of the file.
      const std::size_t dataAt = bytes.size() - 16 - oldData.size();
      std::vector<std::uint8_t> newData(bytes.begin() + static_cast<std::ptrdiff_t>(dataAt), bytes.end() - 16);
      if (key != 0) {
        // Each copy is deciphered with its own key, with the byte position counted from the
        // block's start, so the comparison ignores the change of key.
        for (std::size_t i = 0; i < oldData.size(); ++i) {
          oldData[i] ^= testsupport::keyStreamByte(key, static_cast<std::uint32_t>(i));
          newData[i] ^= testsupport::keyStreamByte(header.u32(24), static_cast<std::uint32_t>(i));
        }
      }
      EXPECT_EQ(oldData, newData);
    }
  }
}

TEST(SorrelBlockReader, FileChangedBeforeEditingIsReadAgain) {
  OnDisk file(testsupport::sorrelBlockSample());
  CSorrelBlockFileAccess reader;
  ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
  SorrelBlockFileDescription changed = testsupport::sorrelBlockSample();
  std::get<testsupport::SorrelProcessTypeBody>(changed.blocks[kProcess].body).processType = 42;
  testsupport::writeImage(file.path, testsupport::buildSorrelBlockFile(changed).bytes);
  // Entering edit mode reads the changed file again, so the new process type 42 shows.
  ASSERT_EQ(0, reader.OpenForEdit());
  std::int32_t type = 0;
  reader.GetProcessType(&type);
  EXPECT_EQ(42, type);

  // Changed into something unreadable: the reader lets go of the file.
  CSorrelBlockFileAccess other;
  ASSERT_EQ(0, reader.CommitEdit());
  ASSERT_EQ(0, other.OpenReadFile(file.path.c_str()));
  // The file is overwritten with 60 zero bytes after the other reader has opened it.
  testsupport::writeImage(file.path, std::vector<std::uint8_t>(60, 0));
  // Entering edit mode reads the file again and fails with 2. The reader is left without a file,
  // so its getters answer 11.
  EXPECT_EQ(2, other.OpenForEdit());
  EXPECT_EQ(11, other.GetProcessType(&type));
}

TEST(SorrelBlockReader, FailedCommitsLeaveTheFileAsItWas) {
  // Another writer replaced the file during editing.
  {
    OnDisk file(testsupport::sorrelBlockSample());
    CSorrelBlockFileAccess reader;
    ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
    ASSERT_EQ(0, reader.OpenForEdit());
    ASSERT_EQ(0, reader.DisableLoginUser(0));
    SorrelBlockFileDescription other = testsupport::sorrelBlockSample();
    std::get<testsupport::SorrelProcessTypeBody>(other.blocks[kProcess].body).processType = 9;
    const auto otherBytes = testsupport::buildSorrelBlockFile(other).bytes;
    // The file is replaced while the first reader is in edit mode.
    ASSERT_EQ(fileio::ReplaceResult::Replaced,
              fileio::replaceFile(file.path, std::string(otherBytes.begin(), otherBytes.end()), std::nullopt, "x"));
    // The commit fails with 1. The other writer's bytes stay, the reader drops the file, and no
    // extra file is left behind.
    EXPECT_EQ(1, reader.CommitEdit());
    EXPECT_EQ(otherBytes, bytesOf(file.path));
    EXPECT_EQ(CSorrelBlockFileAccess::kNoFile, reader.state());
    EXPECT_EQ(1u, file.files());
  }
  // The disk fills while writing (a file-size limit holds for root too).
  {
    OnDisk file(testsupport::sorrelBlockSample());
    const auto before = bytesOf(file.path);
    CSorrelBlockFileAccess reader;
    ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
    ASSERT_EQ(0, reader.OpenForEdit());
    ASSERT_EQ(0, reader.DisableLoginUser(0));
    {
      // A file-size limit of half the file makes the write fail partway. The guard lifts the limit
      // when it goes out of scope.
      testsupport::FileSizeLimit limit(before.size() / 2);
      // The commit fails with 5. The original bytes remain, no extra file is left, and the reader
      // has let go of the file.
      EXPECT_EQ(5, reader.CommitEdit());
    }
    EXPECT_EQ(before, bytesOf(file.path));
    EXPECT_EQ(1u, file.files());
    std::int32_t v;
    EXPECT_EQ(11, reader.GetProcessType(&v));
  }
  // A block kind held twice is not written back.
  {
    SorrelBlockFileDescription d = testsupport::sorrelBlockSample();
    // A second copy of the login block is appended.
    d.blocks.push_back(d.blocks[kLogin]);
    OnDisk file(d);
    const auto before = bytesOf(file.path);
    CSorrelBlockFileAccess reader;
    ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
    ASSERT_EQ(0, reader.OpenForEdit());
    ASSERT_EQ(0, reader.DisableLoginUser(0));
    // With a block kind present twice, the commit fails with 1 and the file is left as it was.
    EXPECT_EQ(1, reader.CommitEdit());
    EXPECT_EQ(before, bytesOf(file.path));
  }
}

TEST(SorrelBlockReader, CommitThroughASymbolicLinkReplacesItsTarget) {
  OnDisk file(testsupport::sorrelBlockSample());
  const fs::path link = file.dir / "link.vsd";
  fs::create_symlink(file.path, link);
  CSorrelBlockFileAccess reader;
  ASSERT_EQ(0, reader.OpenReadFile(link.c_str()));
  ASSERT_EQ(0, reader.OpenForEdit());
  ASSERT_EQ(0, reader.DisableLoginUser(2));
  ASSERT_EQ(0, reader.CommitEdit());
  // The link is still a link after the commit, and reading through it gives the target's new
  // bytes.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(bytesOf(file.path), bytesOf(link));
  CSorrelBlockFileAccess again;
  ASSERT_EQ(0, again.OpenReadFile(file.path.c_str()));
  std::uint8_t user[88];
  ASSERT_EQ(0, again.GetLoginUserData(2, user));
  // User 2, disabled through the link, reads back from the target itself with byte 76 cleared.
  EXPECT_EQ(0, user[76]);
}

}  // namespace
}  // namespace qm::readers::sorrel

namespace qm::readers::sorrel {
namespace {

// A data block with channels of every class and the extension sections.
SorrelBlockFileDescription withData(std::size_t descriptionRows, bool hostEntries) {
  // The file is big-endian and keyed, and the sample's data block is replaced by one with five
  // channels of four samples.
  SorrelBlockFileDescription d = testsupport::sorrelBlockSample(Order::Big, 0x1234);
  auto& data = std::get<testsupport::SorrelDataBody>(d.blocks[kData].body).data;
  data = testsupport::sorrelSample(5, 4);
  // Channel numbers 101, 201 and 999 are set on channels 2 to 4. With them, GetChannelNumInfo
  // reports 5, 2, 1 and 1.
  data.channels[2].number = 101;
  data.channels[3].number = 201;
  data.channels[4].number = 999;
  // 0x100000007 is read back as two 32-bit words: 7 low and 1 high.
  data.thirdSample = 0x100000007;
  testsupport::SorrelMessage m;
  data.messages = {m, m};
  // The two spare message slots are not counted: GetMessageNum reports only the two messages.
  data.spareMessageSlots = 2;
  testsupport::SorrelExtension host, colours, table, tags;
  host.type = testsupport::SorrelExtension::Type::HostNames;
  if (hostEntries) host.hostNames = {"recorder-7"};
  colours.type = testsupport::SorrelExtension::Type::Colours;
  // GetAlarmLevelColor(2) hands out 0x12FF0000 as 0xFF0000, dropping the top byte. Index 4 is past
  // the four entries and gives 1.
  colours.colours = {0, 0xFF00, 0x12FF0000, 4};
  table.type = testsupport::SorrelExtension::Type::Descriptions;
  table.columnWidths = {24, 32};
  // With 3 description rows the description count is 8, and with 12 it is 12. The comment count is
  // 3 in both cases.
  table.rows.assign(descriptionRows, {"title", "text"});
  tags.type = testsupport::SorrelExtension::Type::TagList;
  tags.tags = {{0, 1, "tag"}};
  data.extensions = {host, colours, table, tags};
  return d;
}

TEST(SorrelBlockReader, DataBlockCountsListsAndColours) {
  for (const auto& [rows, expected] : {std::pair{3u, 8}, std::pair{12u, 12}}) {
    OnDisk file(withData(rows, true));
    CSorrelBlockFileAccess reader;
    ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
    EXPECT_EQ(expected, reader.GetBatchDescriptionNum()) << rows;
    EXPECT_EQ(3, reader.GetBatchCommentNum());
  }
  OnDisk file(withData(0, true));
  CSorrelBlockFileAccess reader;
  ASSERT_EQ(0, reader.OpenReadFile(file.path.c_str()));
  std::int32_t n[4] = {};
  ASSERT_EQ(0, reader.GetChannelNumInfo(&n[0], &n[1], &n[2], &n[3]));
  EXPECT_EQ((std::vector<std::int32_t>{5, 2, 1, 1}), std::vector<std::int32_t>(n, n + 4));
  ASSERT_EQ(0, reader.GetGroupNumInfo(&n[0], &n[1]));
  EXPECT_EQ(1, n[0]);
  EXPECT_EQ(16, n[1]);
  ASSERT_EQ(0, reader.GetMessageNum(&n[0]));
  EXPECT_EQ(2, n[0]);
  EXPECT_EQ(0, reader.GetTagExFlag());
  EXPECT_EQ(3, reader.GetTagNoExFlag());
  char tag[SORREL_TAG_LIST_TEXT_SIZE] = {};
  ASSERT_EQ(0, reader.GetTag(0, tag));
  EXPECT_STREQ("tag", tag);
  EXPECT_EQ(1, reader.GetTag(1, tag));  // channel 2 has no record
  EXPECT_EQ(1, reader.GetTag(4, tag));  // channel 999 is of no class
  EXPECT_EQ(1, reader.GetTag(5, tag));
  EXPECT_EQ(3, reader.GetTagNo(0, tag));
  char host[SORREL_HOST_NAME_SIZE] = {};
  ASSERT_EQ(0, reader.GetHostName(host));
  EXPECT_STREQ("recorder-7", host);
  std::int32_t colour = 77;
  // Index 0 gives colour 0, overwriting the 77 stored first.
  EXPECT_EQ(0, reader.GetAlarmLevelColor(0, &colour));
  EXPECT_EQ(0, colour);
  EXPECT_EQ(0, reader.GetAlarmLevelColor(2, &colour));
  EXPECT_EQ(0xFF0000, colour);
  EXPECT_EQ(1, reader.GetAlarmLevelColor(4, &colour));
  std::int32_t third[2] = {};
  ASSERT_EQ(0, reader.GetSampleNumberInfo(third));
  EXPECT_EQ(7, third[0]);
  EXPECT_EQ(1, third[1]);

  // This is the same file with an empty host-name section, so GetHostName answers 3.
  OnDisk bare(withData(0, false));
  CSorrelBlockFileAccess noHosts;
  ASSERT_EQ(0, noHosts.OpenReadFile(bare.path.c_str()));
  EXPECT_EQ(3, noHosts.GetHostName(host));
}

}  // namespace
}  // namespace qm::readers::sorrel
