// The Teal binding's code texts, header, batch, record, sample, signature and
// operation-log procedures and its summary, on a faked reader library.
#include "app/bindings/teal/teal_binding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/bindings/teal/teal_code_texts.h"
#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/sorrel/tests/fake_sorrel_library.h"
#include "app/bindings/teal/tests/fake_teal_library.h"
#include "app/bindings/core/file_info/tests/recording_list.h"
#include "platform/process/shared_library.h"

namespace qm::bindings {
namespace {

using test::FakeTealFile;
using test::RecordingList;

// Both constants are whole seconds; the tests add eighths of a second separately, so 3 eighths on
// k20090615 reads "08:30:05.375".
constexpr std::uint32_t k20090615 = 1'245'054'605;  // 15.06.2009 08:30:05 UTC
constexpr std::uint32_t k19990301 = 920'246'400;    // 01.03.1999 00:00:00 UTC
// No file is read at this path; the fake function table answers every library call the binding
// makes.
constexpr char kPath[] = "/data/a.vbe";

// The binding needs a function that splits seconds into a date and a clock; this takes only that
// entry from the Sorrel fake's table, built over a default Sorrel file record.
SorrelToDateTime utcSplit() {
  test::FakeSorrelFile none;
  return test::fakeSorrelFunctions(none).DllSorreltoDateTime;
}

// Members are built in declaration order, so context and file exist before teal receives the
// context and a fake table that reads and counts on file. Teal is also destroyed first, so the
// file outlives the table as the fake header requires. Each Binding owns its copy of the file, so
// a test may change b.file after construction, as the later status changes do.
struct Binding {
  explicit Binding(FakeTealFile f)
      : file(std::move(f)), teal(*context, test::fakeTealFunctions(file), utcSplit()) {}
  test::BindingTestContext context;
  FakeTealFile file;
  DllTealFileAccess teal;
};

// A readable event file whose batch fields stay at their defaults. Worked values: the start plus 3
// eighths gives "08:30:05.375". An interval of 1 s plus 4 eighths gives 1.5 s, "1.500 sec", or 12
// eighths. The trigger one second and one eighth later gives "08:30:06.125". Groups of 6 and 4
// channels give 10, and two default log entries give an operation-log count of 2.
FakeTealFile recording() {
  FakeTealFile file;
  // The blanks are trimmed to "S 1234" in the header and dropped entirely to "S1234" in the
  // file-name elements.
  file.serial = " S 1234 ";
  file.message = "Boiler 80\xB0" "C";  // the degree sign in the recorder's code page
  file.model = "Vel200P";
  file.measuring = 4;
  file.math = 2;
  file.records = 300;
  file.firstSeconds = k20090615;
  file.firstEighths = 3;
  file.lastSeconds = k20090615 + 60;
  // A timeChange of 1 reads "YES". Start condition 2 reads "Auto" and stop condition 4 reads
  // "Sampling" in the condition tables tested below.
  file.timeChange = 1;
  file.startCondition = 2;
  file.stopCondition = 4;
  file.intervalSeconds = 1;
  file.intervalEighths = 4;
  // A negative count of samples before the trigger passes through unchanged as trigger point -12.
  file.samplesBefore = -12;
  file.triggerSeconds = k20090615 + 1;
  file.triggerEighths = 1;
  file.alarms = 2;
  file.messages = 3;
  file.groups = {{"BOILER", 6}, {"FEED", 4}};
  file.log = {{}, {}};
  return file;
}

// Adds a batch block to recording(). Start kind 1 with a user gives "[KEY - Miller]", and stop
// kind 7 has no text and gives "[UNKNOWN-7]". Three comments are claimed, but the third is
// default-built with time 0 and must give an empty time text.
FakeTealFile batchRecording() {
  FakeTealFile file = recording();
  file.startKind = 1;
  file.stopKind = 7;
  file.startUser = "Miller";
  file.textsPresent = 1;
  file.batchTexts = {"Sterilizer line 2", "Ann", "Bo"};
  file.batchName = "Lot A/7";
  file.batchNumber = 7;
  file.commentCount = 3;
  file.comments = {{{"Miller", "filled", k20090615, 3}, {"Okafor", "sealed", k20090615 + 7, 0}, {}}};
  return file;
}

// Codes 0 to 3 word both conditions, and only code 3 reads differently between them. Code 4 has a
// text only as a dividing condition, while 5 and -1 fall outside both tables and give "--".
TEST(TealCodeTexts, ConditionsBatchKindsAndFileKinds) {
  struct Condition {
    std::int32_t code;
    const char* starting;
    const char* dividing;
  };
  const Condition conditions[] = {{0, "Manual", "Manual"},
                                  {1, "Restart after Black Out", "Restart after Black Out"},
                                  {2, "Auto", "Auto"},
                                  {3, "Triggered Restart", "Triggered Stopped"},
                                  {4, "--", "Sampling"},
                                  {5, "--", "--"},
                                  {-1, "--", "--"}};
  for (const Condition& c : conditions) {
    EXPECT_EQ(c.starting, tealStartingCondText(c.code)) << c.code;
    EXPECT_EQ(c.dividing, tealDividingCondText(c.code)) << c.code;
  }
  // Kind 0 ignores the user it is given, and kind 1 appends it after " - ". Unknown kinds print
  // the number with its sign, so -2 yields a double dash.
  EXPECT_EQ("[KEY]", tealBatchKindText(0, "Miller"));
  EXPECT_EQ("[KEY - Miller]", tealBatchKindText(1, "Miller"));
  EXPECT_EQ("[EVENT]", tealBatchKindText(4, ""));
  EXPECT_EQ("[UNKNOWN-7]", tealBatchKindText(7, ""));
  EXPECT_EQ("[UNKNOWN--2]", tealBatchKindText(-2, ""));

  // The data bits of the block mask decide, not the configuration bit.
  EXPECT_EQ("Event File", tealFileTypeText(0x7040011));
  EXPECT_EQ("Display File", tealFileTypeText(0x8040002));
  EXPECT_EQ("?", tealFileTypeText(0x7040013));
  EXPECT_EQ("?", tealFileTypeText(0x7040004));
}

// crc 1 passes straight through as crcstatus, and the optional eighths argument receives the
// interval in eighths: 1 * 8 + 4 = 12. The end time has 0 eighths, so it reads ".000". startuser
// stays empty even though the batch names "Miller"; the user appears only inside startedby. One
// open and one close per call.
TEST(TealGetInfo, HeaderFieldsFromTheLibrary) {
  Binding b(batchRecording());
  b.file.crc = 1;
  RecorderFileInfo info;
  std::int32_t eighths = -1;
  ASSERT_TRUE(b.teal.TealGetInfo(0, kPath, info, &eighths));
  EXPECT_EQ(1, info.crcstatus);
  EXPECT_EQ("Event File", info.filetype);
  EXPECT_EQ("Vel200P", info.recordertype);
  EXPECT_EQ("S 1234", info.serialno);
  EXPECT_EQ("Boiler 80\u00B0C", info.filemessage);
  EXPECT_EQ(4, info.measchannelcount);
  EXPECT_EQ(2, info.mathchannelcount);
  EXPECT_EQ(300, info.validdatacount);
  EXPECT_EQ("15.06.2009 08:30:05.375", info.starttime);
  EXPECT_EQ("15.06.2009 08:31:05.000", info.endtime);
  EXPECT_EQ("1.500 sec", info.samplerate);
  EXPECT_EQ(12, eighths);
  EXPECT_EQ("YES", info.timechange);
  EXPECT_EQ("15.06.2009 08:30:06.125", info.triggertime);
  EXPECT_EQ("15.06.2009", info.triggerdate);
  EXPECT_EQ("08:30:06.125", info.triggerclock);
  EXPECT_EQ(-12, info.triggerpoint);
  EXPECT_EQ("", info.startuser);
  EXPECT_EQ("[KEY - Miller]", info.startedby);
  EXPECT_EQ("[UNKNOWN-7]", info.stoppedby);
  EXPECT_EQ("Auto", info.startingcond);
  EXPECT_EQ("Sampling", info.dividingcond);
  EXPECT_EQ(2, info.groupcount);
  EXPECT_EQ(10, info.groupchannels);
  EXPECT_EQ("BOILER - FEED", info.groupname);  // no padding blanks
  EXPECT_EQ(2, info.alarmcount);
  EXPECT_EQ(3, info.eventcount);
  EXPECT_EQ(2, info.opelogcount);
  EXPECT_EQ(b.file.opens, b.file.closes);
  EXPECT_EQ(1, b.file.opens);
}

// With "," as separator, 1 s plus 4 eighths gives "1,500 sec". A whole second gives "1,0 sec" with
// a single decimal, and one eighth alone gives "0,125 sec".
TEST(TealGetInfo, SampleRateUsesTheDecimalSeparatorOption) {
  struct Case {
    std::uint32_t seconds;
    std::int32_t eighths;
    const char* text;
  };
  // 12, 8 and 1 eighths of a second.
  for (const Case& c : {Case{1, 4, "1,500 sec"}, Case{1, 0, "1,0 sec"}, Case{0, 1, "0,125 sec"}}) {
    Binding b(recording());
    b.context->options.decseparator = ",";
    b.file.intervalSeconds = c.seconds;
    b.file.intervalEighths = c.eighths;
    RecorderFileInfo info;
    ASSERT_TRUE(b.teal.TealGetInfo(0, kPath, info));
    EXPECT_EQ(c.text, info.samplerate);
  }
}

// A missing batch record and a missing log block count as absent, not as failures. The call
// succeeds, both batch kinds read "[KEY]", the log count is 0, and no procedure is reported. The
// mask is the one the code-text test reads as a display file.
TEST(TealGetInfo, AFileWithoutGroupsBatchBlockOrLogAnswersWithoutDefaults) {
  FakeTealFile file = recording();
  file.groups.clear();
  file.batchStatus = TEAL_STATUS_NO_RECORD;
  file.logStatus = TEAL_STATUS_NO_BLOCK;
  file.blockMask = 0x8040002;
  Binding b(file);
  RecorderFileInfo info;
  ASSERT_TRUE(b.teal.TealGetInfo(0, kPath, info));
  EXPECT_EQ("", info.groupname);  // no "Group01" for a file without groups
  EXPECT_EQ("[KEY]", info.startedby);
  EXPECT_EQ("[KEY]", info.stoppedby);
  EXPECT_EQ(0, info.opelogcount);
  EXPECT_EQ("Display File", info.filetype);

  RecorderBatchInfo batch;
  // Preset so the test shows the output is overwritten: batchno returns to 0 instead of keeping
  // 99.
  batch.batchno = 99;
  ASSERT_TRUE(b.teal.TealGetBatchInfo(0, kPath, batch));
  EXPECT_EQ(0, batch.batchpresent);
  EXPECT_EQ(0, batch.batchno);
  EXPECT_EQ("", batch.batchcommenttime1);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

// Each pass first fills both outputs from a good file, then makes one call refuse. The next
// TealGetInfo must fail and clear the outputs rather than keep stale values. Only the open refusal
// (0) and the batch refusal (2) are also checked against TealGetBatchInfo. In every case each open
// must be matched by a close.
TEST(TealGetInfo, AFailedCallAfterAGoodOneLeavesEmptyOutputs) {
  for (int refused = 0; refused < 4; ++refused) {
    Binding b(batchRecording());
    RecorderFileInfo info;
    RecorderBatchInfo batch;
    ASSERT_TRUE(b.teal.TealGetInfo(0, kPath, info));
    ASSERT_TRUE(b.teal.TealGetBatchInfo(0, kPath, batch));
    switch (refused) {
      case 0: b.file.openStatus = TEAL_STATUS_CANNOT_OPEN; break;
      case 1: b.file.cnctStatus = TEAL_STATUS_NO_HANDLE; break;
      case 2: b.file.batchStatus = TEAL_STATUS_NO_HANDLE; break;
      case 3: b.file.groupStatus = TEAL_STATUS_NO_HANDLE; break;
    }
    EXPECT_FALSE(b.teal.TealGetInfo(0, kPath, info)) << refused;
    EXPECT_EQ(0, info.crcstatus) << refused;
    EXPECT_EQ("", info.serialno) << refused;
    EXPECT_EQ("", info.starttime) << refused;
    EXPECT_EQ("", info.startedby) << refused;  // never "[KEY]" made from zeros
    EXPECT_EQ("", info.startingcond) << refused;
    EXPECT_EQ("", info.groupname) << refused;
    EXPECT_EQ(0, info.validdatacount) << refused;
    if (refused != 1 && refused != 3) {
      EXPECT_FALSE(b.teal.TealGetBatchInfo(0, kPath, batch)) << refused;
      EXPECT_EQ(0, batch.batchpresent) << refused;
      EXPECT_EQ("", batch.batchname) << refused;
      EXPECT_EQ("", batch.batchcomment1) << refused;
    }
    EXPECT_EQ(b.file.opens, b.file.closes) << refused;
  }
}

// A real loader pointed at a folder that does not exist cannot load the library. Each failing call
// is recorded under its procedure name with "()" appended, in call order, and failureReported() is
// true after the first.
TEST(TealGetInfo, AMissingLibraryIsReportedUnderTheProceduresName) {
  test::BindingTestContext context;
  DllTealFileAccess teal(*context,
                         tealLibraryFunctions(std::make_shared<ReaderLibrary>(
                             std::make_shared<platform::DlopenLoader>(), "/nonexistent", kTealLibraryName)),
                         utcSplit());
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  EXPECT_FALSE(teal.TealGetInfo(0, kPath, info));
  EXPECT_TRUE(teal.failureReported());
  EXPECT_FALSE(teal.TealGetBatchInfo(0, kPath, batch));
  EXPECT_EQ((std::vector<std::string>{"TealGetInfo()", "TealGetBatchInfo()"}), context.reportedProcedures());
  EXPECT_EQ("", info.samplerate);
}

// Comment times follow the header's rule. Okafor's comment at +7 s with 0 eighths reads
// "08:30:12.000", and Miller's with 3 eighths reads ".375".
TEST(TealGetBatchInfo, TextsCommentsAndTheirTimes) {
  Binding b(batchRecording());
  RecorderBatchInfo batch;
  ASSERT_TRUE(b.teal.TealGetBatchInfo(0, kPath, batch));
  EXPECT_EQ(1, batch.batchpresent);
  EXPECT_EQ("Lot A/7", batch.batchname);
  EXPECT_EQ(7, batch.batchno);
  EXPECT_EQ("Sterilizer line 2", batch.batchapplication);
  EXPECT_EQ("Ann", batch.batchsupervisor);
  EXPECT_EQ("Bo", batch.batchmanager);
  EXPECT_EQ("filled", batch.batchcomment1);
  EXPECT_EQ("Miller", batch.batchcommentuser1);
  EXPECT_EQ("15.06.2009 08:30:05.375", batch.batchcommenttime1);
  EXPECT_EQ("Okafor", batch.batchcommentuser2);
  EXPECT_EQ("15.06.2009 08:30:12.000", batch.batchcommenttime2);
  // A comment without a time has no time text, never the start of 1970.
  EXPECT_EQ("", batch.batchcommenttime3);
}

// The start year gives YY and YYYY. The batch number fills L as is, and LL, LLL and LLLL are
// padded to 2, 3 and 4 digits with any minus sign in front, so -1 gives "-01", "-001" and "-0001".
// With the batch record missing or its texts absent, L and B are empty and the padded forms are
// zeros even for number 5. B, F and S drop blanks and slashes: "Lot A/7" becomes "LotA7".
TEST(TealGetFileElements, DateBatchNumberWidthsAndGroups) {
  struct Case {
    std::uint32_t start;
    std::int32_t batchStatus, present, number;
    const char *yy, *yyyy, *l, *ll, *lll, *llll, *b;
  };
  const Case cases[] = {
      {k19990301, TEAL_STATUS_OK, 1, 7, "99", "1999", "7", "07", "007", "0007", "LotA7"},
      {k20090615, TEAL_STATUS_OK, 1, -1, "09", "2009", "-1", "-01", "-001", "-0001", "LotA7"},
      {k20090615, TEAL_STATUS_NO_RECORD, 0, 0, "09", "2009", "", "00", "000", "0000", ""},
      {k20090615, TEAL_STATUS_OK, 0, 5, "09", "2009", "", "00", "000", "0000", ""},
  };
  for (const Case& c : cases) {
    FakeTealFile file = batchRecording();
    file.firstSeconds = c.start;
    file.batchStatus = c.batchStatus;
    file.textsPresent = c.present;
    file.batchNumber = c.number;
    file.message = "Tank 7/Line";
    Binding b(file);
    // The elements are written into the context's targetNameElements rather than returned.
    ASSERT_TRUE(b.teal.TealGetFileElements(0, kPath));
    const auto& e = b.context->targetNameElements;
    SCOPED_TRACE(c.llll);
    EXPECT_EQ(c.yy, e.ti_YY);
    EXPECT_EQ(c.yyyy, e.ti_YYYY);
    EXPECT_EQ(c.l, e.ti_L);
    EXPECT_EQ(c.ll, e.ti_LL);
    EXPECT_EQ(c.lll, e.ti_LLL);
    EXPECT_EQ(c.llll, e.ti_LLLL);
    EXPECT_EQ(c.b, e.ti_B);
    EXPECT_EQ("Tank7Line", e.ti_F);
    EXPECT_EQ("S1234", e.ti_S);
    EXPECT_EQ("BOILER", e.ti_1);
    EXPECT_EQ("FEED", e.ti_2);
    EXPECT_EQ("", e.ti_3);  // no default name for a group the file lacks
    EXPECT_EQ(c.present > 0 ? "filled" : "", e.ti_C1);
    EXPECT_EQ(b.file.opens, b.file.closes);
  }
}

// Record indices are zero-based in the library and one-based in the result: channel index 2 gives
// 3 and level 1 gives 2. Type 5 has the text "Rate of change High", short "rH"; type 9 has none.
TEST(TealGetAlarmInfo, RecordsTypesAndMomentsTheLibraryReportsAsNone) {
  FakeTealFile file = recording();
  // On at +0 s with 7 eighths reads "08:30:05.875". Off 4 s later reads "08:30:09.000" and
  // acknowledged 6 s later reads "08:30:11.000". The comma is removed from the acknowledging user.
  test::FakeTealAlarm released;
  released.channelIndex = 2;
  released.level = 1;
  released.type = 5;
  released.onIndex = 0;
  released.onSeconds = k20090615;
  released.onEighths = 7;
  released.offIndex = 4;
  released.offSeconds = k20090615 + 4;
  released.ackIndex = 6;
  released.ackSeconds = k20090615 + 6;
  released.ackUser = "Okafor, J";
  // The default offIndex and ackIndex of -1 mean never released and never acknowledged. offRecord
  // and ackRecord stay empty, with no date or clock.
  test::FakeTealAlarm open;
  open.type = 9;
  open.onIndex = 12;
  open.onSeconds = k20090615 + 12;
  // On, off and acknowledged before the first record the file keeps.
  test::FakeTealAlarm early = released;
  early.onIndex = -9;
  early.offIndex = -5;
  early.ackIndex = -3;
  file.alarmRecords = {released, open, early};
  Binding b(file);

  TealAlarm a;
  ASSERT_TRUE(b.teal.TealGetAlarmInfo(0, kPath, 0, a));
  EXPECT_EQ(3, a.channel);
  EXPECT_EQ(2, a.level);
  EXPECT_EQ("Rate of change High", a.typeText);
  EXPECT_EQ("rH", a.typeShortText);
  EXPECT_EQ(0, a.onRecord);
  EXPECT_EQ("15.06.2009", a.onDate);
  EXPECT_EQ("08:30:05.875", a.onClock);
  EXPECT_EQ(std::optional<std::int32_t>(4), a.offRecord);
  EXPECT_EQ("08:30:09.000", a.offClock);
  EXPECT_EQ(std::optional<std::int32_t>(6), a.ackRecord);
  EXPECT_EQ("08:30:11.000", a.ackClock);
  EXPECT_EQ("Okafor J", a.ackUser);

  ASSERT_TRUE(b.teal.TealGetAlarmInfo(0, kPath, 1, a));
  EXPECT_EQ("", a.typeText);  // type 9 has no text
  EXPECT_EQ("", a.typeShortText);
  EXPECT_EQ(12, a.onRecord);
  EXPECT_FALSE(a.offRecord.has_value());
  EXPECT_EQ("", a.offDate);
  EXPECT_EQ("", a.offClock);
  EXPECT_FALSE(a.ackRecord.has_value());
  EXPECT_EQ("", a.ackClock);

  ASSERT_TRUE(b.teal.TealGetAlarmInfo(0, kPath, 2, a));
  EXPECT_EQ(0, a.onRecord);
  EXPECT_EQ(std::optional<std::int32_t>(0), a.offRecord);
  EXPECT_EQ("15.06.2009", a.offDate);
  EXPECT_EQ("08:30:09.000", a.offClock);
  EXPECT_EQ(std::optional<std::int32_t>(0), a.ackRecord);
  EXPECT_EQ("15.06.2009", a.ackDate);
  EXPECT_EQ("08:30:11.000", a.ackClock);

  // Index 3 is past the three records, so the fake answers 3. The call fails and resets the output
  // to channel 0 and an empty clock.
  EXPECT_FALSE(b.teal.TealGetAlarmInfo(0, kPath, 3, a));
  EXPECT_EQ(0, a.channel);
  EXPECT_EQ("", a.onClock);
}

// Input types 0 and 1 share "Key entry", 4 is "Event entry" and 5 is "unknown". Every record has
// data index 10 and number 3, read back as record 10 and number 4. Text and user lose their
// surrounding blanks, and 10 s plus 2 eighths after the start reads "08:30:15.250".
TEST(TealGetEventInfo, InputTypesAndTrimmedTexts) {
  struct Case {
    std::int32_t inputType;
    const char* text;
  };
  const Case cases[] = {{0, "Key entry"}, {1, "Key entry"}, {4, "Event entry"}, {5, "unknown"}};
  FakeTealFile file = recording();
  for (const Case& c : cases) {
    file.messageRecords.push_back({10, 2, 3, c.inputType, k20090615 + 10, " Valve open ", " Ann "});
  }
  Binding b(file);
  for (std::int32_t k = 0; k < 4; ++k) {
    TealMessage m;
    // Passing the fake's handle instead of 0 makes the binding read through it without opening the
    // file itself.
    ASSERT_TRUE(b.teal.TealGetEventInfo(FakeTealFile::kHandle, kPath, k, m));
    EXPECT_EQ(cases[k].text, m.inputTypeText);
    EXPECT_EQ(cases[k].inputType, m.inputType);
    EXPECT_EQ(10, m.record);
    EXPECT_EQ(4, m.number);
    EXPECT_EQ("Valve open", m.text);
    EXPECT_EQ("Ann", m.user);
    EXPECT_EQ("08:30:15.250", m.clock);
  }
  EXPECT_EQ(0, b.file.opens);  // the caller's handle, left open
}

// The channel number comes from all digits of the name, so "CH112" gives 112. Flag 0 comes back as
// inUse 0, and the scale and log-scale fields pass through unchanged. Past the single channel the
// fake answers 4, which maps to kPastEnd and clears the head. A handle failure maps to kFailed.
TEST(TealGetChDataInfo, AllDigitsOfTheNameAndTheEndOfTheTable) {
  FakeTealFile file = recording();
  test::FakeTealChannel far;
  far.name = "CH112";
  far.tag = "Flow";
  far.unit = "m3/h";
  far.flag = 0;
  far.decimals = 2;
  far.colour = 0xFF00;
  far.scaleLow = -1.5;
  far.scaleHigh = 2.5;
  far.scaleKind = 3;
  far.logScale = 1;
  far.logLow = -1;
  far.logHigh = 3;
  file.channels = {far};
  Binding b(file);
  TealChannelHead head;
  ASSERT_EQ(TableRead::kRead, b.teal.TealGetChDataInfo(0, kPath, 0, head));
  EXPECT_EQ(112, head.number);
  EXPECT_EQ("CH112", head.name);
  EXPECT_EQ("Flow", head.tag);
  EXPECT_EQ("m3/h", head.unit);
  EXPECT_EQ(0, head.inUse);
  EXPECT_EQ(2, head.decimals);
  EXPECT_EQ(0xFF00, head.colour);
  EXPECT_EQ(-1.5, head.scaleLow);
  EXPECT_EQ(2.5, head.scaleHigh);
  EXPECT_EQ(3, head.scaleKind);
  EXPECT_EQ(1, head.logScale);
  EXPECT_EQ(-1, head.logLow);
  EXPECT_EQ(3, head.logHigh);
  EXPECT_EQ(TableRead::kPastEnd, b.teal.TealGetChDataInfo(0, kPath, 1, head));
  EXPECT_EQ("", head.name);
  b.file.channelStatus = TEAL_STATUS_NO_HANDLE;
  EXPECT_EQ(TableRead::kFailed, b.teal.TealGetChDataInfo(0, kPath, 0, head));
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// One entry per row: its clock text plus, per channel position, the first value and, for
// two-column requests, the second. An empty optional marks a reading with no value.
struct AllRows {
  std::vector<std::string> clocks;
  std::vector<std::vector<std::optional<double>>> values, second;
  bool failed = false;
};

// Pulls blocks until next() returns false, then asks failed() to tell a finished stream from a
// broken one. For single-value requests each row's second vector stays empty.
AllRows readAll(DllTealFileAccess& teal, const TealMeasRequest& request) {
  AllRows all;
  TealMeasData data = teal.TealGetMeasData(0, kPath, request);
  TealMeasBlock block;
  while (data.next(block)) {
    for (std::size_t r = 0; r < block.rows; ++r) {
      all.clocks.push_back(block.ClockTexts[r]);
      std::vector<std::optional<double>> values, second;
      for (std::size_t p = 0; p < block.positions; ++p) {
        values.push_back(block.value(p, r));
        if (!request.SingleValue) second.push_back(block.secondValue(p, r));
      }
      all.values.push_back(values);
      all.second.push_back(second);
    }
  }
  all.failed = data.failed();
  return all;
}

TEST(TealGetMeasData, ColumnsAtTheWidthTheLibraryWritesScaledWhateverTheLocale) {
  // A comma as decimal symbol both in the options and in the C locale.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // If the German locale is not installed, the test runs in the current locale. The saved locale
  // is restored only when the switch succeeded.
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  FakeTealFile file = recording();
  file.seconds = {k20090615, k20090615 + 1, k20090615 + 2};
  file.eighths = {3, 0, 7};
  // A measured channel with 32-bit entries: its width is asked of the library.
  test::FakeTealChannel wideMeasured;
  wideMeasured.name = "CH001";
  wideMeasured.wide = true;
  wideMeasured.values = {100000, -70000, static_cast<std::int32_t>(0x80058005u)};
  // Two decimals scale the raw integers: -1234 becomes -12.34 and 5 becomes 0.05.
  test::FakeTealChannel hundredths;
  hundredths.name = "CH002";
  hundredths.decimals = 2;
  hundredths.values = {-1234, 5, 0};
  // In this 16-bit column 0x8005 comes back with no value, while -32768 is an ordinary reading.
  test::FakeTealChannel placeholders;
  placeholders.name = "CH031";
  placeholders.values = {static_cast<std::int16_t>(0x8005), 7, -32768};
  file.channels = {wideMeasured, hundredths, placeholders};
  Binding b(file);
  b.context->options.decseparator = ",";
  TealMeasRequest request;
  request.Decimals = {0, 2, 0};
  request.Count = 3;
  const AllRows all = readAll(b.teal, request);
  if (german) std::setlocale(LC_ALL, before.c_str());
  using V = std::vector<std::optional<double>>;
  // Record eighths 3, 0 and 7 give clocks ".375", ".000" and ".875". Values are compared as
  // doubles, so neither the comma option nor the locale may leak into them.
  ASSERT_EQ(3u, all.values.size());
  EXPECT_EQ((V{100000.0, -12.34, std::nullopt}), all.values[0]);
  EXPECT_EQ((V{-70000.0, 0.05, 7.0}), all.values[1]);
  EXPECT_EQ((V{std::nullopt, 0.0, -32768.0}), all.values[2]);
  EXPECT_EQ((std::vector<std::string>{"08:30:05.375", "08:30:06.000", "08:30:07.875"}), all.clocks);
  EXPECT_FALSE(all.failed);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// A display file gives two columns per channel, from values and secondValues. kTealMeasBlockRows +
// 3 records force a second block of 3 rows, and r % 1000 keeps every raw value small. With 1
// decimal, row 0 reads 0.0 and 10 / 10 = 1.0.
TEST(TealGetMeasData, MinimumAndMaximumOfADisplayFileAcrossBlocks) {
  FakeTealFile file = recording();
  file.eventFile = false;
  const std::size_t records = kTealMeasBlockRows + 3;
  test::FakeTealChannel channel;
  channel.decimals = 1;
  for (std::size_t r = 0; r < records; ++r) {
    file.seconds.push_back(k20090615 + static_cast<std::uint32_t>(r));
    file.eighths.push_back(0);
    channel.values.push_back(static_cast<std::int32_t>(r % 1000));
    channel.secondValues.push_back(static_cast<std::int32_t>(r % 1000) + 10);
  }
  file.channels = {channel};
  Binding b(file);
  TealMeasRequest request;
  request.Decimals = {1};
  request.Count = static_cast<std::int32_t>(records);
  request.SingleValue = false;
  const AllRows all = readAll(b.teal, request);
  ASSERT_EQ(records, all.values.size());
  EXPECT_EQ(std::optional<double>(0.0), all.values[0][0]);
  EXPECT_EQ(std::optional<double>(1.0), all.second[0][0]);
  const std::size_t last = records - 1;
  EXPECT_EQ(std::optional<double>(static_cast<double>(last % 1000) / 10), all.values[last][0]);
  EXPECT_EQ(std::optional<double>(static_cast<double>(last % 1000 + 10) / 10), all.second[last][0]);
  EXPECT_FALSE(all.failed);
}

// The fake delivers nothing at or past record 2. Of 3 requested rows only 2 arrive, the stream
// reports failure, and the file is still closed.
TEST(TealGetMeasData, AShortDeliveryEndsTheStreamAsFailed) {
  FakeTealFile file = recording();
  file.seconds = {k20090615, k20090615 + 1, k20090615 + 2};
  file.eighths = {0, 0, 0};
  test::FakeTealChannel channel;
  channel.values = {1, 2, 3};
  file.channels = {channel};
  file.deliveredRecords = 2;
  Binding b(file);
  TealMeasRequest request;
  request.Decimals = {0};
  request.Count = 3;
  const AllRows all = readAll(b.teal, request);
  EXPECT_EQ(2u, all.values.size());
  EXPECT_TRUE(all.failed);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// Statuses -1, 0, 1 and 2 read "unsignin", "PASS", "FAIL" and "unknown". The signer loses its
// outer blanks, and the comment loses commas and semicolons, so "ok, checked;" becomes "ok
// checked". 3 eighths reads "08:30:05.375".
TEST(TealGetSignData, StatusesAndSlotsTheFileDoesNotHave) {
  FakeTealFile file = recording();
  const std::int32_t statuses[] = {-1, 0, 1, 2};
  for (const std::int32_t status : statuses) {
    file.signatures.push_back({status, " Ann Lee ", "ok, checked;", "HW-01", k20090615, 3});
  }
  Binding b(file);
  const char* texts[] = {"unsignin", "PASS", "FAIL", "unknown"};
  for (std::int32_t k = 0; k < 4; ++k) {
    TealSignature s;
    ASSERT_TRUE(b.teal.TealGetSignData(0, kPath, k, s));
    EXPECT_EQ(texts[k], s.status);
    EXPECT_EQ("Ann Lee", s.signer);
    EXPECT_EQ("ok checked", s.comment);
    EXPECT_EQ("HW-01", s.hardwareId);
    EXPECT_EQ("15.06.2009", s.date);
    EXPECT_EQ("08:30:05.375", s.time);
  }
  // A slot beyond the file's, and a file without signatures: never "PASS"
  // from zeros, never slot 0 repeated.
  for (const std::int32_t blockStatus : {TEAL_STATUS_OK, TEAL_STATUS_NO_BLOCK}) {
    b.file.signatureBlockStatus = blockStatus;
    TealSignature s;
    ASSERT_TRUE(b.teal.TealGetSignData(0, kPath, blockStatus == TEAL_STATUS_OK ? 11 : 0, s));
    EXPECT_EQ("unsignin", s.status);
    EXPECT_EQ("", s.signer);
    EXPECT_EQ("", s.comment);
    EXPECT_EQ("", s.date);
    EXPECT_EQ("", s.time);
  }
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// A message file of the given sections, values as hex pairs.
void writeMessageFile(const std::filesystem::path& path) {
  // Two sections: error and warning texts keyed by code, and messages keyed by action number,
  // including a key 0 and a negative key. Every value is written as hex byte pairs.
  std::ofstream out(path);
  out << "[TealErrorWarning]\n501=4C6F77206C6576656C\n1=4F76657220" "B0" "43\n"
      << "[TealMessages]\n35=55736572206C6F636B6564\n46=4343\n0=4C6F67\n3=5A5A\n-2=4E6567\n";
}

// Asks for exactly as many entries as the fake's log holds and expects success.
std::vector<TealLogEntry> readLog(Binding& b) {
  std::vector<TealLogEntry> log;
  EXPECT_TRUE(b.teal.TealGetOperatingLogInf(0, kPath, static_cast<std::int32_t>(b.file.log.size()), log));
  return log;
}

TEST(TealGetOperatingLogInf, PrefixesActionsAndMessagesOfTheLanguagesFile) {
  FakeTealFile file = recording();
  struct Case {
    std::optional<std::int32_t> code;
    std::int32_t action, inputType;
    const char *inputText, *actionText, *message;
  };
  // A positive code prefixes the input-type text: 1 to 499 with "Error", 500 to 599 with
  // "Message", and 600 up with "Warning". Code 0, a negative code and a missing code leave the
  // plain input-type text. A positive code takes its message from [TealErrorWarning], and codes
  // without an entry give "". Otherwise the action's entry in [TealMessages] is used, and unnamed
  // actions read "unknown-n" for both action and message.
  const Case cases[] = {
      {0, 0, 1, "Remote control", "Login", "Log"},
      {1, 5, 2, "Error: User key", "Code1", "Over \u00B0C"},
      {499, 5, 3, "Error: Comm. entry", "Code499", ""},
      {500, 5, 0, "Message: Key operation", "Code500", ""},
      {501, 5, 0, "Message: Key operation", "Code501", "Low level"},
      {599, 5, 0, "Message: Key operation", "Code599", ""},
      {600, 5, 0, "Warning: Key operation", "Code600", ""},
      {-3, -2, 0, "Key operation", "unknown--2", "unknown--2"},
      {0, 35, 11, "Auto", "UserLocked", "User locked"},
      {0, 46, 4, "unknown -4", "CCSet##", "CC"},
      {0, 59, 0, "Key operation", "unknown-59", "unknown-59"},
      {std::nullopt, 3, 0, "Key operation", "MemStart", "ZZ"},  // a log without codes
  };
  file.log.clear();
  for (const Case& c : cases) {
    test::FakeTealLogEntry e;
    e.code = c.code;
    e.action = c.action;
    e.inputType = c.inputType;
    e.seconds = k20090615;
    e.eighths = 2;
    e.sequence = 40;
    e.configSerial = 41;
    e.dataNumber = 42;
    e.user = "Ann  ";
    file.log.push_back(e);
  }
  Binding b(file);
  const std::filesystem::path folder = b.context->program.folder;
  // The language option names english.lng in the program folder, and the .bin file beside it is
  // read.
  writeMessageFile(folder / "english.bin");
  b.context->options.language = (folder / "english.lng").string();
  const std::vector<TealLogEntry> log = readLog(b);
  ASSERT_EQ(std::size(cases), log.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].inputText, log[i].inputType);
    EXPECT_EQ(cases[i].actionText, log[i].action);
    EXPECT_EQ(cases[i].message, log[i].message);
    // entryNumber is the entry's position in the log.
    EXPECT_EQ(static_cast<std::int32_t>(i), log[i].entryNumber);
    EXPECT_EQ(40, log[i].serialNumber);
    EXPECT_EQ(41, log[i].configSerialNumber);
    EXPECT_EQ(42, log[i].dataNumber);
    EXPECT_EQ("Ann  ", log[i].user);  // cleaned, not trimmed
    EXPECT_EQ("15.06.2009", log[i].date);
    EXPECT_EQ("08:30:05.250", log[i].time);
  }
}

// Lookup order: the language file's own folder with ".bin" in place of the extension, then
// english.bin in the program folder, else empty messages. Looking must create neither file.
TEST(TealGetOperatingLogInf, TheLanguagesFileElseEnglishElseNoMessagesAndNothingCreated) {
  FakeTealFile file = recording();
  test::FakeTealLogEntry entry;
  entry.code = 501;
  file.log = {entry};
  Binding b(file);
  const std::filesystem::path folder = b.context->program.folder;
  const std::filesystem::path german = folder / "lang" / "deutsch.lng";
  std::filesystem::create_directories(german.parent_path());
  b.context->options.language = german.string();

  // Neither file: empty messages, and no file left behind.
  EXPECT_EQ("", readLog(b).at(0).message);
  EXPECT_FALSE(std::filesystem::exists(folder / "english.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder / "lang" / "deutsch.bin"));

  // The program folder's english.bin when the language has none.
  writeMessageFile(folder / "english.bin");
  EXPECT_EQ("Low level", readLog(b).at(0).message);

  // The language's own file first; bad hex gives an empty message.
  std::ofstream(folder / "lang" / "deutsch.bin") << "[TealErrorWarning]\n501=4E6965647269672X\n";
  EXPECT_EQ("", readLog(b).at(0).message);
  std::ofstream(folder / "lang" / "deutsch.bin") << "[TealErrorWarning]\n501=4E696564726967\n";
  EXPECT_EQ("Niedrig", readLog(b).at(0).message);

  // A language path without extension gets ".bin" appended.
  b.context->options.language = (folder / "lang" / "deutsch").string();
  EXPECT_EQ("Niedrig", readLog(b).at(0).message);
}

// Runs against the message files in QM_PROGRAM_DIR. Entries 0 to 58 are actions 0 to 58 and must
// all have a message; actions 2 and 35 share one, as do 45 and 46. Entries from 59 on carry the
// codes: below 500 read as errors, 500 to 599 as messages, 600 to 999 as warnings, and 1000 gets
// none.
TEST(TealGetOperatingLogInf, TheShippedMessageFilesWordEveryActionAndCode) {
  FakeTealFile file = recording();
  file.log.clear();
  for (std::int32_t action = 0; action <= 58; ++action) {
    test::FakeTealLogEntry e;
    e.code = 0;
    e.action = action;
    file.log.push_back(e);
  }
  const std::int32_t codes[] = {1, 17, 499, 500, 512, 599, 600, 734, 999, 1000};
  for (const std::int32_t code : codes) {
    test::FakeTealLogEntry e;
    e.code = code;
    file.log.push_back(e);
  }
  const struct {
    const char* language;
    std::map<std::size_t, std::string> expected;  // by log entry
  } languages[] = {
      {"english.lng",
       {{0, "User logged in"}, {3, "Recording started"}, {20, "Configuration changed"}, {59, "Error 1"},
        {60, "Error 17"}, {61, "Error 499"}, {62, "Message 500"}, {63, "Message 512"}, {64, "Message 599"},
        {65, "Warning 600"}, {66, "Warning 734"}, {67, "Warning 999"}, {68, ""}}},
      {"deutsch.lng",
       {{0, "Benutzer angemeldet"}, {3, "Aufzeichnung gestartet"}, {20, "Konfiguration ge\u00E4ndert"},
        {59, "Fehler 1"}, {60, "Fehler 17"}, {61, "Fehler 499"}, {62, "Meldung 500"}, {63, "Meldung 512"},
        {64, "Meldung 599"}, {65, "Warnung 600"}, {66, "Warnung 734"}, {67, "Warnung 999"}, {68, ""}}},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.language);
    Binding b(file);
    b.context->options.language = std::string(QM_PROGRAM_DIR) + "/" + language.language;
    const std::vector<TealLogEntry> log = readLog(b);
    ASSERT_EQ(file.log.size(), log.size());
    for (std::size_t i = 0; i <= 58; ++i) EXPECT_FALSE(log[i].message.empty()) << "action " << i;
    EXPECT_EQ(log[2].message, log[35].message) << "one action, two numbers";
    EXPECT_EQ(log[45].message, log[46].message);
    for (const auto& [entry, message] : language.expected) EXPECT_EQ(message, log[entry].message) << entry;
  }
}

// A count of 0 still opens and closes the file once, and a pre-filled vector comes back empty.
TEST(TealGetOperatingLogInf, CountZeroReadsNothingButOpensAndClosesTheFile) {
  Binding b(recording());
  std::vector<TealLogEntry> log(2);
  EXPECT_TRUE(b.teal.TealGetOperatingLogInf(0, kPath, 0, log));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(1, b.file.opens);
  EXPECT_EQ(1, b.file.closes);
}

// crc 1 marks the file damaged: a red background and an extra "\tFile damaged!" first line shift
// every later line down by one. crc -1 is intact and white. The header uses 22 lines, ending with
// the " " separator, and three signature slots of 5 lines each bring it to 37. A batch adds 10
// lines from index 37, blank first and last. Slot 0 has 0 eighths and shows ".000"; slots 1 and 2
// are absent and read empty or "unsignin".
TEST(fkt_ReadTealFileInfo, LinesOfAnIntactADamagedAndABatchFile) {
  struct Case {
    bool damaged, batch;
    std::size_t lines;
  };
  for (const Case& c : {Case{false, false, 37}, Case{true, false, 38}, Case{false, true, 47}}) {
    FakeTealFile file = c.batch ? batchRecording() : recording();
    file.crc = c.damaged ? 1 : -1;
    file.signatures = {{0, "Ann", "ok", "HW1", k20090615, 0}};
    Binding b(file);
    RecordingList list;
    EXPECT_TRUE(b.teal.fkt_ReadTealFileInfo(kPath, list));
    SCOPED_TRACE(c.lines);
    ASSERT_EQ(c.lines, list.lines.size());
    EXPECT_EQ(c.damaged ? services::kListBackgroundRed : services::kListBackgroundWhite, list.colour);
    const std::size_t top = c.damaged ? 1 : 0;
    if (c.damaged) {
      EXPECT_EQ("\tFile damaged!", list.lines[0]);
    }
    EXPECT_EQ("File Type: \tEvent File", list.lines[top]);
    EXPECT_EQ("Data Count: \t300", list.lines[top + 6]);
    EXPECT_EQ("Ope.Log Num: \t2", list.lines[top + 9]);
    EXPECT_EQ("Trigger No: \t-12", list.lines[top + 15]);
    EXPECT_EQ("Group Name: \tBOILER - FEED", list.lines[top + 20]);
    EXPECT_EQ(" ", list.lines[top + 21]);
    EXPECT_EQ("Sign. 1 Name: \tAnn", list.lines[top + 22]);
    EXPECT_EQ("Sign. 1 Date: \t15.06.2009 08:30:05.000", list.lines[top + 24]);
    EXPECT_EQ("Sign. 1 Sts.: \tPASS", list.lines[top + 26]);
    EXPECT_EQ("Sign. 2 Name: \t", list.lines[top + 27]);  // slot 1 is not in the file
    EXPECT_EQ("Sign. 3 Sts.: \tunsignin", list.lines[top + 36]);
    if (c.batch) {
      EXPECT_EQ("", list.lines[37]);
      EXPECT_EQ("Header 1: \tSterilizer line 2", list.lines[38]);
      EXPECT_EQ("Batch No: \t\t7", list.lines[42]);
      EXPECT_EQ("Comment 3: \t", list.lines[45]);
      EXPECT_EQ("", list.lines[46]);
    }
    EXPECT_EQ(b.file.opens, b.file.closes);
    EXPECT_EQ(1, b.file.opens);
  }
}

// An open refused as an unknown file replaces the earlier lines with one "\tFile cannot be read!"
// line on red, and the call returns false.
TEST(fkt_ReadTealFileInfo, AnUnreadableFileIsShownAsSuch) {
  FakeTealFile file = recording();
  file.openStatus = TEAL_STATUS_UNKNOWN_FILE;
  Binding b(file);
  RecordingList list;
  list.lines = {"earlier file"};
  EXPECT_FALSE(b.teal.fkt_ReadTealFileInfo(kPath, list));
  EXPECT_EQ((std::vector<std::string>{"\tFile cannot be read!"}), list.lines);
  EXPECT_EQ(services::kListBackgroundRed, list.colour);
}

}  // namespace
}  // namespace qm::bindings
