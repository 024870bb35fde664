// The Sorrel binding's header, record, element and summary procedures, on a
// faked reader library.
#include "app/bindings/sorrel/sorrel_binding.h"

#include <gtest/gtest.h>

#include "app/bindings/sorrel/sorrel_code_texts.h"
#include "app/bindings/sorrel/sorrel_time_texts.h"
#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/sorrel/tests/fake_sorrel_library.h"
#include "app/services/reports/list_sink.h"

namespace qm::bindings {
namespace {

using test::FakeSorrelFile;

// This is the base time of most fixtures. Later times add seconds to it, for example +60 for the
// end and +86400 for the next day.
constexpr std::int32_t k20090615 = 1'245'054'605;  // 15.06.2009 08:30:05 UTC
// The fake open ignores the path, so any text serves.
constexpr char kPath[] = "/data/a.vad";

// Collects the lines and background colour that fkt_ReadSorrelFileInfo writes so the tests can
// compare them; clear empties the collected lines.
class RecordingList : public services::ListSink {
 public:
  void clear() override { lines.clear(); }
  void appendLine(const std::string& line) override { lines.push_back(line); }
  void setBackgroundColour(std::uint32_t c) override { colour = c; }
  std::size_t lineCount() const override { return lines.size(); }
  std::vector<std::string> lines;
  std::uint32_t colour = 0;
};

// A header whose file type the binding reports as Display File: 121 samples at 500 ms and three
// groups, the middle one invalid. It starts with kind 1 and stops with kind 2, and has no channels
// or samples; the measurement tests add those.
FakeSorrelFile recording() {
  FakeSorrelFile file;
  file.serial = "S1234";
  file.model = "VR-S10";
  file.message = "Boiler house";
  file.startSeconds = k20090615;
  file.startMs = 7;
  file.endSeconds = k20090615 + 60;
  file.endMs = 250;
  file.triggerPosition = 3;
  file.triggerSeconds = k20090615 + 3;
  file.triggerMs = 500;
  file.intervalMs = 500;
  file.dataCount = 121;
  file.measured = 2;
  file.math = 1;
  file.external = 0;
  file.groups = {{"BOILER", 4}, {"unused", 9, false}, {"TANK", 2}};
  file.startKind = 1;
  file.stopKind = 2;
  file.startUser = "anna";
  file.stopUser = "ben";
  return file;
}

// Adds a batch with all eight title and text pairs and three comments: an ordinary one, one
// holding the path-like text "../x", and an empty one at 999 ms.
FakeSorrelFile withBatch(FakeSorrelFile file) {
  file.batchPresent = 1;
  file.batchName = "LOT 42";
  file.batchNumber = 7;
  file.titles = {"Recipe", "T2", "T3", "T4", "T5", "T6", "T7", "T8"};
  file.texts = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
  file.comments[0] = {k20090615 + 1, 5, "carl", "first note"};
  file.comments[1] = {k20090615 + 2, 0, "dora", "../x"};
  file.comments[2] = {k20090615 + 3, 999, "", ""};
  return file;
}

// Members are built in declaration order, so file exists before sorrel, and the fake table points
// at this member, not at the constructor argument. For that reason a Binding must stay where it
// was built and not be copied or moved.
struct Binding {
  explicit Binding(FakeSorrelFile f) : file(std::move(f)), sorrel(*context, test::fakeSorrelFunctions(file)) {}
  test::BindingTestContext context;
  FakeSorrelFile file;
  DllSorrelFileAccess sorrel;
};

// Checks each code against the five start, stop, action and condition tables. Codes past the
// tables (20) and negative codes (-1) give the UNKNOWN form with the code appended. Of the listed
// codes, started-by and stopped-by differ only at 0.
TEST(SorrelCodeTexts, StartStopAndConditionTables) {
  struct Case {
    std::int32_t code;
    const char *startedBy, *stoppedBy, *action, *starting, *dividing;
  };
  const Case cases[] = {
      {0, "[USER]", "[AUTO]", "[UNKNOWN-0]", "UNKNOWN", "UNKNOWN"},
      {1, "[KEY IN]", "[KEY IN]", "[KEY]", "Manual", "Manual"},
      {2, "[REMOTE]", "[REMOTE]", "[REMOTE]", "Auto", "Auto"},
      {3, "[COMMUNICATION]", "[COMMUNICATION]", "[COMMUNICATION]", "Restart after Black Out", "Black Out"},
      {4, "[EVENT]", "[EVENT]", "[EVENT]", "TRIGGER", "TRIGGER"},
      {5, "[SYSTEM IN]", "[SYSTEM IN]", "[SYSTEM IN]", "INSAMPLE", "INSAMPLE"},
      {20, "[UNKNOWN-20]", "[UNKNOWN-20]", "[UNKNOWN-20]", "RESERVED", "RESERVED"},
      {-1, "[UNKNOWN--1]", "[UNKNOWN--1]", "[UNKNOWN--1]", "UNKNOWN", "UNKNOWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.startedBy, sorrelStartedByText(c.code));
    EXPECT_EQ(c.stoppedBy, sorrelStoppedByText(c.code));
    EXPECT_EQ(c.action, sorrelBatchActionText(c.code));
    EXPECT_EQ(c.starting, sorrelStartingCondText(c.code));
    EXPECT_EQ(c.dividing, sorrelDividingCondText(c.code));
  }
  // Only the two file-type codes shown have texts; 0x10 gives the empty text.
  EXPECT_EQ("Event File", sorrelFileTypeText(0x31));
  EXPECT_EQ("Display File", sorrelFileTypeText(0x12));
  EXPECT_EQ("", sorrelFileTypeText(0x10));
}

TEST(SorrelCodeTexts, SampleRateAlarmAndEntryKinds) {
  // Sample rates show milliseconds as seconds with three decimals and the given separator: 1500
  // gives 1.500, or 1,500 with a comma.
  const std::pair<std::int32_t, const char*> rates[] = {{25, "0.025"},   {50, "0.050"},   {500, "0.500"},
                                                        {1000, "1.000"}, {1500, "1.500"}, {60000, "60.000"}};
  for (const auto& [ms, text] : rates) EXPECT_EQ(text, sorrelSampleRateText(ms, "."));
  EXPECT_EQ("1,500", sorrelSampleRateText(1500, ","));

  EXPECT_EQ("Rate of change High", sorrelAlarmTypeTexts(5).type);
  EXPECT_EQ("tL", sorrelAlarmTypeTexts(8).typeShort);
  EXPECT_EQ("", sorrelAlarmTypeTexts(9).type);
  EXPECT_EQ("", sorrelAlarmTypeTexts(9).typeShort);
  // Level bits 1, 2, 4 and 8 give levels 1 to 4, bit 16 gives 1234, and the mixed pattern 3 gives
  // 0.
  const std::pair<std::int32_t, std::int32_t> levels[] = {{1, 1}, {2, 2}, {4, 3}, {8, 4}, {16, 1234}, {3, 0}};
  for (const auto& [bit, level] : levels) EXPECT_EQ(level, sorrelAlarmLevel(bit));
  EXPECT_EQ("ACK", sorrelAlarmStatusText(3));
  EXPECT_EQ("UNKNOWN", sorrelAlarmStatusText(0));
  // Entry kinds 0 and 1 both give Key entry, and 5 falls outside the table.
  EXPECT_EQ("Key entry", sorrelEntryKindText(0));
  EXPECT_EQ("Key entry", sorrelEntryKindText(1));
  EXPECT_EQ("Event entry", sorrelEntryKindText(4));
  EXPECT_EQ("unknown", sorrelEntryKindText(5));
}

// Five milliseconds are padded to "005". The time -1 cannot be split, so date and clock are empty
// and fullText is only the joining space. The value 1000 ms is outside 0 to 999, and its date is
// also empty.
TEST(SorrelTimeText, ExactMillisecondsAndEmptyTextsForATimeThatCannotBeSplit) {
  FakeSorrelFile file;
  const SorrelFunctions functions = test::fakeSorrelFunctions(file);
  const RecorderTimeFormat format("dd.MM.yyyy", ":");
  const TimeTexts t = SorrelTimeText(functions.DllSorreltoDateTime, format, k20090615, 5);
  EXPECT_EQ("15.06.2009 08:30:05.005", t.fullText());
  EXPECT_EQ("08:30:05", t.clockText);
  EXPECT_EQ("005", t.msText);
  EXPECT_EQ("08:30:05.999", SorrelTimeText(functions.DllSorreltoDateTime, format, k20090615, 999).clockMsText);
  EXPECT_EQ(" ", SorrelTimeText(functions.DllSorreltoDateTime, format, -1, 0).fullText());
  EXPECT_EQ("", SorrelTimeText(functions.DllSorreltoDateTime, format, k20090615, 1000).dateText);
}

// With handle 0 the binding opens by path, fills every header text and the numbers, then closes:
// one open and one close. The trigger is startSeconds + 3 with 500 ms, which gives 08:30:08.500.
TEST(SorrelVelGetInfo, ReadsTheHeaderWithPaddedGroupNamesAndClosesTheFile) {
  Binding b(recording());
  RecorderFileInfo info;
  SorrelHeaderNumbers numbers;
  ASSERT_TRUE(b.sorrel.VelGetInfo(0, kPath, info, &numbers));
  EXPECT_EQ("Display File", info.filetype);
  EXPECT_EQ("VR-S10", info.recordertype);
  EXPECT_EQ("S1234", info.serialno);
  EXPECT_EQ("Boiler house", info.filemessage);
  EXPECT_EQ("15.06.2009 08:30:05.007", info.starttime);
  EXPECT_EQ("15.06.2009", info.startdate);
  EXPECT_EQ("08:30:05.007", info.startclock);
  EXPECT_EQ("15.06.2009 08:31:05.250", info.endtime);
  EXPECT_EQ("15.06.2009 08:30:08.500", info.triggertime);
  EXPECT_EQ("08:30:08.500", info.triggerclock);
  EXPECT_EQ(3, info.triggerpoint);
  EXPECT_EQ("0.500", info.samplerate);
  EXPECT_EQ("0", info.timechange);
  EXPECT_EQ("[KEY IN]", info.startedby);
  EXPECT_EQ("[REMOTE]", info.stoppedby);
  EXPECT_EQ("Manual", info.startingcond);
  EXPECT_EQ(121, info.validdatacount);
  EXPECT_EQ(2, info.measchannelcount);
  EXPECT_EQ(1, info.mathchannelcount);
  // Each valid group name is padded to 15 characters and followed by " [channels]  ". The invalid
  // middle group is left out.
  EXPECT_EQ("BOILER" + std::string(9, ' ') + " [4]  TANK" + std::string(11, ' ') + " [2]  ", info.groupname);
  EXPECT_EQ(k20090615, numbers.startSeconds);
  EXPECT_EQ(7, numbers.startMs);
  EXPECT_EQ(500, numbers.intervalMs);
  EXPECT_EQ(121, numbers.dataCount);
  EXPECT_EQ(1, b.file.opens);
  EXPECT_EQ(1, b.file.closes);
  // Nothing was reported as re-entered or failed.
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

// A 60-character message is cut to 50 and a 20-character serial to 16. The second read on the same
// object, with a short message, shows no tail of the long one remains.
TEST(SorrelVelGetInfo, LongTextsAreCutAndAShorterSecondMessageStandsAlone) {
  FakeSorrelFile file = recording();
  file.message = std::string(60, 'm');
  file.serial = std::string(20, 's');
  Binding b(file);
  RecorderFileInfo info;
  ASSERT_TRUE(b.sorrel.VelGetInfo(0, kPath, info));
  EXPECT_EQ(std::string(50, 'm'), info.filemessage);
  EXPECT_EQ(std::string(16, 's'), info.serialno);
  b.file.message = "short";
  ASSERT_TRUE(b.sorrel.VelGetInfo(0, kPath, info));
  EXPECT_EQ("short", info.filemessage);
}

TEST(SorrelVelGetInfo, AFailedCallLeavesEveryOutputEmptyNotThePreviousFiles) {
  // Each numbered header call is refused in turn after one good read. The failed read must clear
  // the good read's outputs, balance opens and closes, and not count as a reported failure. Call 5
  // is not in this list.
  for (const std::int32_t call : {1, 2, 3, 4, 6, 7, 8}) {
    SCOPED_TRACE(call);
    Binding b(recording());
    RecorderFileInfo info;
    SorrelHeaderNumbers numbers;
    ASSERT_TRUE(b.sorrel.VelGetInfo(0, kPath, info, &numbers));
    b.file.failingCall = call;
    EXPECT_FALSE(b.sorrel.VelGetInfo(0, kPath, info, &numbers));
    EXPECT_EQ("", info.filetype);
    EXPECT_EQ("", info.groupname);
    EXPECT_EQ(0, info.validdatacount);
    EXPECT_EQ(0, numbers.intervalMs);
    EXPECT_EQ(b.file.opens, b.file.closes);
    EXPECT_FALSE(b.sorrel.failureReported());
  }
  // A refused open gives false and no close, since the fake counts only non-zero handles.
  Binding refused(recording());
  refused.file.openStatus = SORREL_STATUS_CANNOT_OPEN;
  RecorderFileInfo info;
  EXPECT_FALSE(refused.sorrel.VelGetInfo(0, kPath, info));
  EXPECT_EQ(0, refused.file.closes);
}

// Fields VelGetInfo does not fill keep the caller's values, both on success and when call 1 fails.
// The filemessage, which it does fill, is emptied on failure.
TEST(SorrelVelGetInfo, FieldsItDoesNotWriteKeepWhatTheCallerPutThere) {
  for (const std::int32_t failingCall : {0, 1}) {
    SCOPED_TRACE(failingCall);
    Binding b(recording());
    b.file.failingCall = failingCall;
    RecorderFileInfo info;
    info.extblockpresent = 1;
    info.startuser = "start user";
    info.stopuser = "stop user";
    info.groupcount = 4;
    info.groupchannels = 6;
    info.filemessage = "earlier file";
    EXPECT_EQ(failingCall == 0, b.sorrel.VelGetInfo(0, kPath, info));
    EXPECT_EQ(1, info.extblockpresent);
    EXPECT_EQ("start user", info.startuser);
    EXPECT_EQ("stop user", info.stopuser);
    EXPECT_EQ(4, info.groupcount);
    EXPECT_EQ(6, info.groupchannels);
    EXPECT_EQ(failingCall == 0 ? "Boiler house" : "", info.filemessage);
  }
}

// The non-zero kHandle is taken as already open, so the binding neither opens nor closes.
TEST(SorrelVelGetInfo, AGivenHandleIsUsedAndLeftOpen) {
  Binding b(recording());
  RecorderFileInfo info;
  ASSERT_TRUE(b.sorrel.VelGetInfo(FakeSorrelFile::kHandle, kPath, info));
  EXPECT_EQ(0, b.file.opens);
  EXPECT_EQ(0, b.file.closes);
}

// Comment texts come back padded to 49 characters and comment users to 19, while start and stop
// users are not padded. Comment 1 is k20090615 + 1 with 5 ms, so 08:30:06.005; comment 3 is +3
// with 999 ms.
TEST(SorrelVelGetBatchInfo, BatchTextsCommentsAndUsersWithTheirPadding) {
  Binding b(withBatch(recording()));
  RecorderBatchInfo batch;
  ASSERT_TRUE(b.sorrel.VelGetBatchInfo(0, kPath, batch));
  EXPECT_EQ(1, batch.batchpresent);
  EXPECT_EQ("LOT 42", batch.batchname);
  EXPECT_EQ(7, batch.batchno);
  EXPECT_EQ("Recipe", batch.batchapplication);
  EXPECT_EQ("one", batch.batchtext1);
  EXPECT_EQ("eight", batch.batchtext8);
  EXPECT_EQ("first note" + std::string(39, ' '), batch.batchcomment1);
  EXPECT_EQ("carl" + std::string(15, ' '), batch.batchcommentuser1);
  EXPECT_EQ("15.06.2009 08:30:06.005", batch.batchcommenttime1);
  EXPECT_EQ("15.06.2009 08:30:08.999", batch.batchcommenttime3);
  EXPECT_EQ("[KEY]", batch.batchstartaction);
  EXPECT_EQ("anna", batch.batchstartuser);
  EXPECT_EQ("[REMOTE]", batch.batchstopaction);
  EXPECT_EQ("ben", batch.batchstopuser);
}

// With batchPresent 0 the actions and users are still read. A startKind of 0 gives [UNKNOWN-0] as
// the batch action but [USER] as started-by, because the two come from different tables.
TEST(SorrelVelGetBatchInfo, NoBatchStillGivesActionsAndUsers) {
  FakeSorrelFile file = recording();
  file.startKind = 0;
  Binding b(file);
  RecorderBatchInfo batch;
  ASSERT_TRUE(b.sorrel.VelGetBatchInfo(0, kPath, batch));
  EXPECT_EQ(0, batch.batchpresent);
  EXPECT_EQ("[UNKNOWN-0]", batch.batchstartaction);
  EXPECT_EQ("anna", batch.batchstartuser);
  EXPECT_EQ("", batch.batchname);
  RecorderFileInfo info;
  ASSERT_TRUE(b.sorrel.VelGetInfo(0, kPath, info));
  EXPECT_EQ("[USER]", info.startedby);

  // Refusing call 5 fails the whole batch read and empties the user and presence fields set by the
  // earlier read.
  Binding failing(withBatch(recording()));
  failing.file.failingCall = 5;
  EXPECT_FALSE(failing.sorrel.VelGetBatchInfo(0, kPath, batch));
  EXPECT_EQ("", batch.batchstartuser);
  EXPECT_EQ(0, batch.batchpresent);
}

// Covers three files. An intact file gives a white list that opens with its file type and ends
// with the group names. A CRC flag gives a red list with the damaged line first, the
// external-channel line and the batch lines, ending in an empty line. An unopenable file gives red
// and only the cannot-be-read line.
TEST(SorrelFileInfoSummary, IntactDamagedUnreadableWithAndWithoutBatch) {
  {
    Binding b(recording());
    RecorderFileInfo info;
    RecordingList list;
    ASSERT_TRUE(b.sorrel.fkt_ReadSorrelFileInfo(kPath, list));
    EXPECT_EQ(services::kListBackgroundWhite, list.colour);
    ASSERT_FALSE(list.lines.empty());
    EXPECT_EQ("File Type: \tDisplay File", list.lines.front());
    EXPECT_EQ("Group Name: \t", list.lines.back().substr(0, 13));
    // With external 0, no external-channel line appears.
    for (const std::string& line : list.lines) EXPECT_EQ(std::string::npos, line.find("Ext. Cahnnel"));
    EXPECT_EQ(b.file.opens, b.file.closes);
  }
  {
    FakeSorrelFile file = withBatch(recording());
    file.crc = 1;
    file.external = 4;
    Binding b(file);
    RecordingList list;
    ASSERT_TRUE(b.sorrel.fkt_ReadSorrelFileInfo(kPath, list));
    EXPECT_EQ(services::kListBackgroundRed, list.colour);
    EXPECT_EQ("\tFile damaged!", list.lines.front());
    EXPECT_NE(list.lines.end(), std::find(list.lines.begin(), list.lines.end(), "Ext. Cahnnel:  4"));
    EXPECT_NE(list.lines.end(), std::find(list.lines.begin(), list.lines.end(), "Batch No: \t\t\t7"));
    ASSERT_GE(list.lines.size(), 2u);
    EXPECT_EQ("", list.lines.back());
    EXPECT_EQ("Text 8: \teight", list.lines[list.lines.size() - 2]);
  }
  {
    Binding b(recording());
    b.file.openStatus = SORREL_STATUS_READ_ERROR;
    RecordingList list;
    // This earlier line must be gone afterwards; the list then holds the single cannot-be-read
    // line.
    list.lines = {"earlier file"};
    EXPECT_FALSE(b.sorrel.fkt_ReadSorrelFileInfo(kPath, list));
    EXPECT_EQ(services::kListBackgroundRed, list.colour);
    EXPECT_EQ(std::vector<std::string>{"\tFile cannot be read!"}, list.lines);
  }
}

// Elements are header texts with spaces and slashes removed: "Boiler house" becomes Boilerhouse,
// "S 12/34" becomes S1234, and "Group 11" becomes Group11. Only 19 groups exist, so ti_20 is
// empty. Batch number 7 appears plain and zero-padded to 2, 3 and 4 digits.
TEST(SorrelGetFileElements, HeaderElementsGroupsAndBatch) {
  FakeSorrelFile file = withBatch(recording());
  file.serial = "S 12/34";
  file.groups.assign(19, {"G", 1});
  file.groups[10] = {"Group 11", 1};
  file.groups[18] = {"Boiler/2", 1};
  file.batchName = "LOT 42";
  Binding b(file);
  ASSERT_TRUE(b.sorrel.SorrelGetFileElements(0, kPath));
  const services::TargetNameElements& e = b.context->targetNameElements;
  EXPECT_EQ("Boilerhouse", e.ti_F);
  EXPECT_EQ("S1234", e.ti_S);
  EXPECT_EQ("Group11", e.ti_11);
  EXPECT_EQ("Boiler2", e.ti_19);
  EXPECT_EQ("", e.ti_20);
  EXPECT_EQ("15", e.ti_DD);
  EXPECT_EQ("06", e.ti_MM);
  EXPECT_EQ("09", e.ti_YY);
  EXPECT_EQ("2009", e.ti_YYYY);
  EXPECT_EQ("08", e.ti_HH);
  EXPECT_EQ("30", e.ti_mm);
  EXPECT_EQ("05", e.ti_SS);
  EXPECT_EQ("LOT42", e.ti_B);
  EXPECT_EQ("7", e.ti_L);
  EXPECT_EQ("07", e.ti_LL);
  EXPECT_EQ("007", e.ti_LLL);
  EXPECT_EQ("0007", e.ti_LLLL);
  EXPECT_EQ("first note", e.ti_C1);
  EXPECT_EQ("../x", e.ti_C2);  // the engine makes it safe where it substitutes it
  EXPECT_EQ("", e.ti_C3);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// Without a batch the plain number is empty but the padded forms are zeros. The invalid second
// group leaves ti_2 empty. A refused call 4 then fails the read and clears the elements from the
// earlier one.
TEST(SorrelGetFileElements, NoBatchAndAFailedRead) {
  Binding b(recording());
  ASSERT_TRUE(b.sorrel.SorrelGetFileElements(0, kPath));
  const services::TargetNameElements& e = b.context->targetNameElements;
  EXPECT_EQ("", e.ti_B);
  EXPECT_EQ("", e.ti_L);
  EXPECT_EQ("00", e.ti_LL);
  EXPECT_EQ("000", e.ti_LLL);
  EXPECT_EQ("0000", e.ti_LLLL);
  EXPECT_EQ("BOILER", e.ti_1);
  EXPECT_EQ("", e.ti_2);  // not in use
  b.file.failingCall = 4;
  EXPECT_FALSE(b.sorrel.SorrelGetFileElements(0, kPath));
  EXPECT_EQ("", e.ti_1);
  EXPECT_EQ("", e.ti_DD);
}

// The tag is padded to 31 characters and the unit to 5. The number 7 matches identifier CH007, not
// the index 0. Index 1 of a one-channel file fails and clears the head.
TEST(SorrelGetChDataInfo, HeadWithPaddedTagAndUnit) {
  FakeSorrelFile file = recording();
  file.channels = {{.kind = 1, .valueType = 1, .identifier = "CH007", .tag = "Flow", .unit = "m3",
                    .decimals = 2, .colour = 0xFF00, .scaleLow = -2, .scaleHigh = 8, .logFlag = 1,
                    .scaleKind = 3, .logLow = -1, .logHigh = 3}};
  Binding b(file);
  SorrelChannelHead head;
  ASSERT_TRUE(b.sorrel.SorrelGetChDataInfo(0, kPath, 0, head));
  EXPECT_EQ(7, head.number);
  EXPECT_EQ("CH007", head.identifier);
  EXPECT_EQ("Flow" + std::string(27, ' '), head.tag);
  EXPECT_EQ("m3   ", head.unit);
  EXPECT_EQ(1, head.kind);
  EXPECT_EQ(1, head.valueType);
  EXPECT_EQ(2, head.decimals);
  EXPECT_EQ(-2, head.scaleLow);
  EXPECT_EQ(3, head.logHigh);
  EXPECT_FALSE(b.sorrel.SorrelGetChDataInfo(0, kPath, 1, head));
  EXPECT_EQ("", head.tag);
  EXPECT_EQ(0, head.number);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// The results fit ten raised to an exponent placed between the third and second arguments, by
// where the first lies between the last two. Value 50 of 0 to 100 is halfway, so -2 to 2 gives
// 10^0 = 1, and 0 to 3 gives 10^1.5, about 31.62. Equal bounds give 0 and report the procedure.
TEST(SorrelFktLogvalue, ScaleToExponentsAndEqualBoundsReported) {
  test::BindingTestContext context;
  FakeSorrelFile file;
  DllSorrelFileAccess sorrel(*context, test::fakeSorrelFunctions(file));
  EXPECT_DOUBLE_EQ(1.0, sorrel.fkt_logvalue(50, 2, -2, 0, 100));
  EXPECT_NEAR(31.6227766, sorrel.fkt_logvalue(50, 3, 0, 0, 100), 1e-6);
  EXPECT_DOUBLE_EQ(1000.0, sorrel.fkt_logvalue(100, 3, 0, 0, 100));
  EXPECT_TRUE(context.reportedProcedures().empty());
  EXPECT_EQ(0.0, sorrel.fkt_logvalue(50, 2, -2, 10, 10));
  EXPECT_EQ(std::vector<std::string>{"fkt_logvalue of Modul DllSorrelFileAccess"}, context.reportedProcedures());
}

// The channel is reported one higher than the library's (2 gives 3, and -1 gives 0). Level bit 16
// gives 1234 and 4 gives 3. Type 9 and status 7 fall outside the tables. Index 2, past the two
// alarms, fails and clears the output.
TEST(SorrelGetAlarmInfo, CodesChannelsAndAFailedRead) {
  FakeSorrelFile file = recording();
  file.alarms = {{.channel = 2, .position = 12, .seconds = k20090615, .ms = 40, .levelBit = 16, .type = 3,
                  .status = 3},
                 {.channel = -1, .position = 1, .seconds = k20090615, .ms = 0, .levelBit = 4, .type = 9,
                  .status = 7}};
  Binding b(file);
  SorrelAlarm alarm;
  ASSERT_TRUE(b.sorrel.SorrelGetAlarmInfo(0, kPath, 0, alarm));
  EXPECT_EQ(3, alarm.channel);
  EXPECT_EQ(12, alarm.position);
  EXPECT_EQ("15.06.2009", alarm.date);
  EXPECT_EQ("08:30:05.040", alarm.clock);
  EXPECT_EQ("Difference High", alarm.type);
  EXPECT_EQ("dH", alarm.typeShort);
  EXPECT_EQ(1234, alarm.level);
  EXPECT_EQ("ACK", alarm.status);
  ASSERT_TRUE(b.sorrel.SorrelGetAlarmInfo(0, kPath, 1, alarm));
  EXPECT_EQ(0, alarm.channel);
  EXPECT_EQ(3, alarm.level);
  EXPECT_EQ("", alarm.type);
  EXPECT_EQ("", alarm.typeShort);
  EXPECT_EQ("UNKNOWN", alarm.status);
  EXPECT_FALSE(b.sorrel.SorrelGetAlarmInfo(0, kPath, 2, alarm));
  EXPECT_EQ("", alarm.date);
  EXPECT_EQ(0, alarm.position);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// The text is cut to 32 characters and trimmed, and the user is trimmed. The number is the
// library's plus one (0 gives 1, 4 gives 5). The first time pair becomes the date and clock; the
// second, one day and 3 ms later, becomes the stored date and clock.
TEST(SorrelGetEventInfo, TextsCutAndTrimmedTimesInTheLibrarysOrder) {
  FakeSorrelFile file = recording();
  file.messages = {{.position = 4, .user = "  eva  ", .number = 0, .text = std::string(35, 't'), .kind = 1,
                    .seconds1 = k20090615, .ms1 = 120, .seconds2 = k20090615 + 86400, .ms2 = 3},
                   {.position = 5, .user = "", .number = 4, .text = "  padded  ", .kind = 2}};
  Binding b(file);
  SorrelMessage message;
  ASSERT_TRUE(b.sorrel.SorrelGetEventInfo(0, kPath, 0, message));
  EXPECT_EQ(4, message.position);
  EXPECT_EQ(1, message.number);
  EXPECT_EQ(std::string(32, 't'), message.text);
  EXPECT_EQ("eva", message.user);
  EXPECT_EQ("Key entry", message.kindText);
  EXPECT_EQ(1, message.kind);
  EXPECT_EQ("15.06.2009", message.date);
  EXPECT_EQ("08:30:05.120", message.clock);
  EXPECT_EQ("16.06.2009", message.storedDate);
  EXPECT_EQ("08:30:05.003", message.storedClock);
  ASSERT_TRUE(b.sorrel.SorrelGetEventInfo(0, kPath, 1, message));
  EXPECT_EQ("padded", message.text);
  EXPECT_EQ("", message.user);
  EXPECT_EQ(5, message.number);
  EXPECT_EQ("Remote entry", message.kindText);
  EXPECT_FALSE(b.sorrel.SorrelGetEventInfo(0, kPath, 2, message));
  EXPECT_EQ("", message.text);
  EXPECT_EQ(0, message.position);
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// A wrapped common-info read calls SorrelGetChDataInfo on the same object mid-read. That inner
// call must fail and be reported by name while the outer read still succeeds and closes its file.
TEST(DllSorrelFileAccess, AProcedureEnteredWhileAnotherRunsIsReportedAndAMissingLibraryToo) {
  FakeSorrelFile file = recording();
  file.channels = {{}};
  test::BindingTestContext context;
  SorrelFunctions functions = test::fakeSorrelFunctions(file);
  DllSorrelFileAccess* module = nullptr;
  bool inner = true;
  const auto common = functions.DllSorrelGetCommonInfo;
  // Captures module by reference; it is set right after the object is built and before VelGetInfo
  // can reach this wrapper.
  functions.DllSorrelGetCommonInfo = [&](auto... args) {
    SorrelChannelHead head;
    inner = module->SorrelGetChDataInfo(0, kPath, 0, head);  // as a window message handled mid-read might
    return common(args...);
  };
  DllSorrelFileAccess sorrel(*context, functions);
  module = &sorrel;
  RecorderFileInfo info;
  EXPECT_TRUE(sorrel.VelGetInfo(0, kPath, info));
  EXPECT_FALSE(inner);
  EXPECT_EQ(std::vector<std::string>{"SorrelGetChDataInfo()"}, context.reportedProcedures());
  EXPECT_EQ(file.opens, file.closes);

  // A function that throws mid-read (as an unbound export does): reported, file closed.
  functions.DllSorrelGetCommonInfo = [](auto...) -> std::int32_t { throw std::runtime_error("no export"); };
  DllSorrelFileAccess broken(*context, functions);
  EXPECT_FALSE(broken.VelGetInfo(0, kPath, info));
  EXPECT_TRUE(broken.failureReported());
  EXPECT_EQ("", info.filetype);
  EXPECT_EQ(file.opens, file.closes);
}

// Samples at the given times; every channel's values as given.
FakeSorrelFile samples(std::vector<std::int32_t> seconds, std::vector<std::int32_t> ms) {
  FakeSorrelFile file = recording();
  file.sampleSeconds = std::move(seconds);
  file.sampleMs = std::move(ms);
  file.dataCount = static_cast<std::int32_t>(file.sampleSeconds.size());
  return file;
}

// The request lists each channel's decimals and value type in channel order, plus the header's
// start, interval and count. With SingleValue set, the second values stay unread, as the
// event-file test shows.
SorrelMeasRequest requestFor(const FakeSorrelFile& file, bool singleValue) {
  SorrelMeasRequest request;
  for (const auto& c : file.channels) {
    request.Decimals.push_back(c.decimals);
    request.ValueTypes.push_back(c.valueType);
  }
  request.Count = file.dataCount;
  request.SingleValue = singleValue;
  request.Header = {.startSeconds = file.startSeconds, .startMs = file.startMs, .intervalMs = file.intervalMs,
                    .dataCount = file.dataCount};
  return request;
}

// Values are divided by ten to the channel's decimals: 12345 with 2 gives 123.45, -5 with 3 gives
// -0.005, and 32767 with 3 gives 32.767. CH003 is 32-bit, so ±100000 survive. CH004 yields no
// values, but its alarm bytes still come through. Times are the stored ones, so +1 s 500 ms gives
// 08:30:06.500.
TEST(SorrelGetMeasData, ScalesByDecimalsByWidthWithStoredTimesAndAlarmBytes) {
  FakeSorrelFile file = samples({k20090615, k20090615 + 1, k20090615 + 2}, {0, 500, 999});
  file.channels = {{.identifier = "CH001", .decimals = 2, .values = {12345, -1, 0}, .secondValues = {1, 2, 3},
                    .alarmBytes = {0, 5, 1}},
                   {.identifier = "CH002", .decimals = 3, .values = {-5, 0, 32767}, .secondValues = {0, 0, 0}},
                   {.valueType = 1, .identifier = "CH003", .values = {7, 100000, -100000},
                    .secondValues = {8, 9, 10}},
                   // No values handed out: whatever a read would bring is not taken.
                   {.valueType = SORREL_VALUE_TYPE_NONE, .identifier = "CH004", .values = {1, 2, 3},
                    .secondValues = {4, 5, 6}, .alarmBytes = {2, 0, 8}}};
  Binding b(file);
  {
    SorrelMeasData data = b.sorrel.SorrelGetMeasData(0, kPath, requestFor(b.file, false));
    SorrelMeasBlock block;
    ASSERT_TRUE(data.next(block));
    ASSERT_EQ(3u, block.rows);
    EXPECT_DOUBLE_EQ(123.45, *block.value(0, 0));
    EXPECT_EQ(123.45, block.value(0, 0));  // the double of the decimal, whatever the separator
    EXPECT_EQ(-0.005, block.value(1, 0));
    EXPECT_EQ(32.767, block.value(1, 2));
    EXPECT_EQ(7.0, block.value(2, 0));
    EXPECT_EQ(-100000.0, block.value(2, 2));
    EXPECT_EQ(0.03, block.second(0, 2));
    EXPECT_EQ(9.0, block.second(2, 1));
    for (std::size_t r = 0; r < 3; ++r) {
      EXPECT_FALSE(block.value(3, r).has_value()) << r;
      EXPECT_FALSE(block.second(3, r).has_value()) << r;
    }
    EXPECT_EQ(8, block.alarms(3, 2));
    EXPECT_EQ(5, block.alarms(0, 1));
    EXPECT_EQ(0, block.alarms(2, 1));
    EXPECT_EQ("15.06.2009", block.DateTexts[0]);
    EXPECT_EQ("08:30:06.500", block.ClockTexts[1]);
    EXPECT_EQ("08:30:07", block.ClockTextsNoMs[2]);
    EXPECT_EQ("999", block.MsTexts[2]);
    EXPECT_FALSE(data.next(block));
    EXPECT_FALSE(data.failed());
    EXPECT_EQ(1, b.file.opens - b.file.closes);  // open while the stream lives
  }
  EXPECT_EQ(b.file.opens, b.file.closes);
}

// With SingleValue set, the second-value table stays empty while the values are still read.
TEST(SorrelGetMeasData, EventFileLeavesTheSecondValuesAlone) {
  FakeSorrelFile file = samples({k20090615, k20090615 + 1}, {0, 0});
  file.channels = {{.values = {1, 2}}};
  Binding b(file);
  SorrelMeasData data = b.sorrel.SorrelGetMeasData(0, kPath, requestFor(b.file, true));
  SorrelMeasBlock block;
  ASSERT_TRUE(data.next(block));
  EXPECT_TRUE(block.SecondValues.empty());
  EXPECT_EQ(2.0, block.value(0, 1));
}

// One sample takes the header start (08:30:05 with startMs 250), not the library's time of 1.
// Several samples take the start plus index times interval: 23:59:59.900, then .950, then
// 00:00:00.000 of the next day.
TEST(SorrelGetMeasData, OneSampleAndSamplesOverMidnightGetComputedTimes) {
  {
    FakeSorrelFile file = samples({1}, {0});  // the library's time is not used
    file.channels = {{.values = {3}}};
    file.startMs = 250;
    Binding b(file);
    SorrelMeasData data = b.sorrel.SorrelGetMeasData(0, kPath, requestFor(b.file, true));
    SorrelMeasBlock block;
    ASSERT_TRUE(data.next(block));
    EXPECT_EQ("15.06.2009", block.DateTexts[0]);
    EXPECT_EQ("08:30:05.250", block.ClockTexts[0]);
  }
  {
    constexpr std::int32_t kBeforeMidnight = 1'245'110'399;  // 15.06.2009 23:59:59 UTC
    FakeSorrelFile file = samples({kBeforeMidnight, kBeforeMidnight, kBeforeMidnight}, {0, 0, 0});
    file.channels = {{.values = {1, 2, 3}}};
    file.startSeconds = kBeforeMidnight;
    file.startMs = 900;
    file.intervalMs = 50;
    Binding b(file);
    SorrelMeasData data = b.sorrel.SorrelGetMeasData(0, kPath, requestFor(b.file, true));
    SorrelMeasBlock block;
    ASSERT_TRUE(data.next(block));
    EXPECT_EQ("15.06.2009 23:59:59.900", block.DateTexts[0] + " " + block.ClockTexts[0]);
    EXPECT_EQ("15.06.2009 23:59:59.950", block.DateTexts[1] + " " + block.ClockTexts[1]);
    EXPECT_EQ("16.06.2009 00:00:00.000", block.DateTexts[2] + " " + block.ClockTexts[2]);
  }
}

// With single-sample time reads refused, times come from the header: start 08:30:05.007, then plus
// 1500 ms gives 08:30:06.507.
TEST(SorrelGetMeasData, RefusedTimeReadsGiveComputedTimes) {
  FakeSorrelFile file = samples({k20090615, k20090615 + 5}, {0, 0});
  file.channels = {{.values = {1, 2}}};
  file.timesRefused = true;
  file.intervalMs = 1500;
  Binding b(file);
  SorrelMeasData data = b.sorrel.SorrelGetMeasData(0, kPath, requestFor(b.file, true));
  SorrelMeasBlock block;
  ASSERT_TRUE(data.next(block));
  EXPECT_EQ("08:30:05.007", block.ClockTexts[0]);  // the header's start: 08:30:05.007
  EXPECT_EQ("08:30:06.507", block.ClockTexts[1]);
}

// An empty file gives no block and makes no data read. The longer file yields one full block, then
// a refused read: next returns false with zero rows, and failed is set without a reported failure.
TEST(SorrelGetMeasData, CountZeroReadsNothingAndAFailedReadEndsTheStream) {
  FakeSorrelFile file = samples({}, {});
  file.channels = {{}};
  Binding b(file);
  {
    SorrelMeasData data = b.sorrel.SorrelGetMeasData(0, kPath, requestFor(b.file, true));
    SorrelMeasBlock block;
    EXPECT_FALSE(data.next(block));
    EXPECT_FALSE(data.failed());
    EXPECT_EQ(0, b.file.dataReads);
  }
  const std::size_t count = kSorrelMeasBlockRows + 10;
  std::vector<std::int32_t> seconds(count), ms(count, 0);
  for (std::size_t k = 0; k < count; ++k) seconds[k] = k20090615 + static_cast<std::int32_t>(k);
  FakeSorrelFile longer = samples(seconds, ms);
  longer.channels = {{.values = std::vector<std::int32_t>(count, 4)}};
  // Reads ending past count - 1 are refused. The first block ends at kSorrelMeasBlockRows, which
  // is below that limit, while the second block ends at count and is over it.
  longer.failDataFrom = static_cast<std::int32_t>(count - 1);
  Binding c(longer);
  {
    SorrelMeasData data = c.sorrel.SorrelGetMeasData(0, kPath, requestFor(c.file, true));
    SorrelMeasBlock block;
    ASSERT_TRUE(data.next(block));
    EXPECT_EQ(kSorrelMeasBlockRows, block.rows);
    EXPECT_FALSE(data.next(block));
    EXPECT_EQ(0u, block.rows);
    EXPECT_TRUE(data.failed());
    EXPECT_FALSE(data.failureReported());
  }
  EXPECT_EQ(c.file.opens, c.file.closes);
}

}  // namespace
}  // namespace qm::bindings
