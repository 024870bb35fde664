// The Vel binding's header, record, data, element and summary procedures, on
// a faked front library.
#include "app/bindings/vel/vel_binding.h"

#include <gtest/gtest.h>

#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/vel/tests/fake_vel_library.h"
#include "app/bindings/core/file_info/tests/recording_list.h"
#include "app/bindings/vel/vel_code_texts.h"
#include "app/bindings/vel/vel_time_texts.h"
#include "app/services/reports/list_sink.h"
#include "platform/process/shared_library.h"

namespace qm::bindings {
namespace {

using test::FakeVelChannel;
using test::FakeVelFile;

// Every expected date and clock below is this stamp split as UTC by the fake, plus whole seconds
// and eighths of a second.
constexpr std::int32_t k20090615 = 1'245'054'605;  // 15.06.2009 08:30:05 UTC

using test::RecordingList;

// A display file (type code 49 by default) whose header claims two measuring channels, one math
// channel, three records and three named groups, starting at the stamp plus 2/8 s and ending two
// seconds later; tests copy it and change fields before building a Binding.
FakeVelFile recording() {
  FakeVelFile file;
  file.model = "VR206";
  // Padded with spaces so that the trimming in VelGetInfo shows as "S 1234".
  file.serial = " S 1234 ";
  file.message = "Boiler 80\xB0" "C";  // the degree sign in the recorder's code page
  file.measuring = 2;
  file.math = 1;
  file.records = 3;
  file.startSeconds = k20090615;
  file.startEighths = 2;
  file.endSeconds = k20090615 + 2;
  file.endEighths = 0;
  // The trigger time is 0 s plus 4 eighths, so it splits to 01.01.1970 00:00:00.500, as VelGetInfo
  // and the info list expect.
  file.triggerPosition = 1;
  file.triggerSeconds = 0;
  file.triggerEighths = 4;
  file.groupCount = 3;
  file.groups = {"A", "B", "C"};
  return file;
}

// Members are built in declaration order: context, then file, then vel. The function table is
// therefore made on the member `file`, not on the argument, so the counts read through b.file are
// the ones the binding touched. Keep file declared before vel.
struct Binding {
  explicit Binding(FakeVelFile f) : file(std::move(f)), vel(*context, test::fakeVelFunctions(file)) {}
  test::BindingTestContext context;
  FakeVelFile file;
  DllVelFileAccess vel;
};

// Only the low sixteen bits choose the text, so 0x30000|48 reads as 48. Any code other than 48,
// 49, 64 and 65, negative ones included, gives the same not-a-file text.
TEST(VelCodeTexts, FileTypeByTheLowSixteenBits) {
  EXPECT_EQ("Event file", velFileTypeText(48));
  EXPECT_EQ("Display File", velFileTypeText(49));
  EXPECT_EQ("Event file extended", velFileTypeText(64));
  EXPECT_EQ("Display file extended", velFileTypeText(65));
  EXPECT_EQ("NOT BRUMHOLT FILE", velFileTypeText(1));
  EXPECT_EQ("NOT BRUMHOLT FILE", velFileTypeText(-4));
  EXPECT_EQ("Event file", velFileTypeText(0x30000 | 48));
}

TEST(VelCodeTexts, StartStopAndConditionTables) {
  struct Case {
    std::int32_t startedBy, stoppedBy, startCondition, dividingCondition;
    StartStopTexts expected;
  };
  // Codes without a name come back bracketed or dashed: startedBy 1 gives "[1]", startCondition 4
  // gives "-4-", and dividingCondition -5 gives "--5-". stoppedBy 0 gives "[Running]", "[Data
  // Count]" or "[Key In]" for dividing conditions 2, 3 and 1.
  const Case cases[] = {
      {-1, -1, 0, 0, {"[None]", "[None]", "Manual", "Manual"}},
      {0, 0, 1, 2, {"[Key In]", "[Running]", "Restart after Black Out", "Auto"}},
      {2, 0, 2, 3, {"[Remote In]", "[Data Count]", "Auto", "Data Count"}},
      {3, 0, 3, 1, {"[Comm. In]", "[Key In]", "Triggered Restart", "Restart after Black Out"}},
      {1, 2, 4, -5, {"[1]", "[Remote In]", "-4-", "--5-"}},
      {-7, 3, -1, 9, {"[-7]", "[Comm. In]", "--1-", "-9-"}},
      {0, 1, 0, 0, {"[Key In]", "[1]", "Manual", "Manual"}},
  };
  for (const Case& c : cases) {
    const StartStopTexts texts = GetStartStopReason(c.startedBy, c.stoppedBy, c.startCondition, c.dividingCondition);
    EXPECT_EQ(c.expected.startedby, texts.startedby) << c.startedBy;
    // The stopped-by text depends on the dividing condition as well, so a failure prints both
    // values.
    EXPECT_EQ(c.expected.stoppedby, texts.stoppedby) << c.stoppedBy << " " << c.dividingCondition;
    EXPECT_EQ(c.expected.startingcond, texts.startingcond) << c.startCondition;
    EXPECT_EQ(c.expected.dividingcond, texts.dividingcond) << c.dividingCondition;
  }
}

TEST(VelCodeTexts, SampleRateAlarmAndMessageKinds) {
  // With no eighths the rate has one decimal ("1.0"). Otherwise it has three: 0 s and 4/8 gives
  // 0.500, and 2 s and 1/8 gives 2.125, written with the separator that is passed in.
  EXPECT_EQ("1.0 sec", velSampleRateText(1, 0, "."));
  EXPECT_EQ("0.500 sec", velSampleRateText(0, 4, "."));
  EXPECT_EQ("2,125 sec", velSampleRateText(2, 1, ","));
  // Alarm types 0 to 8 have texts. Type 9 and negative types give an empty text.
  EXPECT_EQ("OFF", velAlarmTypeText(0));
  EXPECT_EQ("Delay Low", velAlarmTypeText(8));
  EXPECT_EQ("", velAlarmTypeText(9));
  EXPECT_EQ("", velAlarmTypeText(-1));
  // Message kinds 0 and 1 both read as key entries, and an unknown kind reads "unknown".
  EXPECT_EQ("Key entry", velMessageKindText(0));
  EXPECT_EQ("Key entry", velMessageKindText(1));
  EXPECT_EQ("Communication entry", velMessageKindText(3));
  EXPECT_EQ("unknown", velMessageKindText(-2));
}

TEST(VelScanTimeTexts, FollowsTheRecordsAcrossMidnight) {
  FakeVelFile file;
  const VelFunctions functions = test::fakeVelFunctions(file);
  const RecorderTimeFormat format("dd.MM.yyyy", ":");
  VelScanTimeTexts texts(functions, format);
  constexpr std::int32_t kMidnight = 1'245'110'400;  // 16.06.2009 00:00:00 UTC
  // 7 eighths are 0.875 s, so one step before midnight still falls on the previous date.
  EXPECT_EQ("15.06.2009 23:59:59.875", texts.texts(kMidnight - 1, 7).fullText());
  EXPECT_EQ("16.06.2009 00:00:00.000", texts.texts(kMidnight, 0).fullText());
  EXPECT_EQ("16.06.2009 00:00:00.625", texts.texts(kMidnight, 5).fullText());
  // Eighths must lie in 0..7. With 8, both the date and the millisecond clock stay empty.
  const TimeTexts& cut = texts.texts(kMidnight, 8);  // no eighth of a second
  EXPECT_EQ("", cut.dateText);
  EXPECT_EQ("", cut.clockMsText);
  EXPECT_EQ("", texts.texts(-1, 0).clockText);  // a time the library cannot split
  // clockText is given to the whole second, so the eighth is dropped.
  EXPECT_EQ("00:00:00", texts.texts(kMidnight, 1).clockText);
}

TEST(DllVelFileAccess, AProcedureEnteredWhileAnotherRunsIsReportedAndTheFirstGoesOn) {
  FakeVelFile file = recording();
  file.channels = {{.name = "CH01"}};
  test::BindingTestContext context;
  VelFunctions functions = test::fakeVelFunctions(file);
  // Stays null until the line after construction. The hook only runs inside VelGetInfo, by which
  // time it points at vel.
  DllVelFileAccess* module = nullptr;
  bool inner = true;
  const auto info = functions.DllVelgetInfoFile;
  // Calls back into the binding from inside the library's info read, then lets the original read
  // go on. The nested call must fail and be reported by its procedure name, while the outer call
  // still succeeds.
  functions.DllVelgetInfoFile = [&](auto... args) {
    VelChannelHead head;
    inner = module->VelGetChDataInfo("/data/a.vds", 0, head);  // as a window message handled mid-read might
    return info(args...);
  };
  DllVelFileAccess vel(*context, functions);
  module = &vel;
  RecorderFileInfo header;
  RecorderBatchInfo batch;
  EXPECT_TRUE(vel.VelGetInfo("/data/a.vds", header, batch));
  EXPECT_FALSE(inner);
  EXPECT_EQ(std::vector<std::string>{"VelGetChDataInfo()"}, context.reportedProcedures());
  // Even with a nested call in the middle, every open has its close.
  EXPECT_EQ(file.opens, file.closes);
}

TEST(VelGetInfo, ReadsTheWholeHeaderAndClosesTheFile) {
  FakeVelFile file = recording();
  // In a standard display file an external count of -1 comes out as 0 external channels.
  file.external = -1;
  file.intervalSeconds = 2;
  file.intervalEighths = 1;
  file.timeChange = 1;
  file.startedBy = 2;
  file.stoppedBy = 0;
  file.dividingCondition = 3;
  file.batchFlag = 1;
  file.batchName = "Run 7";
  file.batchNumber = 12;
  file.comments = {"  first  ", "", "third"};
  file.commentSeconds = k20090615;
  Binding b(file);
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  ASSERT_TRUE(b.vel.VelGetInfo("/data/a.vds", info, batch));
  EXPECT_EQ("Display File", info.filetype);
  EXPECT_EQ("VR206", info.recordertype);
  // The serial is trimmed.
  EXPECT_EQ("S 1234", info.serialno);
  EXPECT_EQ("Boiler 80\u00B0C", info.filemessage);
  EXPECT_EQ(0, info.extchannelcount);
  EXPECT_EQ(2, info.measchannelcount);
  EXPECT_EQ(1, info.mathchannelcount);
  // Start stamp plus 2 eighths gives .250.
  EXPECT_EQ("15.06.2009 08:30:05.250", info.starttime);
  // The end is 2 s later with no eighths, so 08:30:07.000.
  EXPECT_EQ("15.06.2009 08:30:07.000", info.endtime);
  // Interval of 2 s plus 1 eighth gives 2.125 s.
  EXPECT_EQ("2.125 sec", info.samplerate);
  EXPECT_EQ("YES", info.timechange);
  EXPECT_EQ("00:00:00.500", info.triggerclock);
  EXPECT_EQ("01.01.1970", info.triggerdate);
  // startedBy 2 gives "[Remote In]". stoppedBy 0 with dividing condition 3 gives "[Data Count]".
  EXPECT_EQ("[Remote In]", info.startedby);
  EXPECT_EQ("[Data Count]", info.stoppedby);
  // All three group names, joined with " - ".
  EXPECT_EQ("A - B - C", info.groupname);
  EXPECT_EQ(1, batch.batchpresent);
  EXPECT_EQ("Run 7", batch.batchname);
  EXPECT_EQ(12, batch.batchno);
  // Each comment is trimmed, and an empty comment stays empty.
  EXPECT_EQ("first", batch.batchcomment1);
  EXPECT_EQ("", batch.batchcomment2);
  EXPECT_EQ("third", batch.batchcomment3);
  // The comment stamp has no eighths, so it ends in .000.
  EXPECT_EQ("15.06.2009 08:30:05.000", batch.batchcommenttime);
  EXPECT_EQ(b.file.opens, b.file.closes);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

TEST(VelGetInfo, OneGroupOrNoneGivesGroupZeroAlone) {
  // With a group count of 0 or 1, only group A's name is given, even though the library has three
  // names.
  for (const std::int32_t count : {0, 1}) {
    FakeVelFile file = recording();
    file.groupCount = count;
    Binding b(file);
    RecorderFileInfo info;
    RecorderBatchInfo batch;
    ASSERT_TRUE(b.vel.VelGetInfo("/data/a.vds", info, batch));
    EXPECT_EQ("A", info.groupname) << count;
  }
}

TEST(VelGetInfo, ExtendedFileCountsItsExternalChannels) {
  FakeVelFile file = recording();
  file.typeCode = 65;
  // In this file type the external count of 12 is taken as given, unlike the -1 that becomes 0 in
  // a standard file.
  file.external = 12;
  Binding b(file);
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  ASSERT_TRUE(b.vel.VelGetInfo("/data/a.vds", info, batch));
  EXPECT_EQ("Display file extended", info.filetype);
  EXPECT_EQ(12, info.extchannelcount);
}

TEST(VelGetInfo, AFailedReadLeavesBothRecordsEmpty) {
  // Each of the calls refused in turn, after a good read into the same records.
  for (int refused = 0; refused < 4; ++refused) {
    FakeVelFile file = recording();
    file.batchFlag = 1;
    Binding b(file);
    RecorderFileInfo info;
    RecorderBatchInfo batch;
    ASSERT_TRUE(b.vel.VelGetInfo("/data/a.vds", info, batch));
    switch (refused) {
      case 0: b.file.openStatus = VEL_STATUS_NOT_THIS_FORMAT; break;
      case 1: b.file.connectStatus = -1; break;
      case 2: b.file.infoStatus = VEL_STATUS_READ_ERROR; break;
      case 3: b.file.info2Status = VEL_STATUS_READ_ERROR; break;
    }
    // The second read must clear both records, not leave the first file's values in them.
    EXPECT_FALSE(b.vel.VelGetInfo("/data/b.vds", info, batch)) << refused;
    EXPECT_EQ("", info.filetype) << refused;
    EXPECT_EQ("", info.samplerate) << refused;
    EXPECT_EQ("", info.startedby) << refused;
    EXPECT_EQ(0, info.measchannelcount) << refused;
    EXPECT_EQ(0, batch.batchpresent) << refused;
    EXPECT_EQ(b.file.opens, b.file.closes) << refused;
    // A refusal by a loaded library is only a failed read; it does not mark the binding as failed,
    // as a missing library does below.
    EXPECT_FALSE(b.vel.failureReported());
  }
}

TEST(VelGetInfo, AMissingLibraryIsReportedOnce) {
  test::BindingTestContext context;
  // No library can be loaded from this folder, so the call fails before any file is opened.
  DllVelFileAccess vel(*context, velLibraryFunctions(std::make_shared<ReaderLibrary>(
                                     std::make_shared<platform::DlopenLoader>(), "/nonexistent", kVelLibraryName)));
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  EXPECT_FALSE(vel.VelGetInfo("/data/a.vds", info, batch));
  EXPECT_TRUE(vel.failureReported());
  // The failure is reported under the procedure that hit it, with one entry.
  EXPECT_EQ(std::vector<std::string>{"VelGetInfo()"}, context.reportedProcedures());
  EXPECT_EQ("", info.filetype);
}

TEST(VelGetAlarmInfo, CountsFromOneAndLeavesAnUnreleasedAlarmWithoutRelease) {
  FakeVelFile file = recording();
  file.alarms = {{.channel = 2, .level = 1, .type = 3, .onRecord = 17, .onSeconds = k20090615, .onEighths = 1,
                  .offRecord = 20, .offSeconds = k20090615 + 60, .offEighths = 7},
                 {.channel = 0, .level = 0, .type = 1, .onRecord = 30, .onSeconds = k20090615, .onEighths = 0}};
  Binding b(file);
  VelAlarm alarm;
  // Index 0 is the first alarm. Its channel and level come out one higher (2 becomes 3, 1 becomes
  // 2), and type 3 reads "Difference High".
  ASSERT_TRUE(b.vel.VelGetAlarmInfo("/data/a.vev", 0, alarm));
  EXPECT_EQ(3, alarm.channel);
  EXPECT_EQ(2, alarm.level);
  EXPECT_EQ("Difference High", alarm.typeText);
  EXPECT_EQ(17, alarm.onRecord);
  EXPECT_EQ("15.06.2009", alarm.onDate);
  // The on time is the stamp plus 1 eighth, .125. The off time is 60 s later plus 7 eighths, .875.
  EXPECT_EQ("08:30:05.125", alarm.onClock);
  EXPECT_EQ(20, alarm.offRecord);
  EXPECT_EQ("08:31:05.875", alarm.offClock);
  ASSERT_TRUE(b.vel.VelGetAlarmInfo("/data/a.vev", 1, alarm));
  // The second alarm's off fields are all zero. Its off date and clock stay empty instead of
  // showing the 1970 epoch.
  EXPECT_EQ(0, alarm.offRecord);
  EXPECT_EQ("", alarm.offDate);
  EXPECT_EQ("", alarm.offClock);
  // Beyond the list: nothing of the alarm before stays.
  EXPECT_FALSE(b.vel.VelGetAlarmInfo("/data/a.vev", 2, alarm));
  EXPECT_EQ(0, alarm.channel);
  EXPECT_EQ("", alarm.typeText);
  EXPECT_EQ("", alarm.onClock);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

TEST(VelGetEventInfo, TrimsItsTextsAndLeavesAFailedReadEmpty) {
  FakeVelFile file = recording();
  file.messages = {{.record = 4, .seconds = k20090615, .eighths = 3, .number = 0, .kind = 2, .text = " Valve: open ",
                    .user = "ops"}};
  Binding b(file);
  VelMessage message;
  // Index 0 comes back as message number 1. The text is trimmed and its colon dropped, kind 2
  // reads "Remote entry", and 3 eighths give .375.
  ASSERT_TRUE(b.vel.VelGetEventInfo("/data/a.vev", 0, message));
  EXPECT_EQ(4, message.record);
  EXPECT_EQ(1, message.number);
  EXPECT_EQ("Valve open", message.text);
  EXPECT_EQ("ops", message.user);
  EXPECT_EQ("Remote entry", message.kindText);
  EXPECT_EQ("08:30:05.375", message.clock);
  // There is one message only, so index 1 fails, and the fields from the first read are cleared.
  EXPECT_FALSE(b.vel.VelGetEventInfo("/data/a.vev", 1, message));
  EXPECT_EQ("", message.text);
  EXPECT_EQ(0, message.record);
}

TEST(VelGetChDataInfo, NumberIsTheWholeNumberAfterCH) {
  FakeVelFile file = recording();
  file.channels = {{.name = "CH07", .tag = "Flow", .unit = "m3/h", .decimals = 2},
                   {.math = true, .name = "CH151", .unit = "%"}};
  Binding b(file);
  VelChannelHead head;
  // The number is the whole digit run after "CH": "CH07" gives 7 and "CH151" gives 151. The math
  // flag is copied from the library.
  ASSERT_TRUE(b.vel.VelGetChDataInfo("/data/a.vds", 0, head));
  EXPECT_EQ(7, head.number);
  EXPECT_EQ("CH07", head.name);
  EXPECT_EQ("Flow", head.tag);
  EXPECT_EQ("m3/h", head.unit);
  EXPECT_EQ(2, head.decimals);
  EXPECT_FALSE(head.math);
  ASSERT_TRUE(b.vel.VelGetChDataInfo("/data/a.vds", 1, head));
  EXPECT_EQ(151, head.number);
  EXPECT_TRUE(head.math);
  // Past the last channel, the read fails and empties the head.
  EXPECT_FALSE(b.vel.VelGetChDataInfo("/data/a.vds", 2, head));
  EXPECT_EQ(0, head.number);
  EXPECT_EQ("", head.unit);
}

// Every block of the read, joined.
struct AllRows {
  // One clock per row, in the order read.
  std::vector<std::string> clocks;
  std::vector<std::vector<double>> values, maxima;  // per row
  // Taken from the stream after its last block.
  bool failed = false;
};

// Pulls blocks until next() returns false and flattens their rows. Maxima are read only when the
// request is not an event file, so in event-file reads each maxima row stays empty.
AllRows readAll(DllVelFileAccess& vel, const VelMeasRequest& request) {
  AllRows all;
  VelMeasData data = vel.VelGetMeasData("/data/a.vds", request);
  VelMeasBlock block;
  while (data.next(block)) {
    for (std::size_t r = 0; r < block.rows; ++r) {
      all.clocks.push_back(block.ClockTexts[r]);
      std::vector<double> values, maxima;
      for (std::size_t p = 0; p < block.positions; ++p) {
        // value and maximum take the position first, then the row.
        values.push_back(block.value(p, r));
        if (!request.EventFile) maxima.push_back(block.maximum(p, r));
      }
      all.values.push_back(values);
      all.maxima.push_back(maxima);
    }
  }
  all.failed = data.failed();
  return all;
}

TEST(VelGetMeasData, WidthByChannelKindAndScalingByDecimals) {
  FakeVelFile file = recording();
  file.display = false;
  file.records = 2;
  file.seconds = {k20090615, k20090615};
  file.eighths = {0, 4};
  // A math channel numbered below 30 and a measuring channel above it.
  file.channels = {{.math = true, .name = "CH05", .values = {100000, -70000}},
                   {.math = false, .name = "CH41", .decimals = 1, .values = {-5, 12}},
                   {.math = false, .name = "CH02", .decimals = 3, .values = {7, -32768}}};
  Binding b(file);
  VelMeasRequest request;
  // One decimals entry and one math flag per position, in the same order as file.channels.
  request.Decimals = {0, 1, 3};
  request.Math = {true, false, false};
  request.Count = 2;
  request.EventFile = true;
  const AllRows all = readAll(b.vel, request);
  ASSERT_EQ(2u, all.values.size());
  // Each value is divided by 10 to the power of its decimals: -5 with 1 decimal gives -0.5, and 7
  // with 3 gives 0.007. The math channel's 100000 and -70000 need 32 bits and come through whole.
  EXPECT_EQ((std::vector<double>{100000, -0.5, 0.007}), all.values[0]);
  // -32768, the lowest 16-bit value, with 3 decimals gives -32.768.
  EXPECT_EQ((std::vector<double>{-70000, 1.2, -32.768}), all.values[1]);
  // Eighths 0 and 4 give .000 and .500.
  EXPECT_EQ((std::vector<std::string>{"08:30:05.000", "08:30:05.500"}), all.clocks);
  EXPECT_FALSE(all.failed);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

TEST(VelGetMeasData, DisplayFileReadsMinimumAndMaximumColumns) {
  FakeVelFile file = recording();
  file.records = 1;
  file.seconds = {k20090615};
  file.eighths = {0};
  file.channels = {{.name = "CH01", .values = {1}, .maxima = {2}}, {.name = "CH02", .values = {3}, .maxima = {4}}};
  Binding b(file);
  VelMeasRequest request;
  request.Decimals = {0, 0};
  request.Math = {false, false};
  request.Count = 1;
  // A display file has two columns per channel: value() gives the minimum and maximum() the
  // maximum.
  request.EventFile = false;
  const AllRows all = readAll(b.vel, request);
  ASSERT_EQ(1u, all.values.size());
  EXPECT_EQ((std::vector<double>{1, 3}), all.values[0]);
  EXPECT_EQ((std::vector<double>{2, 4}), all.maxima[0]);
}

TEST(VelGetMeasData, StreamsBlocksAndKeepsTheRecordsBeforeAFailure) {
  FakeVelFile file = recording();
  file.display = false;
  // 100 records more than one block, so the read needs a second block.
  const std::int32_t records = static_cast<std::int32_t>(kVelMeasBlockRows) + 100;
  file.records = records;
  // The second block is refused ten records before the end.
  file.failRecordsFrom = records - 10;
  file.channels = {{.name = "CH01"}};
  for (std::int32_t r = 0; r < records; ++r) {
    file.seconds.push_back(k20090615 + r);
    file.eighths.push_back(0);
    // Kept under 1000 so every value fits in 16 bits and the last row can be checked by its index.
    file.channels[0].values.push_back(r % 1000);
  }
  Binding b(file);
  VelMeasRequest request;
  request.Decimals = {0};
  request.Math = {false};
  request.Count = records;
  const AllRows all = readAll(b.vel, request);
  // Rows up to the refused record are still handed out, so records - 10 rows arrive, the last
  // holding (records - 11) % 1000.
  ASSERT_EQ(static_cast<std::size_t>(records - 10), all.values.size());
  EXPECT_EQ((records - 11) % 1000, all.values.back()[0]);
  // The stream then reports the failure, and the file is still closed.
  EXPECT_TRUE(all.failed);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

TEST(DllVelFileAccessHold, OneOpenForEveryReadOfTheHeldFile) {
  FakeVelFile file = recording();
  file.channels = {{.name = "CH01"}, {.name = "CH02"}};
  Binding b(file);
  {
    // While the hold lives, reads of this path share one open of the file.
    DllVelFileAccess::Hold hold(b.vel, "/data/a.vds");
    RecorderFileInfo info;
    RecorderBatchInfo batch;
    VelChannelHead head;
    ASSERT_TRUE(b.vel.VelGetInfo("/data/a.vds", info, batch));
    ASSERT_TRUE(b.vel.VelGetChDataInfo("/data/a.vds", 1, head));
    // Two reads, one open, and no close yet.
    EXPECT_EQ(1, b.file.opens);
    EXPECT_EQ(0, b.file.closes);
    // Another path is opened and closed on its own.
    ASSERT_TRUE(b.vel.VelGetChDataInfo("/data/b.vds", 0, head));
    // The other path adds one open and its own close.
    EXPECT_EQ(2, b.file.opens);
    EXPECT_EQ(1, b.file.closes);
  }
  // Leaving the scope closes the held file.
  EXPECT_EQ(2, b.file.closes);
}

TEST(DllVelFileAccessHold, AFileThatCannotBeOpenedIsNotHeld) {
  FakeVelFile file = recording();
  file.openStatus = VEL_STATUS_NOT_THIS_FORMAT;
  Binding b(file);
  // The open is refused, so nothing is held. The later read fails on its own open, and nothing is
  // closed.
  DllVelFileAccess::Hold hold(b.vel, "/data/a.vds");
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  EXPECT_FALSE(b.vel.VelGetInfo("/data/a.vds", info, batch));
  EXPECT_EQ(0, b.file.closes);
}

TEST(VelGetFileElements, SetsTheNameElementsOfTheHeader) {
  FakeVelFile file = recording();
  file.serial = "SN 42/7";
  file.message = "Line 3 \xB0" "C";
  file.groups = {"Tank/A", "B"};  // the library has no group 2 or 3
  file.batchFlag = 1;
  file.batchName = "Lot 5";
  file.batchNumber = 7;
  file.comments = {"c 1", "", ""};
  Binding b(file);
  ASSERT_TRUE(b.vel.VelGetFileElements("/data/a.vds"));
  const auto& e = b.context->targetNameElements;
  // The name elements keep letters and digits only: spaces, slashes and the degree sign are
  // dropped, as in "SN 42/7" to "SN427".
  EXPECT_EQ("SN427", e.ti_S);
  EXPECT_EQ("Line3C", e.ti_F);
  EXPECT_EQ("TankA", e.ti_1);
  EXPECT_EQ("B", e.ti_2);
  // The group count stays 3 from recording(), but the library refuses group 2, so that element
  // stays empty.
  EXPECT_EQ("", e.ti_3);
  EXPECT_EQ("", e.ti_4);
  // The date and time parts come from the start time 15.06.2009 08:30:05.
  EXPECT_EQ("2009", e.ti_YYYY);
  EXPECT_EQ("09", e.ti_YY);
  EXPECT_EQ("06", e.ti_MM);
  EXPECT_EQ("15", e.ti_DD);
  EXPECT_EQ("08", e.ti_HH);
  EXPECT_EQ("30", e.ti_mm);
  EXPECT_EQ("05", e.ti_SS);
  EXPECT_EQ("Lot5", e.ti_B);
  EXPECT_EQ("7", e.ti_L);
  // Batch number 7, zero-padded to two and four digits.
  EXPECT_EQ("07", e.ti_LL);
  EXPECT_EQ("0007", e.ti_LLLL);
  EXPECT_EQ("c1", e.ti_C1);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

TEST(VelGetFileElements, WithoutBatchDataTheNumbersAreZeros) {
  // recording() leaves batchFlag and batchNumber at 0.
  Binding b(recording());
  ASSERT_TRUE(b.vel.VelGetFileElements("/data/a.vds"));
  const auto& e = b.context->targetNameElements;
  // The name and the plain number stay empty, but the padded forms are zeros.
  EXPECT_EQ("", e.ti_B);
  EXPECT_EQ("", e.ti_L);
  EXPECT_EQ("00", e.ti_LL);
  EXPECT_EQ("000", e.ti_LLL);
  EXPECT_EQ("0000", e.ti_LLLL);
}

TEST(fkt_ReadVelFileInfo, DamagedExtendedFileWithBatchBlock) {
  FakeVelFile file = recording();
  // A nonzero crc turns the list red and puts the damage line first.
  file.crc = 1;
  // The type code stays 49, yet with external at 12 the list carries the external-channel line.
  file.external = 12;
  file.batchFlag = 1;
  file.batchNumber = 3;
  Binding b(file);
  RecordingList list;
  ASSERT_TRUE(b.vel.fkt_ReadVelFileInfo("/data/a.vds", list));
  EXPECT_EQ(services::kListBackgroundRed, list.colour);
  ASSERT_FALSE(list.lines.empty());
  EXPECT_EQ("\tFile damaged!", list.lines.front());
  const auto has = [&](const std::string& line) {
    return std::find(list.lines.begin(), list.lines.end(), line) != list.lines.end();
  };
  EXPECT_TRUE(has("Ext. Cahnnel:  12"));
  EXPECT_TRUE(has("Trigger Time: \t00:00:00.500"));
  const auto batchNo = std::find(list.lines.begin(), list.lines.end(), "Batch No: \t\t3");
  ASSERT_NE(list.lines.end(), batchNo);
  // In the batch section, an empty separator line comes five lines above the batch number and the
  // application line four above it.
  EXPECT_EQ("", *(batchNo - 5));
  EXPECT_EQ("Application : \t", *(batchNo - 4));
  EXPECT_EQ("", list.lines.back());
  // With these settings no start-user line is written.
  EXPECT_FALSE(has("Start User: \t"));
}

TEST(fkt_ReadVelFileInfo, StandardFileHasNoExtendedOrBatchLines) {
  Binding b(recording());
  RecordingList list;
  ASSERT_TRUE(b.vel.fkt_ReadVelFileInfo("/data/a.vds", list));
  // With crc 0 the background stays white. The list runs from the file type to the group names,
  // with no external or batch lines.
  EXPECT_EQ(services::kListBackgroundWhite, list.colour);
  EXPECT_EQ("File Type: \tDisplay File", list.lines.front());
  EXPECT_EQ("Group Name: \tA - B - C", list.lines.back());
  for (const auto& line : list.lines) EXPECT_EQ(std::string::npos, line.find("Cahnnel")) << line;
}

TEST(fkt_ReadVelFileInfo, UnreadableFileShowsOneRedLine) {
  FakeVelFile file = recording();
  file.openStatus = VEL_STATUS_NOT_THIS_FORMAT;
  Binding b(file);
  RecordingList list;
  // The old line must not survive a failed read.
  list.lines = {"old"};
  EXPECT_FALSE(b.vel.fkt_ReadVelFileInfo("/data/a.txt", list));
  EXPECT_EQ(services::kListBackgroundRed, list.colour);
  // The list is replaced by the single red line, and nothing is reported, since the library itself
  // is present.
  EXPECT_EQ(std::vector<std::string>{"\tFile cannot be read!"}, list.lines);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

}  // namespace
}  // namespace qm::bindings
