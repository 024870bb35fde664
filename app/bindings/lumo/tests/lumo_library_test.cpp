// The Lumo binding on the real reader library of the program folder, reading
// builder-made files.
#include <gtest/gtest.h>

#include "app/bindings/lumo/lumo_binding.h"
#include "app/bindings/core/tests/binding_test_context.h"
#include "platform/process/shared_library.h"
#include "testsupport/damage.h"
#include "testsupport/data_image_builder.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::bindings {
namespace {

using namespace qm::testsupport;

// Builds the recording the tests read: two channels, ten records, a group table block and, when
// asked, a batch block. Every expectation in the tests below follows from these values.
DataImageSpec recording(bool withBatch) {
  DataImageSpec spec;
  spec.model = 0x31;  // Vel200P
  spec.fileKind = 1;
  spec.serial = "SN 4711";
  spec.message = "Boiler run";
  spec.startReason = 2;
  spec.stopReason = 4;
  spec.byte72 = 1;
  // Three samples before the trigger come back as triggerpoint 3. At one-second sampling they put
  // the first record three seconds before the start stamp.
  spec.samplesBefore = 3;
  spec.start = calendarStamp(2024, 3, 1, 12, 0, 0);
  DataImageChannel first;
  first.number = 0;
  DataImageChannel control;
  // Channel 100 is counted as the control channel (ctrlchannelcount 1 below), and channel 0 as the
  // measuring one.
  control.number = 100;
  spec.channels = {first, control};
  // Each record holds two values per channel, in channel order. Record r gives channel 0 the pair
  // r and -r, and channel 1 the pair 10r and -10r. With one decimal, record 9 reads 0.9, -0.9, 9.0
  // and -9.0.
  for (int r = 0; r < 10; ++r) spec.records.push_back({r, -r, 10 * r, -10 * r});
  DataImageGroup group;
  group.name = "Main";
  // The member list has ten slots, and 0xFFFF marks an empty one. This group therefore counts two
  // members and shows as "Main [2]".
  group.members = {0, 100, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  spec.blocks = {{0x40, 1, groupTable({group})}};
  if (withBatch) {
    DataImageBatch batch;
    batch.startKind = 1;
    batch.stopKind = 2;
    batch.startUser = "starter";
    batch.stopUser = "stopper";
    // Of the three texts, the first and the third come back as the batch's application and
    // manager.
    batch.texts = {"application", "supervisor", "manager"};
    batch.name = "lot 7";
    batch.number = 42;
    batch.users = {"u0", "u1", "u2"};
    batch.comments = {"c0", "c1", "c2"};
    spec.blocks.push_back({0x20, 1, batchRecord(batch, false)});
  }
  return spec;
}

class LumoLibrary : public testing::Test {
 protected:
  // Writes the built image into the temporary folder and returns its path, so each test reads a
  // real file through the library.
  std::string write(const DataImageSpec& spec, const char* name) {
    const std::string path = (dir_ / name).string();
    writeImage(path, buildDataImage(spec).bytes);
    return path;
  }

  // Declared first, so the zone is UTC before lumo_ loads the library and stays UTC until after it
  // is destroyed. The expected clock texts depend on this.
  ScopedEnv zone_{"TZ", kZoneUtc};
  TempDir dir_;
  test::BindingTestContext context_;
  // Loads the reader library by name from the program folder through dlopen and binds its
  // functions. The binding reports to context_.
  DllLumoFileAccess lumo_{*context_, lumoLibraryFunctions(std::make_shared<ReaderLibrary>(
                                         std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR,
                                         kLumoLibraryName))};
};

TEST_F(LumoLibrary, ReadsHeaderAndBatchAsTheBuilderWroteThem) {
  const std::string path = write(recording(true), "boiler.lds");
  RecorderFileInfo info;
  ASSERT_TRUE(lumo_.LumoGetInfo(path, info));
  EXPECT_EQ("Vel200P", info.recordertype);
  EXPECT_EQ("Display File", info.filetype);
  EXPECT_EQ("SN 4711", info.serialno.substr(0, 7));
  EXPECT_EQ("Boiler run", info.filemessage);
  // The ten records count as valid data, and this count later sets how many rows the measurement
  // request asks for.
  EXPECT_EQ(10, info.validdatacount);
  EXPECT_EQ(1, info.measchannelcount);
  EXPECT_EQ(1, info.ctrlchannelcount);
  EXPECT_EQ(0, info.extchannelcount);
  EXPECT_EQ("Auto", info.startingcond);
  EXPECT_EQ("Sampling", info.dividingcond);
  EXPECT_EQ("1", info.timechange);
  EXPECT_EQ(3, info.triggerpoint);
  EXPECT_EQ("1.0 sec", info.samplerate);
  // The table form always holds ten groups; the unused ones are empty.
  std::string groups = "Main [2]  ";
  for (int g = 1; g < 10; ++g) groups += " [0]  ";
  EXPECT_EQ(groups, info.groupname);
  EXPECT_EQ(0, info.crcstatus);

  RecorderBatchInfo batch;
  std::int32_t comments = 0;
  ASSERT_TRUE(lumo_.LumoGetBatchInfo(path, info, batch, comments));
  EXPECT_EQ("[USER]", info.startedby);
  EXPECT_EQ("[REMOTE]", info.stoppedby);
  EXPECT_EQ("starter", info.startuser);
  EXPECT_EQ("stopper", info.stopuser);
  EXPECT_EQ("lot 7", batch.batchname);
  EXPECT_EQ(42, batch.batchno);
  EXPECT_EQ("application", batch.batchapplication);
  EXPECT_EQ("manager", batch.batchmanager);
  EXPECT_EQ("c0", batch.batchcomment1);
  EXPECT_EQ("c2", batch.batchcomment3);
  EXPECT_EQ("u0", batch.batchcommentuser);

  // Heads by table position until the library says the table ends.
  std::vector<std::int16_t> numbers;
  LumoChannelHead head;
  std::int32_t index = 0;
  // The loop stops at the first answer other than kRead. Two channels give heads 1 and 101, each
  // being the file's channel number plus one.
  while (lumo_.LumoGetChDataInfo(path, index, head) == LumoTableRead::kRead) {
    numbers.push_back(head.number);
    EXPECT_EQ("degC", head.unit);
    EXPECT_EQ(1, head.decimals);
    ++index;
  }
  EXPECT_EQ((std::vector<std::int16_t>{1, 101}), numbers);

  LumoMeasRequest request;
  // One decimal for each of the two listed channels.
  request.Decimals = {1, 1};
  request.Count = info.validdatacount;
  request.EventFile = false;
  LumoMeasData data = lumo_.LumoGetMeasData(path, request);
  LumoMeasBlock block;
  // All ten rows arrive in a single block. The next call reports the end without marking the
  // stream failed.
  ASSERT_TRUE(data.next(block));
  ASSERT_EQ(10u, block.rows);
  EXPECT_EQ(0.0, block.value(0, 0));
  EXPECT_EQ(0.9, block.value(0, 9));
  EXPECT_EQ(-0.9, block.secondValue(0, 9));
  EXPECT_EQ(9.0, block.value(1, 9));
  EXPECT_EQ(-9.0, block.secondValue(1, 9));
  // The start stamp is the trigger, three samples after the first record.
  EXPECT_EQ("11:59:57.000", block.ClockTexts[0]);
  // 11:59:57 plus nine one-second samples gives 12:00:06.
  EXPECT_EQ("12:00:06.000", block.ClockTexts[9]);
  EXPECT_FALSE(data.next(block));
  EXPECT_FALSE(data.failed());
  // No procedure reported a run-time error while reading.
  EXPECT_TRUE(context_.reportedProcedures().empty());
}

TEST_F(LumoLibrary, AFileWithoutBatchBlockAndAnUnreadableFile) {
  const std::string path = write(recording(false), "plain.lds");
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  std::int32_t comments = 0;
  // A file without a batch block still reads. startedby falls back to "[KEY]" and the batch fields
  // stay empty.
  ASSERT_TRUE(lumo_.LumoGetBatchInfo(path, info, batch, comments));
  EXPECT_EQ("[KEY]", info.startedby);
  EXPECT_EQ("", batch.batchname);

  const std::string broken = (dir_ / "broken.lds").string();
  // Cutting the image after 100 bytes leaves a file that neither procedure can read.
  writeImage(broken, truncatedAt(buildDataImage(recording(true)).bytes, 100));
  EXPECT_FALSE(lumo_.LumoGetInfo(broken, info));
  EXPECT_FALSE(lumo_.LumoGetBatchInfo(broken, info, batch, comments));
  // info was filled by the read above, yet it comes back empty: the failed procedures reset it
  // before reading.
  EXPECT_EQ("", info.startedby);
  EXPECT_EQ("", info.startingcond);
  // An unreadable file only makes the procedures return false; it is not reported as a failure.
  EXPECT_FALSE(lumo_.failureReported());
}

TEST_F(LumoLibrary, ReadsAlarmsMessagesEventsAndControlModes) {
  DataImageSpec spec = recording(false);
  DataImageAlarm alarm;
  alarm.channel = 100;
  alarm.level = 1;
  alarm.type = 25;
  alarm.onSample = 2;
  alarm.offSample = 4;
  alarm.user = "ackuser";
  DataImageMessage message;
  message.text = "  Valve open  ";
  message.sample = 3;
  message.attributeA = -1;
  message.attributeB = 0;
  message.attributeC = 1;
  message.user = "op";
  DataImageEvent event;
  event.number = 9;
  event.bytes = {1, 2, 1};
  event.onSample = 1;
  DataImageControlMode mode;
  mode.word0 = 0;
  mode.word2 = 128;
  mode.modes = {1, 0, 0, 1, 0, 0, 0, 2, 1, 1, 0};
  mode.sample = 5;
  DataImageLoop loop;
  loop.first = "TIC,101";
  loop.second = "Steam";
  // Each block holds one record, so each count checked below is 1.
  spec.blocks.push_back({0x01, 1, alarmRecord(alarm, true)});
  spec.blocks.push_back({0x10, 1, messageRecord(message, 48)});
  spec.blocks.push_back({0x30, 1, eventRecord(event)});
  spec.blocks.push_back({0x31, 1, controlModeRecord(mode)});
  spec.blocks.push_back({0x50, 1, loopRecord(loop)});
  const std::string path = write(spec, "blocks.lds");

  RecorderFileInfo info;
  ASSERT_TRUE(lumo_.LumoGetInfo(path, info));
  EXPECT_EQ(1, info.alarmcount);
  EXPECT_EQ(1, info.eventcount);
  EXPECT_EQ(1, info.pveventcount);
  EXPECT_EQ(1, info.ctrlmodecount);

  LumoAlarm a;
  ASSERT_TRUE(lumo_.LumoGetAlarmInfo(path, 0, a));
  EXPECT_EQ(2, a.channel);  // the second entry of the channel table
  EXPECT_EQ("deviation high & low limit", a.typeText);
  EXPECT_EQ("ON", a.ackAction);
  EXPECT_EQ("ackuser", a.ackUser);
  EXPECT_EQ("01.03.2024", a.onDate);
  EXPECT_EQ("12:00:01.000", a.onClock);

  LumoMessage m;
  ASSERT_TRUE(lumo_.LumoGetEventInfo(path, 0, m));
  // The blanks around the stored text are trimmed away.
  EXPECT_EQ("Valve open", m.text);
  EXPECT_EQ("op", m.user);
  EXPECT_EQ(0, m.group);
  EXPECT_EQ(1, m.number);
  EXPECT_EQ("Key entry", m.kindText);

  LumoEvent e;
  ASSERT_TRUE(lumo_.LumoGetTPVEventInfo(path, 0, e));
  EXPECT_EQ("Time event", e.kindText);
  EXPECT_EQ("time", e.typeText);
  EXPECT_EQ(3, e.level);
  EXPECT_EQ(9, e.number);

  LumoControlMode c;
  ASSERT_TRUE(lumo_.LumoGetCtrlModeInfo(path, 0, c));
  EXPECT_EQ(0, c.loop);
  EXPECT_EQ("TIC,101", c.loopName);
  EXPECT_EQ("Steam", c.loopComment);
  EXPECT_EQ("RUN", c.changeMode);
  EXPECT_EQ("RUN", c.programRunReset);
  EXPECT_EQ("CAS", c.controlStatus);
  EXPECT_EQ("REMOTE", c.controlSetPoint);
  EXPECT_EQ("RUN", c.controlRunStop);

  // Index 1 lies past the only alarm. The call fails and leaves the record reset, so typeText is
  // empty.
  EXPECT_FALSE(lumo_.LumoGetAlarmInfo(path, 1, a));
  EXPECT_EQ("", a.typeText);
  EXPECT_TRUE(context_.reportedProcedures().empty());
}

}  // namespace
}  // namespace qm::bindings
