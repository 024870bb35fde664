// The Lumo binding's code texts, time texts, header and batch procedures, on
// a faked reader library.
#include "app/bindings/lumo/lumo_binding.h"

#include <gtest/gtest.h>

#include <clocale>

#include "app/bindings/lumo/lumo_code_texts.h"
#include "app/bindings/lumo/lumo_time_texts.h"
#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/lumo/tests/fake_lumo_library.h"
#include "app/bindings/core/file_info/tests/recording_list.h"
#include "platform/process/shared_library.h"

namespace qm::bindings {
namespace {

using test::FakeLumoFile;
using test::RecordingList;

// The fakes split this count of seconds as UTC. Every test adds small offsets to it, so the
// expected texts differ only in the clock part.
constexpr std::uint32_t k20090615 = 1'245'054'605;  // 15.06.2009 08:30:05 UTC

// Holds a fake file together with the binding that reads it through the fake function table. Tests
// may change the fake's statuses and counters between calls.
struct Binding {
  // Members are built in declaration order: context, then file, then lumo. The table is therefore
  // made from the member copy of the file, not from the argument, and the file outlives the table
  // as the fake header requires.
  explicit Binding(FakeLumoFile f) : file(std::move(f)), lumo(*context, test::fakeLumoFunctions(file)) {}
  test::BindingTestContext context;
  FakeLumoFile file;
  DllLumoFileAccess lumo;
};

// A header with every field set. The GetInfo and fkt_ReadLumoFileInfo tests expect the texts
// derived from these numbers, and the other tests start from it and add records.
FakeLumoFile recording() {
  FakeLumoFile file;
  // The tests expect this type word to give "Vel200P" and "Display File".
  file.typeWord = 0x08010002;
  file.serial = "S 1234 ";
  file.message = "Boiler 80\xB0" "C";  // the degree sign in the recorder's code page
  file.measuring = 6;
  file.math = 2;
  file.records = 300;
  file.firstSeconds = k20090615;
  file.firstEighths = 3;
  file.lastSeconds = k20090615 + 60;
  file.lastEighths = 0;
  file.timeChange = 1;
  // Both connection reasons are 2, yet the header must show the texts for 4 and 5, because the
  // basic information's reasons take precedence.
  file.cnctStartReason = 2;
  file.cnctStopReason = 2;
  file.startReason = 4;
  file.stopReason = 5;
  file.intervalSeconds = 1;
  file.intervalEighths = 4;
  file.samplesBefore = 12;
  file.triggerSeconds = k20090615 + 1;
  file.triggerEighths = 1;
  // The counts reach the header under other names: messages become eventcount, events become
  // pveventcount and controlModes become ctrlmodecount.
  file.alarms = 7;
  file.messages = 5;
  file.events = 3;
  file.controlModes = 2;
  file.crc = 1;
  file.control = 4;
  // A negative external count is expected to come out as an extension channel count of 0.
  file.external = -1;
  file.groups = {{"BOILER", 6}, {"FEED", 4}};
  return file;
}

// Adds a batch block to the recording. The kinds give "[USER]" and "[SERIAL COMMUNICATION]", and
// two of the three comment slots are filled.
FakeLumoFile batchRecording() {
  FakeLumoFile file = recording();
  file.startKind = 1;
  file.stopKind = 8;
  file.startUser = "Miller";
  file.stopUser = "Okafor";
  file.textsPresent = 1;
  // In order: application, supervisor and manager. The long first text checks that batch texts are
  // handed out whole, not cut at sixteen characters.
  file.batchTexts = {"Sterilizer line 2 long application text beyond sixteen", "Ann", "Bo"};
  file.batchName = "Lot 2009-06-15 A the whole name";
  file.batchNumber = 42;
  file.commentCount = 2;
  // The third comment stays default, so it has no time; its time text must be the single space.
  file.comments = {{{"Miller", "filled", k20090615, 3}, {"Okafor", "sealed", k20090615 + 7, 0}, {}}};
  return file;
}

// The type word is written as upper-case hex without leading zeros. The model and file kind are
// looked up from that text, not from the number, and each is empty when the table has no entry.
TEST(LumoCodeTexts, ModelAndFileKindByTheTypeWordsDigits) {
  struct Case {
    std::int32_t typeWord;
    const char* text;
    const char* model;
    const char* kind;
  };
  const Case cases[] = {
      {0x05010001, "5010001", "Lumo1000", "Event File"},
      {0x08010002, "8010002", "Vel200P", "Display File"},
      {0x0D000003, "D000003", "Nimb2000", "TLOG File"},
      {0x0A000004, "A000004", "Vel1000", ""},
      {0x0E000001, "E000001", "", "Event File"},
      {0, "0", "", ""},
      {-1, "FFFFFFFF", "", ""},
  };
  // SCOPED_TRACE tags each failure with the case's text, so a failing row can be found in the
  // table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = lumoTypeWordText(c.typeWord);
    EXPECT_EQ(c.text, text);
    EXPECT_EQ(c.model, lumoRecorderTypeText(text));
    EXPECT_EQ(c.kind, lumoFileTypeText(text));
  }
}

// The starting-condition table answers "UNKNOWN" without brackets, while the dividing-condition
// and batch-kind tables use brackets. Only the batch kinds append the number, and only for values
// above the table.
TEST(LumoCodeTexts, ReasonBatchKindAndSampleRateTables) {
  EXPECT_EQ("Restart after Black Out", lumoStartingCondText(1));
  EXPECT_EQ("[Power]", lumoStartingCondText(16));
  EXPECT_EQ("UNKNOWN", lumoStartingCondText(4));
  EXPECT_EQ("Black out", lumoDividingCondText(1));
  EXPECT_EQ("Sampling", lumoDividingCondText(4));
  EXPECT_EQ("[UNKNOWN]", lumoDividingCondText(5));
  EXPECT_EQ("[UNKNOWN]", lumoDividingCondText(-1));

  EXPECT_EQ("[UNKNOWN]", lumoBatchKindText(-1));
  EXPECT_EQ("[KEY]", lumoBatchKindText(0));
  EXPECT_EQ("[-]", lumoBatchKindText(6));
  EXPECT_EQ("[SERIAL COMMUNICATION]", lumoBatchKindText(8));
  EXPECT_EQ("[UNKNOWN-9]", lumoBatchKindText(9));

  // Intervals of 12, 8, 1 and 0 eighths, as whole seconds and the rest.
  EXPECT_EQ("1.500 sec", lumoSampleRateText(1, 4));
  // 1 second and 0 eighths is a whole interval and shows one decimal. 1 second and 4 eighths (12
  // eighths) gives 1.5 with three decimals.
  EXPECT_EQ("1.0 sec", lumoSampleRateText(1, 0));
  EXPECT_EQ("0.125 sec", lumoSampleRateText(0, 1));
  EXPECT_EQ("0.0 sec", lumoSampleRateText(0, 0));
}

// The long and short alarm texts come as a pair of C strings, hence EXPECT_STREQ.
TEST(LumoCodeTexts, AlarmAcknowledgementAndMessageKindTables) {
  struct Case {
    std::int32_t type;
    const char* longText;
    const char* shortText;
  };
  // 31 has a long text but no short one. 12 is a gap inside the table, and -1 and 32 lie outside
  // it; all three give two empty texts.
  const Case types[] = {{0, "OFF", "OFF"},
                        {8, "Delay Low", "tL"},
                        {25, "deviation high & low limit", "DHL"},
                        {26, "deviation within high & low limits", "DwHL"},
                        {31, "other", ""},
                        {12, "", ""},
                        {-1, "", ""},
                        {32, "", ""}};
  for (const Case& c : types) {
    EXPECT_STREQ(c.longText, lumoAlarmTypeTexts(c.type).longText) << c.type;
    EXPECT_STREQ(c.shortText, lumoAlarmTypeTexts(c.type).shortText) << c.type;
  }
  EXPECT_EQ("onKey", lumoAckActionText(3));
  EXPECT_EQ("UNKNOWN", lumoAckActionText(4));
  EXPECT_EQ("Unknown", lumoAckSourceText(-1));
  EXPECT_EQ("Serial Communication", lumoAckSourceText(8));
  EXPECT_EQ("UNKNOWN", lumoAckSourceText(9));
  EXPECT_EQ("Key entry", lumoMessageKindText(1));
  EXPECT_EQ("Event entry", lumoMessageKindText(4));
  EXPECT_EQ("unknown", lumoMessageKindText(5));
  EXPECT_EQ("unknown", lumoMessageKindText(-1));
}

// Event kind, event type and control-mode tables. Unknown values map to "unknown", "UNKNOWN" or
// the empty text depending on the table, as listed.
TEST(LumoCodeTexts, EventAndControlModeTables) {
  EXPECT_EQ("PV event", lumoEventKindText(0));
  EXPECT_EQ("Time event", lumoEventKindText(1));
  EXPECT_EQ("unknown", lumoEventKindText(2));
  EXPECT_EQ("Off", lumoEventTypeText(0));
  EXPECT_EQ("time", lumoEventTypeText(1));
  EXPECT_EQ("unknown", lumoEventTypeText(15));
  EXPECT_EQ("output low-limit", lumoEventTypeText(30));
  EXPECT_EQ("UNKNOWN", lumoChangeModeText(3));  // program and hold at once
  EXPECT_EQ("RUN", lumoChangeModeText(128));
  EXPECT_EQ("UNKNOWN", lumoChangeModeText(0));
  EXPECT_EQ("", lumoProgramRunResetText(2));
  EXPECT_EQ("", lumoProgramRunResetText(-1));
  EXPECT_EQ("RESET", lumoProgramRunResetText(0));
  EXPECT_EQ("CAS", lumoControlStatusText(2));
  EXPECT_EQ("PROGRAM", lumoControlSetPointText(2));
  EXPECT_EQ("", lumoControlSetPointText(3));
  EXPECT_EQ("OFF", lumoOffRunText(0));
  EXPECT_EQ("RUN", lumoStopRunText(1));
}

// The single-call LumoTimeText and the reused LumoScanTimeTexts must agree on every case. An
// eighth of 8, a zero time and a negative time all give the single space instead of a date.
TEST(LumoTimeText, EighthsInWholeMillisecondsAndNoTimeEmpty) {
  struct Case {
    std::int32_t seconds;
    std::int32_t eighths;
    const char* fullText;
  };
  const Case cases[] = {
      {static_cast<std::int32_t>(k20090615), 3, "15.06.2009 08:30:05.375"},  // not rounded to tens
      {static_cast<std::int32_t>(k20090615), 7, "15.06.2009 08:30:05.875"},
      {1, 0, "01.01.1970 00:00:01.000"},
      {0, 0, " "},  // no time recorded
      {-5, 2, " "},
      {static_cast<std::int32_t>(k20090615), 8, " "},
  };
  // An empty fake suffices: the time-text classes take only the function table and the format, not
  // an open file.
  FakeLumoFile file;
  const LumoFunctions functions = test::fakeLumoFunctions(file);
  const RecorderTimeFormat format("dd.MM.yyyy", ":");
  // One scan object serves all cases in turn, so a blank case that follows a good one also checks
  // that no earlier text is carried over.
  LumoScanTimeTexts scan(functions, format);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullText);
    EXPECT_EQ(c.fullText, LumoTimeText(functions, format, c.seconds, c.eighths).fullText());
    EXPECT_EQ(c.fullText, scan.texts(c.seconds, c.eighths).fullText());
  }
}

