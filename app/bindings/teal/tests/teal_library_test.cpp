// The Teal binding on the real reader libraries of the program folder (the
// Teal library, and the Sorrel one for the time texts), reading a keyed
// builder-made container with signatures, operation log, batch and alarms.
#include <gtest/gtest.h>

#include "app/bindings/teal/teal_binding.h"
#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/core/file_info/tests/recording_list.h"
#include "platform/process/shared_library.h"
#include "testsupport/scoped_env.h"
#include "testsupport/teal_container_builder.h"
#include "testsupport/temp_dir.h"

namespace qm::bindings {
namespace {

using namespace qm::testsupport;

// Forty records are enough to fill one measurement block; the count is checked again as
// validdatacount, as the request size and as the rows of that block.
constexpr std::size_t kRecords = 40;

// An event data image: a 16-bit channel with one decimal and a measured
// channel of 32-bit values, a released and an unreleased alarm, a message,
// a group and batch data.
DataImageSpec eventImage() {
  // The sample is only a base: serial, message, trigger and start are overwritten, and its records
  // are cleared so that only the forty written below are in the image.
  DataImageSpec spec = tealDataImageSample(16, false, 0);
  spec.serial = "TL0000000000001A";
  spec.message = "Tank 4";
  spec.samplesBefore = 2;
  spec.start = calendarStamp(2024, 3, 1, 12, 0, 0);
  DataImageChannel level;
  level.number = 0;
  level.tag = "LEVEL";
  level.unit = "m";
  level.decimals = 1;
  DataImageChannel wide;
  wide.number = 1;
  wide.tag = "COUNT";
  wide.unit = "pcs";
  wide.decimals = 0;
  wide.dataType = 6;
  spec.channels = {level, wide};
  spec.records.clear();
  for (std::size_t r = 0; r < kRecords; ++r) {
    // Record r holds r - 5 on LEVEL and 100000 + r on COUNT; with one decimal, r = 0 reads as -0.5
    // and r = 39 reads as 3.4 and 100039, the values checked in the first test.
    spec.records.push_back({static_cast<std::int32_t>(r) - 5, 100000 + static_cast<std::int32_t>(r)});
  }
  DataImageAlarm released;
  released.channel = 1;
  released.level = 1;
  released.type = 2;
  released.onSample = 3;
  released.offSample = 7;
  released.ackSample = 9;
  released.user = "ack1";
  // Only the on sample and one byte of the off stamp are set here, so this alarm's channel, level
  // and type keep their defaults.
  DataImageAlarm open;
  open.onSample = 12;
  open.off[5] = 0xFF;  // never released
  DataImageMessage message;
  message.text = "Valve open";
  message.sample = 4;
  message.attributeB = 2;
  message.attributeC = 2;
  message.user = "op";
  DataImageGroup group;
  group.name = "Tanks";
  group.members = {0, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  DataImageBatch batch;
  batch.startKind = 1;
  batch.stopKind = 2;
  batch.startUser = "starter";
  batch.texts = {"application", "supervisor", "manager"};
  batch.name = "lot 7";
  batch.number = 7;
  batch.users = {"u0", "u1", "u2"};
  batch.comments = {"c0", "c1", "c2"};
  // The record counts of the blocks agree with the header that is read back: two alarms, one
  // message (eventcount 1) and one group and batch.
  spec.blocks = {{0x01, 2, alarmRecords({released, open}, true)},
                 {0x10, 1, messageRecord(message, 68)},
                 {0x40, 1, groupRecord(group)},
                 {0x20, 1, batchRecord(batch, true)}};
  return spec;
}

TealContainerDescription keyedContainer() {
  TealContainerDescription d;
  d.keyWord = 0x5A17C3E1;
  // Block order matters: the operation log test replaces blocks[1] in place, so the log has to
  // stay second.
  d.blocks = {tealBlock(kTealSignatureInfoBlock, tealSignatureInfoSample()),
              tealBlock(kTealLogBlock, tealLogSample()),
              tealBlock(kTealEventBlock, TealDataBody{eventImage()}),
              tealBlock(kTealSignatureStatusBlock, tealSignatureStatusSample())};
  return d;
}

class TealLibrary : public ::testing::Test {
 protected:
  // Each call loads a separate instance from QM_PROGRAM_DIR through the dlopen loader, so the Teal
  // and Sorrel libraries are held independently.
  std::shared_ptr<ReaderLibrary> library(const char* name) {
    return std::make_shared<ReaderLibrary>(std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR, name);
  }

  // Members are initialised in declaration order: TZ is already UTC before teal_ is built and
  // before any time is read, and path_ comes after dir_, whose directory it names.
  ScopedEnv zone_{"TZ", kZoneUtc};
  TempDir dir_;
  std::string path_ = (dir_.path() / "tank.vbe").string();
  test::BindingTestContext context_;
  // teal_ must come after context_, because it binds the context that context_ dereferences to.
  DllTealFileAccess teal_{*context_, tealLibraryFunctions(library(kTealLibraryName)),
                          sorrelToDateTime(library(kSorrelLibraryName))};
};

TEST_F(TealLibrary, ReadsHeaderSignaturesHeadsAndSamplesAsTheBuilderWroteThem) {
  writeTealContainer(path_, keyedContainer());

  RecorderFileInfo info;
  RecorderBatchInfo batch;
  ASSERT_TRUE(teal_.TealGetInfo(0, path_, info));
  EXPECT_EQ(0, info.crcstatus);
  EXPECT_EQ("Event File", info.filetype);
  EXPECT_EQ("TL0000000000001A", info.serialno);
  EXPECT_EQ("Tank 4", info.filemessage);
  EXPECT_EQ(static_cast<std::int32_t>(kRecords), info.validdatacount);
  // The first kept record lies the samples before the trigger ahead of the start.
  EXPECT_EQ("01.03.2024 11:59:58.000", info.starttime);
  EXPECT_EQ(2, info.triggerpoint);
  EXPECT_EQ("Tanks", info.groupname);
  EXPECT_EQ(2, info.alarmcount);
  EXPECT_EQ(1, info.eventcount);
  EXPECT_EQ(5, info.opelogcount);
  EXPECT_EQ("[KEY - starter]", info.startedby);
  ASSERT_TRUE(teal_.TealGetBatchInfo(0, path_, batch));
  EXPECT_EQ(1, batch.batchpresent);
  EXPECT_EQ("lot 7", batch.batchname);
  EXPECT_EQ(7, batch.batchno);
  EXPECT_EQ("application", batch.batchapplication);
  EXPECT_EQ("c1", batch.batchcomment2);
  EXPECT_EQ("u2", batch.batchcommentuser3);

  // The container holds four signature slots; the last two are unsigned.
  const char* statuses[] = {"PASS", "FAIL", "unsignin", "unsignin"};
  for (std::int32_t k = 0; k < 4; ++k) {
    TealSignature s;
    ASSERT_TRUE(teal_.TealGetSignData(0, path_, k, s)) << k;
    EXPECT_EQ(statuses[k], s.status) << k;
  }
  TealSignature first;
  ASSERT_TRUE(teal_.TealGetSignData(0, path_, 0, first));
  EXPECT_EQ("alice", first.signer);

  TealChannelHead head;
  ASSERT_EQ(TableRead::kRead, teal_.TealGetChDataInfo(0, path_, 0, head));
  // Channel heads are numbered from 1, so image channel 0 reads back as number 1.
  EXPECT_EQ(1, head.number);
  EXPECT_EQ("LEVEL", head.tag);
  EXPECT_EQ("m", head.unit);
  EXPECT_EQ(1, head.decimals);
  ASSERT_EQ(TableRead::kRead, teal_.TealGetChDataInfo(0, path_, 1, head));
  EXPECT_EQ(2, head.number);
  EXPECT_EQ("COUNT", head.tag);
  // An index past the last channel gives kPastEnd, not a failure.
  EXPECT_EQ(TableRead::kPastEnd, teal_.TealGetChDataInfo(0, path_, 2, head));

  TealAlarm alarm;
  ASSERT_TRUE(teal_.TealGetAlarmInfo(0, path_, 0, alarm));
  // The alarm's image channel 1 reads back as 2, the same plus-one as the channel heads.
  EXPECT_EQ(2, alarm.channel);
  // Record numbers are data indexes: the sample number less 1.
  EXPECT_EQ(2, alarm.onRecord);
  // Released alarm: off sample 7 gives record 6. The open alarm below has neither an off record
  // nor an off clock text.
  EXPECT_EQ(std::optional<std::int32_t>(6), alarm.offRecord);
  ASSERT_TRUE(teal_.TealGetAlarmInfo(0, path_, 1, alarm));
  EXPECT_EQ(11, alarm.onRecord);
  EXPECT_FALSE(alarm.offRecord.has_value());
  EXPECT_EQ("", alarm.offClock);

  TealMeasRequest request;
  // One decimal count per channel, in image order; Count covers all forty records, so a single
  // block is expected.
  request.Decimals = {1, 0};
  request.Count = static_cast<std::int32_t>(kRecords);
  TealMeasData data = teal_.TealGetMeasData(0, path_, request);
  TealMeasBlock block;
  ASSERT_TRUE(data.next(block));
  ASSERT_EQ(kRecords, block.rows);
  EXPECT_EQ(std::optional<double>(-0.5), block.value(0, 0));
  EXPECT_EQ(std::optional<double>(100000), block.value(1, 0));  // read at its 32-bit width
  EXPECT_EQ(std::optional<double>(3.4), block.value(0, kRecords - 1));
  EXPECT_EQ(std::optional<double>(100039), block.value(1, kRecords - 1));
  EXPECT_EQ("01.03.2024", block.DateTexts[0]);
  // A second next() finds nothing more; the read must also not have failed or reported any
  // procedure.
  EXPECT_FALSE(data.next(block));
  EXPECT_FALSE(data.failed());
  EXPECT_TRUE(context_.reportedProcedures().empty());
}

TEST_F(TealLibrary, ReadsTheOperationLogOfEitherEntryFormAsTheBuilderWroteIt) {
  // Entry i has the same input type in both forms; the long form puts "Warning: " in front of it.
  const char* inputTypes[] = {"Remote control", "User key", "Comm. entry", "Key operation", "Remote control"};
  // The short form has no codes: its entries read by action ('2', '3', '5',
  // 'A' and 32).
  const char* actions[] = {"WarningXXX", "UsrLockACK", "ConctClose", "unknown-65", "PowerOn"};
  for (const bool longEntries : {true, false}) {
    SCOPED_TRACE(longEntries);
    TealContainerDescription d = keyedContainer();
    // Only the log block is swapped; the other three stay as keyedContainer built them.
    d.blocks[1] = tealBlock(kTealLogBlock, tealLogSample(longEntries));
    writeTealContainer(path_, d);
    std::vector<TealLogEntry> log;
    ASSERT_TRUE(teal_.TealGetOperatingLogInf(0, path_, 5, log));
    ASSERT_EQ(5u, log.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
      SCOPED_TRACE(i);
      const std::int32_t sequence = static_cast<std::int32_t>(i + 1);
      EXPECT_EQ(sequence, log[i].serialNumber);
      EXPECT_EQ(0x1200 + sequence, log[i].configSerialNumber);
      EXPECT_EQ(0x1600 + sequence, log[i].dataNumber);
      EXPECT_EQ("user" + std::to_string(sequence), log[i].user);
      EXPECT_EQ("06.05.2024", log[i].date);
      if (longEntries) {
        EXPECT_EQ(std::string("Warning: ") + inputTypes[i], log[i].inputType);
        // Sequence 1 gives "Code17409" (0x4400 + 1 in decimal), and its config serial number is
        // 0x1201.
        EXPECT_EQ("Code" + std::to_string(0x4400 + sequence), log[i].action);
      } else {
        EXPECT_EQ(inputTypes[i], log[i].inputType);
        EXPECT_EQ(actions[i], log[i].action);
      }
    }
  }
}

TEST_F(TealLibrary, SummaryOfAFileWithBatchData) {
  writeTealContainer(path_, keyedContainer());
  test::RecordingList list;
  ASSERT_TRUE(teal_.fkt_ReadTealFileInfo(path_, list));
  ASSERT_EQ(47u, list.lines.size());
  EXPECT_EQ(services::kListBackgroundWhite, list.colour);
  EXPECT_EQ("File Type: \tEvent File", list.lines[0]);
  EXPECT_EQ("Sign. 1 Name: \talice", list.lines[22]);
  EXPECT_EQ("Sign. 2 Sts.: \tFAIL", list.lines[31]);
  EXPECT_EQ("Batch No: \t\t7", list.lines[42]);
}

TEST_F(TealLibrary, AFileTheLibraryCannotOpenGivesEmptyOutputs) {
  // Sixty-four identical bytes are not a container, so the library refuses to open them.
  writeImage(path_, std::vector<std::uint8_t>(64, 0x42));
  RecorderFileInfo info;
  EXPECT_FALSE(teal_.TealGetInfo(0, path_, info));
  EXPECT_EQ("", info.filetype);
  // A file the library will not open is an ordinary false result; it is not reported as a failure.
  EXPECT_FALSE(teal_.failureReported());
}

}  // namespace
}  // namespace qm::bindings