// Reads the recording's header in one open and close, and checks that nothing is reported as a
// missing procedure.
TEST(LumoGetInfo, ReadsTheWholeHeaderAndClosesTheFile) {
  Binding b(recording());
  RecorderFileInfo info;
  info.startedby = "[USER]";  // the batch side stays as the caller has it
  info.extblockpresent = 1;
  // The trigger time is 1 second and 1 eighth after the start: 08:30:06.125. The end time is 60
  // seconds later: 08:31:05.000.
  ASSERT_TRUE(b.lumo.LumoGetInfo("/data/a.lds", info));
  EXPECT_EQ(1, info.crcstatus);
  EXPECT_EQ("Display File", info.filetype);
  EXPECT_EQ("Vel200P", info.recordertype);
  EXPECT_EQ("S 1234 ", info.serialno);  // not trimmed
  EXPECT_EQ("Boiler 80\u00B0C", info.filemessage);
  EXPECT_EQ(6, info.measchannelcount);
  EXPECT_EQ(2, info.mathchannelcount);
  EXPECT_EQ(0, info.extchannelcount);
  EXPECT_EQ(4, info.ctrlchannelcount);
  EXPECT_EQ(300, info.validdatacount);
  EXPECT_EQ("15.06.2009 08:30:05.375", info.starttime);
  EXPECT_EQ("15.06.2009 08:31:05.000", info.endtime);
  EXPECT_EQ("1.500 sec", info.samplerate);
  EXPECT_EQ("1", info.timechange);
  EXPECT_EQ("15.06.2009 08:30:06.125", info.triggertime);
  EXPECT_EQ("15.06.2009", info.triggerdate);
  EXPECT_EQ("08:30:06.125", info.triggerclock);
  EXPECT_EQ(12, info.triggerpoint);
  EXPECT_EQ("UNKNOWN", info.startingcond);  // the basic information's reasons 4 and 5
  EXPECT_EQ("[UNKNOWN]", info.dividingcond);
  // Each group gives its name, its channel count in brackets and two spaces, the last group
  // included.
  EXPECT_EQ("BOILER [6]  FEED [4]  ", info.groupname);
  EXPECT_EQ(7, info.alarmcount);
  EXPECT_EQ(5, info.eventcount);
  EXPECT_EQ(2, info.ctrlmodecount);
  EXPECT_EQ(3, info.pveventcount);
  EXPECT_EQ("[USER]", info.startedby);
  EXPECT_EQ(1, info.extblockpresent);
  // Exactly one open and one close for the whole header.
  EXPECT_EQ(1, b.file.opens);
  EXPECT_EQ(1, b.file.closes);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

// A first call fills the header. Then one of the four library calls is refused, and the second
// call must empty the header fields but leave the batch fields alone.
TEST(LumoGetInfo, AFailedCallAfterAGoodOneLeavesTheHeaderEmpty) {
  // Cases 0 to 3 refuse, in turn, the open, the connection information, the basic information and
  // the group call.
  for (int refused = 0; refused < 4; ++refused) {
    Binding b(recording());
    RecorderFileInfo info;
    ASSERT_TRUE(b.lumo.LumoGetInfo("/data/a.lds", info));
    info.stoppedby = "[REMOTE]";
    switch (refused) {
      case 0: b.file.openStatus = LUMO_STATUS_CANNOT_OPEN; break;
      case 1: b.file.cnctStatus = LUMO_STATUS_UNKNOWN_FILE; break;
      case 2: b.file.basicStatus = LUMO_STATUS_CANNOT_READ; break;
      case 3: b.file.groupStatus = LUMO_STATUS_NO_RECORD; break;
    }
    // The failing call returns false; the streamed index names the refused call.
    EXPECT_FALSE(b.lumo.LumoGetInfo("/data/b.lds", info)) << refused;
    // Never texts made from zeros ("Manual", "0.0 sec") nor the earlier file's.
    EXPECT_EQ("", info.startingcond) << refused;
    EXPECT_EQ("", info.dividingcond) << refused;
    EXPECT_EQ("", info.samplerate) << refused;
    EXPECT_EQ("", info.timechange) << refused;
    EXPECT_EQ("", info.starttime) << refused;
    EXPECT_EQ("", info.groupname) << refused;
    EXPECT_EQ("", info.filetype) << refused;
    EXPECT_EQ(0, info.measchannelcount) << refused;
    EXPECT_EQ(0, info.crcstatus) << refused;
    EXPECT_EQ("[REMOTE]", info.stoppedby) << refused;
    // Even when a call after the open fails, the file is closed again.
    EXPECT_EQ(b.file.opens, b.file.closes) << refused;
    // A refused call is a read failure, not a missing library, so no failure is reported.
    EXPECT_FALSE(b.lumo.failureReported());
  }
}

// Reads the batch side: the start and stop kinds and users go into the file info, and the batch
// texts and comments into the batch record.
TEST(LumoGetBatchInfo, HandsOutEverythingTheLibraryReads) {
  Binding b(batchRecording());
  RecorderFileInfo info;
  info.filetype = "Display File";  // the header side stays as the caller has it
  RecorderBatchInfo batch;
  // Starts at -1 so that the expected count of 2 shows it was written.
  std::int32_t comments = -1;
  ASSERT_TRUE(b.lumo.LumoGetBatchInfo("/data/a.lds", info, batch, comments));
  EXPECT_EQ("[USER]", info.startedby);
  EXPECT_EQ("[SERIAL COMMUNICATION]", info.stoppedby);
  EXPECT_EQ("Miller", info.startuser);
  EXPECT_EQ("Okafor", info.stopuser);
  EXPECT_EQ("Display File", info.filetype);
  EXPECT_EQ(1, batch.batchpresent);
  EXPECT_EQ(42, batch.batchno);
  EXPECT_EQ("Lot 2009-06-15 A the whole name", batch.batchname);
  EXPECT_EQ("Sterilizer line 2 long application text beyond sixteen", batch.batchapplication);
  EXPECT_EQ("Ann", batch.batchsupervisor);
  EXPECT_EQ("Bo", batch.batchmanager);
  EXPECT_EQ("filled", batch.batchcomment1);
  EXPECT_EQ("sealed", batch.batchcomment2);
  EXPECT_EQ("", batch.batchcomment3);
  EXPECT_EQ("Miller", batch.batchcommentuser1);
  EXPECT_EQ("Okafor", batch.batchcommentuser2);
  EXPECT_EQ("15.06.2009 08:30:05.375", batch.batchcommenttime1);
  EXPECT_EQ("15.06.2009 08:30:12.000", batch.batchcommenttime2);
  EXPECT_EQ(" ", batch.batchcommenttime3);  // a comment without a date
  // The single user and time fields repeat the first comment's.
  EXPECT_EQ("Miller", batch.batchcommentuser);
  EXPECT_EQ("15.06.2009 08:30:05.375", batch.batchcommenttime);
  EXPECT_EQ(2, comments);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// Kinds 6, 9 and -1 give "[-]", "[UNKNOWN-9]" and "[UNKNOWN]", the same for start and stop.
TEST(LumoGetBatchInfo, BatchKindsFromTheTable) {
  for (const auto& [kind, text] : {std::pair{6, "[-]"}, std::pair{9, "[UNKNOWN-9]"}, std::pair{-1, "[UNKNOWN]"}}) {
    FakeLumoFile file = batchRecording();
    file.startKind = kind;
    file.stopKind = kind;
    Binding b(file);
    RecorderFileInfo info;
    RecorderBatchInfo batch;
    std::int32_t comments = 0;
    ASSERT_TRUE(b.lumo.LumoGetBatchInfo("/data/a.lds", info, batch, comments));
    EXPECT_EQ(text, info.startedby);
    EXPECT_EQ(text, info.stoppedby);
  }
}

// A missing batch block is not an error: the call still succeeds, the kinds read as kind 0
// ("[KEY]"), and everything the first call filled is emptied.
TEST(LumoGetBatchInfo, WithoutABatchBlockTheKindsAreKeyAndTheRestEmpty) {
  Binding b(batchRecording());
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  std::int32_t comments = 0;
  ASSERT_TRUE(b.lumo.LumoGetBatchInfo("/data/a.lds", info, batch, comments));
  // NO_RECORD on the batch call stands for a file without a batch block.
  b.file.batchStatus = LUMO_STATUS_NO_RECORD;
  ASSERT_TRUE(b.lumo.LumoGetBatchInfo("/data/b.lds", info, batch, comments));
  EXPECT_EQ("[KEY]", info.startedby);
  EXPECT_EQ("[KEY]", info.stoppedby);
  EXPECT_EQ("", info.startuser);
  EXPECT_EQ(0, batch.batchpresent);
  EXPECT_EQ(0, batch.batchno);
  EXPECT_EQ("", batch.batchname);
  EXPECT_EQ("", batch.batchcomment1);
  EXPECT_EQ("", batch.batchcommentuser);
  EXPECT_EQ(0, comments);
}

// After a good batch read, the open, batch or comment call is refused in turn. The call must fail
// and empty the batch fields, and the comment count falls back to 0.
TEST(LumoGetBatchInfo, AFailedCallAfterAGoodOneLeavesTheRecordsEmpty) {
  for (int refused = 0; refused < 3; ++refused) {
    Binding b(batchRecording());
    RecorderFileInfo info;
    RecorderBatchInfo batch;
    std::int32_t comments = 0;
    ASSERT_TRUE(b.lumo.LumoGetBatchInfo("/data/a.lds", info, batch, comments));
    switch (refused) {
      case 0: b.file.openStatus = LUMO_STATUS_CANNOT_READ; break;
      case 1: b.file.batchStatus = LUMO_STATUS_UNKNOWN_FILE; break;
      case 2: b.file.commentStatus = LUMO_STATUS_NO_HANDLE; break;
    }
    EXPECT_FALSE(b.lumo.LumoGetBatchInfo("/data/b.lds", info, batch, comments)) << refused;
    EXPECT_EQ("", info.startedby) << refused;  // never "[KEY]" made from zeros
    EXPECT_EQ("", info.stoppedby) << refused;
    EXPECT_EQ("", info.startuser) << refused;
    EXPECT_EQ(0, batch.batchpresent) << refused;
    EXPECT_EQ("", batch.batchname) << refused;
    EXPECT_EQ("", batch.batchcomment1) << refused;
    EXPECT_EQ(0, comments) << refused;
    EXPECT_EQ(b.file.opens, b.file.closes) << refused;
  }
}

// A library path that cannot be loaded: both procedures fail and report themselves by name, in
// call order, and leave their fields empty.
TEST(LumoGetInfo, AMissingLibraryIsReportedUnderTheProceduresName) {
  test::BindingTestContext context;
  // The real loader and function table are used, not the fakes, so a load failure is what gets
  // exercised.
  DllLumoFileAccess lumo(*context, lumoLibraryFunctions(std::make_shared<ReaderLibrary>(
                                       std::make_shared<platform::DlopenLoader>(), "/nonexistent", kLumoLibraryName)));
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  std::int32_t comments = 0;
  EXPECT_FALSE(lumo.LumoGetInfo("/data/a.lds", info));
  EXPECT_TRUE(lumo.failureReported());
  EXPECT_FALSE(lumo.LumoGetBatchInfo("/data/a.lds", info, batch, comments));
  EXPECT_EQ((std::vector<std::string>{"LumoGetInfo()", "LumoGetBatchInfo()"}), context.reportedProcedures());
  EXPECT_EQ("", info.samplerate);
  EXPECT_EQ("", info.startedby);
}

// The channel number is taken from the digits in the channel name. Index 3, one past the
// three-entry table, and -1 both answer kPastEnd; a refused call answers kFailed and clears the
// head.
TEST(LumoGetChDataInfo, NumberFromTheNamesDigitsAndTheLibrarySaysWhereTheTableEnds) {
  FakeLumoFile file = recording();
  test::FakeLumoChannel measured;
  measured.name = "CH012";
  measured.tag = "TI-101 Steam";
  measured.unit = "degC";
  measured.decimals = 1;
  measured.colour = 0x00FF00;
  measured.scaleLow = -50;
  measured.scaleHigh = 250;
  test::FakeLumoChannel log;
  log.name = "CH201";
  log.flag = 0;
  log.logScale = 1;
  log.scaleKind = 3;
  log.logLow = -1;
  log.logHigh = 3;
  test::FakeLumoChannel unnamed;
  unnamed.name = "";
  file.channels = {measured, log, unnamed};
  Binding b(file);

  LumoChannelHead head;
  // "CH012" gives the number 12, with the leading zero dropped.
  ASSERT_EQ(LumoTableRead::kRead, b.lumo.LumoGetChDataInfo("/data/a.lds", 0, head));
  EXPECT_EQ(12, head.number);
  EXPECT_EQ("CH012", head.name);
  EXPECT_EQ("TI-101 Steam", head.tag);
  EXPECT_EQ("degC", head.unit);
  EXPECT_EQ(1, head.inUse);
  EXPECT_EQ(1, head.decimals);
  EXPECT_EQ(0x00FF00, head.colour);
  EXPECT_EQ(-50.0, head.scaleLow);
  EXPECT_EQ(250.0, head.scaleHigh);

  ASSERT_EQ(LumoTableRead::kRead, b.lumo.LumoGetChDataInfo("/data/a.lds", 1, head));
  EXPECT_EQ(201, head.number);
  EXPECT_EQ(0, head.inUse);
  EXPECT_EQ(1, head.logScale);
  EXPECT_EQ(3, head.scaleKind);
  EXPECT_EQ(-1, head.logLow);
  EXPECT_EQ(3, head.logHigh);

  // An empty name has no digits, so the number is 0.
  ASSERT_EQ(LumoTableRead::kRead, b.lumo.LumoGetChDataInfo("/data/a.lds", 2, head));
  EXPECT_EQ(0, head.number);

  // The fake answers status 4 beyond its table, which the binding reads as the end of the table,
  // not as a failure.
  EXPECT_EQ(LumoTableRead::kPastEnd, b.lumo.LumoGetChDataInfo("/data/a.lds", 3, head));
  EXPECT_EQ("", head.name);
  EXPECT_EQ(LumoTableRead::kPastEnd, b.lumo.LumoGetChDataInfo("/data/a.lds", -1, head));

  ASSERT_EQ(LumoTableRead::kRead, b.lumo.LumoGetChDataInfo("/data/a.lds", 0, head));
  // A good read of channel 0 comes first, so the emptied head below shows the failure clears the
  // fields rather than keeping them.
  b.file.channelStatus = LUMO_STATUS_UNKNOWN_FILE;
  EXPECT_EQ(LumoTableRead::kFailed, b.lumo.LumoGetChDataInfo("/data/a.lds", 0, head));
  EXPECT_EQ("", head.name);  // never the earlier channel's head
  EXPECT_EQ(0, head.number);
  EXPECT_EQ(0, head.decimals);
  EXPECT_EQ(0.0, head.scaleHigh);
  // A refused open also yields kFailed, and every open is still matched by a close.
  b.file.openStatus = LUMO_STATUS_CANNOT_OPEN;
  EXPECT_EQ(LumoTableRead::kFailed, b.lumo.LumoGetChDataInfo("/data/a.lds", 0, head));
  EXPECT_EQ(b.file.opens, b.file.closes);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

// Every block of the read, joined.
struct AllRows {
  // One clock text per row, without the date.
  std::vector<std::string> clocks;
  std::vector<std::vector<double>> values, second;  // per row
  std::vector<std::vector<int>> alarms;              // per row
  bool failed = false;
};

// Pulls every block from the streaming reader and flattens the blocks into rows. For each row it
// collects one value per position, plus second values for display files and alarm bits when the
// request asks for them.
AllRows readAll(DllLumoFileAccess& lumo, const LumoMeasRequest& request) {
  AllRows all;
  LumoMeasData data = lumo.LumoGetMeasData("/data/a.lds", request);
  LumoMeasBlock block;
  // next fills the block and returns false once no block is left, either at the end or after a
  // failure.
  while (data.next(block)) {
    for (std::size_t r = 0; r < block.rows; ++r) {
      all.clocks.push_back(block.ClockTexts[r]);
      std::vector<double> values, second;
      std::vector<int> alarms;
      for (std::size_t p = 0; p < block.positions; ++p) {
        values.push_back(block.value(p, r));
        // Second values exist only when EventFile is false, so they are read only then.
        if (!request.EventFile) second.push_back(block.secondValue(p, r));
        if (request.AlarmStates) alarms.push_back(block.alarmBits(p, r));
      }
      all.values.push_back(values);
      all.second.push_back(second);
      all.alarms.push_back(alarms);
    }
  }
  // failed() is read only after the stream is exhausted, because a short delivery shows up only at
  // the end.
  all.failed = data.failed();
  return all;
}

// Raw values are divided by ten to the power of the request's decimals: -5 with 1 gives -0.5, and
// -32768 with 3 gives -32.768. The result must not change when a comma is the decimal symbol.
TEST(LumoGetMeasData, ColumnsAtTheWidthTheLibraryWritesScaledWhateverTheLocale) {
  // A comma as decimal symbol both in the options and in the C locale.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // The locale may be missing on the machine; the test then runs under the current locale and
  // skips the restore.
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  FakeLumoFile file = recording();
  file.seconds = {k20090615, k20090615 + 1};
  file.eighths = {3, 0};
  test::FakeLumoChannel wide;
  wide.wide = true;
  wide.values = {100000, -70000};
  wide.alarmBits = {0, 5};
  test::FakeLumoChannel tenths;
  tenths.decimals = 1;
  tenths.values = {-5, 12};
  tenths.alarmBits = {8, 0};
  test::FakeLumoChannel thousandths;
  thousandths.values = {7, -32768};
  thousandths.alarmBits = {0, 0};
  file.channels = {wide, tenths, thousandths};
  Binding b(file);
  b.context->options.decseparator = ",";
  LumoMeasRequest request;
  request.Decimals = {0, 1, 3};
  request.Count = 2;
  request.AlarmStates = true;
  const AllRows all = readAll(b.lumo, request);
  // The locale is restored before the first ASSERT, so a failed assertion that returns early
  // cannot leave the comma locale in place.
  if (german) std::setlocale(LC_ALL, before.c_str());
  ASSERT_EQ(2u, all.values.size());
  // The wide channel's 100000 and -70000 lie beyond 16 bits and pass through unscaled with 0
  // decimals.
  EXPECT_EQ((std::vector<double>{100000, -0.5, 0.007}), all.values[0]);
  EXPECT_EQ((std::vector<double>{-70000, 1.2, -32.768}), all.values[1]);
  EXPECT_EQ((std::vector<int>{0, 8, 0}), all.alarms[0]);
  EXPECT_EQ((std::vector<int>{5, 0, 0}), all.alarms[1]);
  // 3 eighths gives .375; the second record is one second later at .000.
  EXPECT_EQ((std::vector<std::string>{"08:30:05.375", "08:30:06.000"}), all.clocks);
  EXPECT_FALSE(all.failed);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// A display file carries a value and a second value per channel, including a wide channel whose
// values lie beyond 16 bits.
TEST(LumoGetMeasData, DisplayFileReadsTwoColumnsPerChannel) {
  FakeLumoFile file = recording();
  file.eventFile = false;
  file.seconds = {k20090615};
  file.eighths = {0};
  test::FakeLumoChannel first;
  first.values = {1};
  first.secondValues = {2};  // no alarm bits: they are not asked for
  test::FakeLumoChannel second = first;
  second.wide = true;
  second.values = {300000};
  second.secondValues = {-400000};
  file.channels = {first, second};
  Binding b(file);
  LumoMeasRequest request;
  request.Decimals = {0, 0};
  request.Count = 1;
  request.EventFile = false;
  const AllRows all = readAll(b.lumo, request);
  ASSERT_EQ(1u, all.values.size());
  EXPECT_EQ((std::vector<double>{1, 300000}), all.values[0]);
  EXPECT_EQ((std::vector<double>{2, -400000}), all.second[0]);
}

// The file holds 100 more records than one block, so the stream crosses a block boundary. The
// library delivers 10 fewer than requested: those rows are kept, and the read is marked failed.
TEST(LumoGetMeasData, StreamsBlocksAndFailsWhenFewerRecordsAreDelivered) {
  FakeLumoFile file = recording();
  const std::int32_t records = static_cast<std::int32_t>(kLumoMeasBlockRows) + 100;
  // The fake delivers no record at index records-10 or beyond.
  file.deliveredRecords = records - 10;
  file.channels.resize(1);
  for (std::int32_t r = 0; r < records; ++r) {
    file.seconds.push_back(k20090615 + static_cast<std::uint32_t>(r));
    file.eighths.push_back(0);
    file.channels[0].values.push_back(r % 1000);
    file.channels[0].alarmBits.push_back(0);
  }
  Binding b(file);
  LumoMeasRequest request;
  request.Decimals = {0};
  request.Count = records;
  const AllRows all = readAll(b.lumo, request);
  ASSERT_EQ(static_cast<std::size_t>(records - 10), all.values.size());
  // The last delivered index is records-11, so its value is (records-11) % 1000, as filled below.
  EXPECT_EQ((records - 11) % 1000, all.values.back()[0]);
  EXPECT_TRUE(all.failed);
  EXPECT_EQ(b.file.opens, b.file.closes);

  // Once all records are delivered, the same request succeeds. With the open refused, it yields no
  // rows and fails.
  b.file.deliveredRecords = INT32_MAX;
  EXPECT_FALSE(readAll(b.lumo, request).failed);
  b.file.openStatus = LUMO_STATUS_CANNOT_OPEN;
  const AllRows none = readAll(b.lumo, request);
  EXPECT_TRUE(none.values.empty());
  EXPECT_TRUE(none.failed);
}

// The first alarm is a short record with no acknowledgement data, the second a long one. Reading
// past both must fail and clear the fields.
TEST(LumoGetAlarmInfo, ShortAndLongFormsAndAFailedReadEmpty) {
  FakeLumoFile file = recording();
  test::FakeLumoAlarm shortForm;  // 28 bytes: no acknowledgement data
  shortForm.channelIndex = -1;
  shortForm.type = 25;
  shortForm.level = 2;
  shortForm.onIndex = 4;
  shortForm.onSeconds = k20090615;
  shortForm.onEighths = 3;
  shortForm.offIndex = 9;
  shortForm.offSeconds = k20090615 + 5;
  test::FakeLumoAlarm longForm;  // 64 bytes
  longForm.channelIndex = 30;
  longForm.type = 31;
  longForm.longForm = 1;
  longForm.ackIndex = 12;
  longForm.ackSource = 1;
  longForm.ackSeconds = k20090615 + 9;
  longForm.ackEighths = 4;
  longForm.ackUser = "Okafor";
  file.alarmRecords = {shortForm, longForm};
  Binding b(file);

  LumoAlarm alarm;
  ASSERT_TRUE(b.lumo.LumoGetAlarmInfo("/data/a.lds", 0, alarm));
  // Channel index -1 comes out as channel 0, and index 30 below as 31.
  EXPECT_EQ(0, alarm.channel);
  EXPECT_EQ("deviation high & low limit", alarm.typeText);
  EXPECT_EQ("DHL", alarm.typeShortText);
  EXPECT_EQ(2, alarm.level);
  EXPECT_EQ(4, alarm.onRecord);
  EXPECT_EQ("15.06.2009", alarm.onDate);
  EXPECT_EQ("08:30:05.375", alarm.onClock);
  EXPECT_EQ(9, alarm.offRecord);
  EXPECT_EQ("08:30:10.000", alarm.offClock);
  // The short form leaves the acknowledgement record 0 and its times empty, while the action and
  // source still take their table texts for the fake's defaults.
  EXPECT_EQ(0, alarm.ackRecord);
  EXPECT_EQ("", alarm.ackDate);
  EXPECT_EQ("", alarm.ackClock);
  EXPECT_EQ("OFF", alarm.ackAction);
  EXPECT_EQ("Unknown", alarm.ackSource);
  EXPECT_EQ("", alarm.action);

  ASSERT_TRUE(b.lumo.LumoGetAlarmInfo("/data/a.lds", 1, alarm));
  EXPECT_EQ(31, alarm.channel);
  EXPECT_EQ("other", alarm.typeText);
  EXPECT_EQ("", alarm.typeShortText);
  EXPECT_EQ(12, alarm.ackRecord);
  // 9 seconds and 4 eighths after the start: 08:30:14.500.
  EXPECT_EQ("08:30:14.500", alarm.ackClock);
  EXPECT_EQ("ON", alarm.ackAction);
  EXPECT_EQ("Key in user", alarm.ackSource);
  EXPECT_EQ("Okafor", alarm.ackUser);

  // Past the records: empty, never "OFF" or "Key in" made from zeros.
  EXPECT_FALSE(b.lumo.LumoGetAlarmInfo("/data/a.lds", 2, alarm));
  EXPECT_EQ("", alarm.typeText);
  EXPECT_EQ("", alarm.ackAction);
  EXPECT_EQ("", alarm.ackSource);
  EXPECT_EQ("", alarm.ackUser);
  EXPECT_EQ(0, alarm.channel);
  EXPECT_EQ(0, alarm.ackRecord);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// Message records: the texts and users are trimmed on both sides, the text is cut to sixteen
// characters, and a zero time gives an empty date.
TEST(LumoGetEventInfo, GroupNumberKindAndTextsAndAFailedReadEmpty) {
  FakeLumoFile file = recording();
  test::FakeLumoMessage first;
  first.dataIndex = 7;
  first.seconds = k20090615;
  first.eighths = 1;
  first.attributeA = -1;
  first.attributeB = 0;
  first.attributeC = 1;
  first.text = "  Valve open  ";
  first.user = " Miller ";
  test::FakeLumoMessage second;
  second.attributeA = 3;
  second.attributeB = 4;
  second.attributeC = 5;
  second.text = "A message beyond sixteen characters";
  file.messageRecords = {first, second};
  Binding b(file);

  LumoMessage message;
  ASSERT_TRUE(b.lumo.LumoGetEventInfo("/data/a.lds", 0, message));
  EXPECT_EQ(7, message.record);
  EXPECT_EQ("15.06.2009", message.date);
  EXPECT_EQ("08:30:05.125", message.clock);
  // With attributes -1, 0 and 1 the test expects group 0, number 1 and the kind "Key entry"; with
  // 3, 4 and 5 it expects group 3, number 5 and "unknown".
  EXPECT_EQ(0, message.group);
  EXPECT_EQ(1, message.number);
  EXPECT_EQ("Key entry", message.kindText);
  EXPECT_EQ("Valve open", message.text);
  EXPECT_EQ("Miller", message.user);

  ASSERT_TRUE(b.lumo.LumoGetEventInfo("/data/a.lds", 1, message));
  EXPECT_EQ(3, message.group);
  EXPECT_EQ(5, message.number);
  EXPECT_EQ("unknown", message.kindText);
  // "A message beyond" is exactly the first sixteen characters of the text.
  EXPECT_EQ("A message beyond", message.text);
  EXPECT_EQ("", message.date);  // no time

  EXPECT_FALSE(b.lumo.LumoGetEventInfo("/data/a.lds", 2, message));
  EXPECT_EQ("", message.kindText);
  EXPECT_EQ(0, message.number);
  EXPECT_EQ("", message.text);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// A PV event whose off index is -1 keeps off record 0 and empty off texts. The timed event has an
// end. Reading past both must fail and clear every field.
TEST(LumoGetTPVEventInfo, EventsWithAndWithoutTheirEndAndAFailedReadEmpty) {
  FakeLumoFile file = recording();
  test::FakeLumoEvent pv;
  pv.number = 4;
  pv.byte2 = 0;
  pv.byte3 = 1;
  pv.byte4 = 15;
  pv.onIndex = 3;
  pv.onSeconds = k20090615;
  pv.onEighths = 2;
  pv.offIndex = -1;  // not yet off
  test::FakeLumoEvent timed;
  timed.byte2 = 1;
  timed.byte4 = 1;
  timed.onIndex = 0;
  timed.offIndex = 8;
  timed.offSeconds = k20090615 + 3;
  file.eventRecords = {pv, timed};
  Binding b(file);

  LumoEvent event;
  ASSERT_TRUE(b.lumo.LumoGetTPVEventInfo("/data/a.lds", 0, event));
  EXPECT_EQ(3, event.onRecord);
  // 2 eighths gives .250.
  EXPECT_EQ("08:30:05.250", event.onClock);
  EXPECT_EQ(0, event.offRecord);
  EXPECT_EQ("", event.offDate);
  EXPECT_EQ("", event.offClock);
  EXPECT_EQ("PV event", event.kindText);
  // A type byte of 15 falls in the table's unknown entry, while 1 below gives "time".
  EXPECT_EQ("unknown", event.typeText);
  EXPECT_EQ(2, event.level);
  EXPECT_EQ(4, event.number);

  ASSERT_TRUE(b.lumo.LumoGetTPVEventInfo("/data/a.lds", 1, event));
  EXPECT_EQ("Time event", event.kindText);
  EXPECT_EQ("time", event.typeText);
  EXPECT_EQ(8, event.offRecord);
  EXPECT_EQ("15.06.2009", event.offDate);

  EXPECT_FALSE(b.lumo.LumoGetTPVEventInfo("/data/a.lds", 2, event));
  EXPECT_EQ("", event.kindText);  // never "PV event" or "Off" made from zeros
  EXPECT_EQ("", event.typeText);
  EXPECT_EQ(0, event.level);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// Control-mode records: the first word selects the loop whose name and comment come from the loop
// table, and -1 stands for the program. The mode bytes map to RUN/RESET/OFF style texts.
TEST(LumoGetCtrlModeInfo, LoopsAndTheProgramAndAFailedReadEmpty) {
  FakeLumoFile file = recording();
  test::FakeLumoControlMode loop;
  loop.word0 = 1;
  loop.modeWord = 128;
  loop.modes = {0, 1, 0, 1, 9, 9, 9, 2, 1, 0, 9};  // bytes 4 to 14
  loop.dataIndex = 6;
  loop.seconds = k20090615;
  test::FakeLumoControlMode program;
  program.word0 = -1;
  program.modeWord = 3;
  // Bytes of -1 and 2 outside a field's table give the empty text for the program fields.
  program.modes = {2, -1, 1, -1, 0, 0, 0, -1, -1, -1, 0};
  program.dataIndex = -1;
  test::FakeLumoControlMode undescribed = loop;
  undescribed.word0 = 5;
  file.controlModeRecords = {loop, program, undescribed};
  file.loops = {{"L0", ""}, {"TIC,101", "Steam, 2\x01"}};
  Binding b(file);

  LumoControlMode mode;
  ASSERT_TRUE(b.lumo.LumoGetCtrlModeInfo("/data/a.lds", 0, mode));
  EXPECT_EQ(6, mode.record);
  EXPECT_EQ("08:30:05.000", mode.clock);
  // Loop 1 takes its name and comment from the second entry of the loop table.
  EXPECT_EQ(1, mode.loop);
  EXPECT_EQ("TIC,101", mode.loopName);  // the comma stays
  EXPECT_EQ("Steam, 2", mode.loopComment);  // a character outside the set goes
  EXPECT_EQ("RUN", mode.changeMode);
  EXPECT_EQ("RESET", mode.programRunReset);
  EXPECT_EQ("RUN", mode.programHold);
  EXPECT_EQ("OFF", mode.programWait);
  EXPECT_EQ("RUN", mode.runStop);
  EXPECT_EQ("CAS", mode.controlStatus);
  EXPECT_EQ("REMOTE", mode.controlSetPoint);
  EXPECT_EQ("STOP", mode.controlRunStop);

  ASSERT_TRUE(b.lumo.LumoGetCtrlModeInfo("/data/a.lds", 1, mode));
  // -1 is shown as "Program"; its data index of -1 gives record 0 and no date.
  EXPECT_EQ(-1, mode.loop);
  EXPECT_EQ("Program", mode.loopName);
  EXPECT_EQ("", mode.loopComment);
  EXPECT_EQ("UNKNOWN", mode.changeMode);
  EXPECT_EQ("", mode.programRunReset);
  EXPECT_EQ("", mode.programHold);
  EXPECT_EQ(0, mode.record);
  EXPECT_EQ("", mode.date);

  // A loop number with no entry in the loop table gives an empty name, but the call still
  // succeeds.
  ASSERT_TRUE(b.lumo.LumoGetCtrlModeInfo("/data/a.lds", 2, mode));
  EXPECT_EQ("", mode.loopName);  // a loop the file does not describe

  EXPECT_FALSE(b.lumo.LumoGetCtrlModeInfo("/data/a.lds", 3, mode));
  EXPECT_EQ("", mode.changeMode);  // never "UNKNOWN", "RESET" or "AUTO" made from zeros
  EXPECT_EQ("", mode.programRunReset);
  EXPECT_EQ("", mode.controlStatus);
  EXPECT_EQ("", mode.loopName);
  // A refused loop-table call fails even the record that was read before.
  b.file.loopStatus = LUMO_STATUS_NO_HANDLE;
  EXPECT_FALSE(b.lumo.LumoGetCtrlModeInfo("/data/a.lds", 0, mode));
  EXPECT_EQ("", mode.changeMode);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// An intact file (crc 0) without a batch block fills a white list. The old line is replaced by one
// line per header field, and the start and stop kinds fall back to "[KEY]".
TEST(fkt_ReadLumoFileInfo, IntactFileWithoutBatchBlock) {
  FakeLumoFile file = recording();
  file.crc = 0;
  // No batch block: the list shows no batch lines and the kinds read "[KEY]".
  file.batchStatus = LUMO_STATUS_NO_RECORD;
  Binding b(file);
  RecordingList list;
  list.lines = {"old"};
  ASSERT_TRUE(b.lumo.fkt_ReadLumoFileInfo("/data/a.lds", list));
  EXPECT_EQ(services::kListBackgroundWhite, list.colour);
  const std::vector<std::string> expected = {
      "File Type: \tDisplay File",
      "Device Type: \tVel200P",
      "Serial No: \tS 1234 ",
      "File Message: \tBoiler 80\u00B0C",
      "Meas. Ch. Count: \t6",
      "Math. Ch. Count: \t2",
      "Ext. Ch. Count: \t0",
      "Ctrl. Ch. Count: \t4",
      "Data Count: \t300",
      "Start Time: \t15.06.2009 08:30:05.375",
      "End Time: \t15.06.2009 08:31:05.000",
      "Alarm Num.: \t7",
      "Event Num.: \t5",
      "Ctrl. Num.: \t2",
      "PV Event Num.: \t3",
      "Sampling Int.: \t1.500 sec",
      "Time Correct.: \t1",
      "Trigger Time: \t15.06.2009 08:30:06.125",
      "Trigger No: \t12",
      "Started by: \t[KEY]",
      "Stopped by: \t[KEY]",
      "Starting Cond.: \tUNKNOWN",
      "Dividing Cond.: \t[UNKNOWN]",
      "Group Name: \tBOILER [6]  FEED [4]  ",
  };
  // The whole list must match, so one added, dropped or reordered line fails the test.
  EXPECT_EQ(expected, list.lines);
  EXPECT_EQ(1, b.file.opens);  // one open for the header and the batch
  EXPECT_EQ(1, b.file.closes);
}

// A crc of 1 turns the list red and puts the damaged line first, ahead of the 24 header lines. The
// batch block then adds eight lines, framed by empty lines.
TEST(fkt_ReadLumoFileInfo, DamagedFileWithBatchData) {
  Binding b(batchRecording());
  RecordingList list;
  ASSERT_TRUE(b.lumo.fkt_ReadLumoFileInfo("/data/a.lds", list));
  EXPECT_EQ(services::kListBackgroundRed, list.colour);
  // One warning line, the 24 header lines of the intact case, and eight batch lines.
  ASSERT_EQ(1u + 24u + 8u, list.lines.size());
  EXPECT_EQ("\tFile damaged!", list.lines.front());
  const std::vector<std::string> batchLines(list.lines.end() - 8, list.lines.end());
  const std::vector<std::string> expected = {"",
                                             "Batch Name: \tLot 2009-06-15 A the whole name",
                                             "Batch No: \t\t42",
                                             "Level 1: \tfilled",
                                             "Level 2: \tsealed",
                                             "Level 3: \t",
                                             "Commments: \t\t2",
                                             ""};
  EXPECT_EQ(expected, batchLines);
}

// A refused open and a refused batch call both give the single red line and a false result. Every
// open is still closed, and nothing is reported as missing.
TEST(fkt_ReadLumoFileInfo, UnreadableFileShowsOneRedLine) {
  for (const bool batchRefused : {false, true}) {
    FakeLumoFile file = recording();
    if (batchRefused) {
      file.batchStatus = LUMO_STATUS_CANNOT_READ;
    } else {
      file.openStatus = LUMO_STATUS_CANNOT_OPEN;
    }
    Binding b(file);
    RecordingList list;
    list.lines = {"old"};
    // The extension does not matter; the library's answer decides.
    EXPECT_FALSE(b.lumo.fkt_ReadLumoFileInfo("/data/a.txt", list));
    EXPECT_EQ(services::kListBackgroundRed, list.colour);
    EXPECT_EQ(std::vector<std::string>{"\tFile cannot be read!"}, list.lines);
    EXPECT_EQ(b.file.opens, b.file.closes);
    EXPECT_TRUE(b.context.reportedProcedures().empty());
  }
}

}  // namespace
}  // namespace qm::bindings
