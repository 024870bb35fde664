// The QN binding's header, record and summary procedures, on a faked library.
#include "app/bindings/qn/qn_binding.h"

#include <gtest/gtest.h>

#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/core/file_info/tests/recording_list.h"
#include "app/bindings/qn/tests/fake_qn_library.h"
#include "app/services/reports/list_sink.h"

namespace qm::bindings {
namespace {

using namespace std::string_literals;
using test::FakeQnChannel;
using test::FakeQnFifo;
using test::FakeQnFile;

constexpr std::int32_t k20101231 = 1'293'753'600;  // 31.12.2010 00:00:00 UTC

// Scan vectors stay empty, which is enough for header reads that never ask for samples.
FakeQnFifo fifo(std::uint32_t interval, std::uint32_t dataCount) {
  FakeQnFifo f;
  f.interval = interval;
  f.dataCount = dataCount;
  return f;
}

// Position 0 by default; recording() puts its second channel at position 1 of the same FIFO.
FakeQnChannel channel(std::uint32_t unit, std::uint32_t fifoIndex, std::uint32_t position = 0) {
  FakeQnChannel c;
  c.unitIndex = unit;
  c.fifoIndex = fifoIndex;
  c.position = position;
  return c;
}

// Three units; four channels whose FIFOs sample every 1000, 1000, 500 and 1000 ms.
FakeQnFile recording() {
  FakeQnFile file;
  // The binding turns this code into the creator text, and recordertype repeats it.
  file.creator = 6;
  // The comma is there to check that the binding drops it: QNGetInfo reports "Boiler run 3".
  file.comment = "Boiler, run 3";
  // 14:05:09 on that date with 123 ms, which rounding to tens shows as 14:05:09.120.
  file.startSeconds = k20101231 + 14 * 3600 + 5 * 60 + 9;
  file.startMilliseconds = 123;
  // The day's last second with 999 ms: rounding carries it to 00:00:00.000 of the next day.
  file.endSeconds = k20101231 + 86'399;
  file.endMilliseconds = 999;
  file.groups = {"Line 1\0\0\0"s, "Tank, A:"};
  file.marks = {{}, {}};
  // Unit 0 has FIFOs of 1000 ms with 20 scans and 500 ms with 40 scans; unit 1 has one FIFO of
  // 1000 ms with 20; unit 2 has none.
  file.units = {{"S1", {fifo(1000, 20), fifo(500, 40)}}, {"S2", {fifo(1000, 20)}}, {"S3", {}}};
  // Channels 0 and 1 share unit 0, FIFO 0, and form one run of intervals. The runs read 1000; 500;
  // 1000 with counts 20; 40; 20, and maxdatacount is 40.
  file.channels = {channel(0, 0), channel(0, 0, 1), channel(0, 1), channel(1, 0)};
  return file;
}

struct Binding {
  // Members are built in declaration order, context, then file, then qn, so the table points at
  // the member file rather than the moved-from argument.
  explicit Binding(FakeQnFile f) : file(std::move(f)), qn(*context, test::fakeQnFunctions(file)) {}
  test::BindingTestContext context;
  FakeQnFile file;
  DllQNFileAccess qn;
};

using test::RecordingList;

TEST(QNGetInfo, ReadsTheHeaderWithTheRunsOfSamplingIntervals) {
  Binding b(recording());
  QNFileInfo info;
  // Handle 0 makes the binding open and close the file itself, which the counts below check.
  b.qn.QNGetInfo(0, "/data/a.qnd", info);
  EXPECT_EQ("DATA", info.filetype);
  EXPECT_EQ("Wexa100", info.creator);
  EXPECT_EQ("Wexa100", info.recordertype);
  EXPECT_EQ("Boiler run 3", info.filemessage);
  EXPECT_EQ("S1; S2; S3", info.serialno);
  EXPECT_EQ("Line 1 - Tank A", info.groupname);
  EXPECT_EQ("1000; 500; 1000", info.samplerate);
  EXPECT_EQ("20; 40; 20", info.validdatacount);
  EXPECT_EQ(40, info.maxdatacount);
  EXPECT_EQ("31.12.2010", info.startdate);
  EXPECT_EQ("14:05:09.120", info.startclock);
  EXPECT_EQ("01.01.2011", info.enddate);  // 23:59:59.999 rounds into the next day
  EXPECT_EQ("00:00:00.000", info.endclock);
  EXPECT_EQ(4, info.measchannelcount);
  EXPECT_EQ(2, info.groupcount);
  EXPECT_EQ(2, info.eventcount);
  EXPECT_EQ(3, info.unitnum);
  EXPECT_EQ(0, info.crcstatus);
  EXPECT_EQ(0, info.alarmcount);
  EXPECT_EQ(0, info.groupchannels);
  EXPECT_EQ(1, b.file.opens);
  EXPECT_EQ(1, b.file.closes);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

TEST(QNGetInfo, CountsAndRatesComeFromTheChannelsFifos) {
  struct Case {
    const char* label;
    std::vector<FakeQnChannel> channels;
    const char* samplerate;
    const char* validdatacount;
    std::int32_t maxdatacount;
  };
  // Unit 0: FIFO 0 1000 ms with 20 scans, FIFO 1 500 ms with 40, FIFO 2 1000 ms with 50.
  const Case cases[] = {
      {"a file without channels: unit 0, FIFO 0", {}, "1000", "20", 20},
      {"one channel in FIFO 1", {channel(0, 1)}, "500", "40", 40},
      {"a run of equal intervals names its first FIFO's count but counts the larger one",
       {channel(0, 0), channel(0, 2)}, "1000", "20", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeQnFile file;
    // FIFO 2 holds the larger count 50 but shares FIFO 0's interval. In the third case the run
    // "1000" therefore names FIFO 0's 20 scans, while maxdatacount takes 50.
    file.units = {{"S1", {fifo(1000, 20), fifo(500, 40), fifo(1000, 50)}}};
    file.channels = c.channels;
    Binding b(file);
    QNFileInfo info;
    b.qn.QNGetInfo(0, "a.qnd", info);
    EXPECT_EQ(c.samplerate, info.samplerate);
    EXPECT_EQ(c.validdatacount, info.validdatacount);
    EXPECT_EQ(c.maxdatacount, info.maxdatacount);
    EXPECT_TRUE(b.context.reportedProcedures().empty());
  }
}

TEST(QNGetInfo, TurnsCodesIntoTexts) {
  struct Case {
    std::uint16_t fileType, fileStatus;
    std::uint32_t post, creator, startReason, stopReason;
    const char* texts;  // file type, status, post, creator, start and stop reason joined by "|"
  };
  // An unnamed code reads as its signed value between dashes. So 3 gives "-3-", and 0xFFFF and
  // 0xFFFFFFFD, read as signed, give "--1-" and "--3-".
  const Case cases[] = {
      {1, 0, 0, 0, 0, 0, "DATA|Normal|None|Unknown|Unknown|Unknown"},
      {2, 1, 1, 1, 1, 1, "UNKNOWN|Recovered|Synchronized |QN100|first start|completely stopped"},
      {1, 2, 2, 5, 2, 8, "DATA|Loss|Combined|Glimmerdeck|Continue|Error"},
      {1, 3, 3, 7, 3, 3, "DATA|-3-|-3-|-7-|-3-|-3-"},
      {1, 0xFFFF, 0xFFFFFFFD, 2, 0, 4, "DATA|--1-|--3-|QN100 Standard|Unknown|Incomplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts);
    FakeQnFile file;
    file.fileType = c.fileType;
    file.fileStatus = c.fileStatus;
    file.post = c.post;
    file.creator = c.creator;
    file.startReason = c.startReason;
    file.stopReason = c.stopReason;
    Binding b(file);
    QNFileInfo info;
    b.qn.QNGetInfo(0, "a.qnd", info);
    EXPECT_EQ(c.texts, info.filetype + "|" + info.filestatus + "|" + info.post + "|" + info.creator + "|" +
                           info.startreason + "|" + info.stopreason);
  }
}

TEST(QNGetInfo, AFileThatCannotBeReadLeavesEveryOutputEmpty) {
  Binding b(recording());
  QNFileInfo info;
  b.qn.QNGetInfo(0, "a.qnd", info);
  ASSERT_EQ("Wexa100", info.creator);

  // The record still holds a.qnd's values, so this checks that a failed open empties it.
  b.file.openStatus = QN_STATUS_BAD_MAGIC;
  b.qn.QNGetInfo(0, "b.qnd", info);
  EXPECT_EQ("", info.creator);
  EXPECT_EQ("", info.samplerate);
  EXPECT_EQ(0, info.measchannelcount);

  b.file.openStatus = QN_STATUS_OK;
  // This time the open succeeds and the header read fails, and the record is still emptied.
  b.file.headerStatus = QN_STATUS_BAD_ARGUMENT;
  b.qn.QNGetInfo(0, "c.qnd", info);
  EXPECT_EQ("", info.filetype);
  EXPECT_EQ(b.file.opens - 1, b.file.closes);  // the unopened file is not closed
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

TEST(QNGetInfo, UsesTheCallersHandleAndLeavesItOpen) {
  Binding b(recording());
  QNFileInfo info;
  // A non-zero handle is used as already open, so the binding neither opens nor closes the file.
  b.qn.QNGetInfo(FakeQnFile::kHandle, "a.qnd", info);
  EXPECT_EQ("Wexa100", info.creator);
  EXPECT_EQ(0, b.file.opens);
  EXPECT_EQ(0, b.file.closes);
}

TEST(QNGetInfo, AMissingFunctionIsOneReportOfTheCallingProcedure) {
  FakeQnFile file = recording();
  test::BindingTestContext context;
  QNFunctions functions = test::fakeQnFunctions(file);
  // A function that throws BindingError yields exactly one report under QNGetInfo(), and the
  // opened file is still closed.
  functions.DllQNGetFileFifoHeader = [](auto...) -> std::int32_t { throw BindingError("no DllQNGetFileFifoHeader"); };
  DllQNFileAccess qn(*context, functions);
  QNFileInfo info;
  qn.QNGetInfo(0, "a.qnd", info);
  EXPECT_EQ(std::vector<std::string>{"QNGetInfo()"}, context.reportedProcedures());
  EXPECT_EQ("Wexa100", info.creator);  // what was read before stays
  EXPECT_EQ(file.opens, file.closes);
}

TEST(QNBinding, AProcedureEnteredWhileAnotherRunsIsReportedAndTheFirstGoesOn) {
  FakeQnFile file = recording();
  test::BindingTestContext context;
  QNFunctions functions = test::fakeQnFunctions(file);
  DllQNFileAccess* module = nullptr;
  const auto header = functions.DllQNGetFileHeader;
  // The nested call runs inside QNGetInfo. It must be reported and return so that QNGetInfo can
  // finish, which the samplerate check confirms.
  functions.DllQNGetFileHeader = [&](auto... args) {
    QNChannelInfo channel;
    module->QNGetChDataInfo(0, "a.qnd", 0, channel);  // as a window message handled mid-read might
    return header(args...);
  };
  DllQNFileAccess qn(*context, functions);
  // The pointer is set before the first call, and the lambda runs only inside QNGetInfo.
  module = &qn;
  QNFileInfo info;
  qn.QNGetInfo(0, "a.qnd", info);
  EXPECT_EQ(std::vector<std::string>{"QNGetChDataInfo()"}, context.reportedProcedures());
  EXPECT_EQ("1000; 500; 1000", info.samplerate);
}

TEST(QNGetFileElements, FillsTheNameElementsFromTheHeader) {
  struct Case {
    std::int32_t start;
    const char* yy;
    const char* yyyy;
  };
  // The first case starts in 1999, so it checks a two-digit year of "99" from a different century.
  const Case cases[] = {{915'148'800 + 3'723, "99", "1999"}, {k20101231, "10", "2010"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yyyy);
    FakeQnFile file = recording();
    file.startSeconds = c.start;
    Binding b(file);
    // The recording gives no such element, so this leftover must be cleared rather than kept.
    b.context->targetNameElements.ti_B = "left from an earlier file";
    b.qn.QNGetFileElements(0, "a.qnd");
    const auto& e = b.context->targetNameElements;
    EXPECT_EQ("Boiler run 3", e.ti_F);
    EXPECT_EQ("S1", e.ti_S);
    EXPECT_EQ("Line 1", e.ti_1);
    EXPECT_EQ("Tank A", e.ti_2);
    EXPECT_EQ("", e.ti_3);
    EXPECT_EQ("", e.ti_6);
    EXPECT_EQ("", e.ti_B);
    EXPECT_EQ(c.yy, e.ti_YY);
    EXPECT_EQ(c.yyyy, e.ti_YYYY);
  }
  Binding b(recording());
  b.qn.QNGetFileElements(0, "a.qnd");
  const auto& e = b.context->targetNameElements;
  // Day, month, hour, minute and second all come from the start time 14:05:09 on 31.12.2010.
  EXPECT_EQ("31|12|14|05|09", e.ti_DD + "|" + e.ti_MM + "|" + e.ti_HH + "|" + e.ti_mm + "|" + e.ti_SS);
}

TEST(QNGetChDataInfo, ReadsOneChannelRecord) {
  FakeQnFile file = recording();
  FakeQnChannel& c = file.channels[1];
  c.kind = 0x104;
  // The record's number field 4 reads back as 5, the field plus 1.
  c.numberField = 4;
  c.tag = "TI-101";
  c.comment = "Boiler: inlet";
  // The leading byte above 127 does not survive: the unit reads "S/cm".
  c.unit = "\xB5S/cm";
  c.decimals = 2;
  // The fake's order is origin, scale, then range, each min then max, as compared below.
  c.range = {1, 2, 3, 4, 5, 6};
  Binding b(file);
  QNChannelInfo info;
  b.qn.QNGetChDataInfo(0, "a.qnd", 1, info);
  EXPECT_EQ(5, info.number);
  EXPECT_EQ("TI-101", info.tag);
  EXPECT_EQ("Boiler inlet", info.comment);
  EXPECT_EQ("S/cm", info.unit);
  EXPECT_EQ(0x104, info.kind);
  EXPECT_EQ(2, info.decimals);
  EXPECT_EQ(0, info.colour);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6}),
            (std::vector<double>{info.originMin, info.originMax, info.scaleMin, info.scaleMax, info.rangeMin,
                                 info.rangeMax}));

  // An index past the channels fails the read, and the record is reset rather than keeping channel
  // 1's values.
  b.qn.QNGetChDataInfo(0, "a.qnd", 9, info);  // beyond the channels
  EXPECT_EQ(0, info.number);
  EXPECT_EQ("", info.tag);
  EXPECT_EQ(0, info.scaleMax);
}

TEST(QNGetAlarmInfo, ReadsTheSettingOfALevelWithItsTypeTexts) {
  struct Case {
    std::uint32_t type;
    const char* text;
    const char* shortText;
  };
  const Case cases[] = {{0, "OFF", "OFF"},           {2, "Absolute value Low", "L"}, {5, "Rate of change High", "rH"},
                        {8, "Delay Low", "tL"},     {9, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FakeQnFile file = recording();
    file.channels[2].alarmTypes[3] = c.type;
    file.channels[2].alarmOn = 12.5;
    file.channels[2].alarmOff = 11.5;
    Binding b(file);
    QNAlarmSetting setting;
    // Asking for channel index 2 reports channel 3, the index plus 1.
    b.qn.QNGetAlarmInfo(0, "a.qnd", 2, 3, setting);
    EXPECT_EQ(3, setting.channel);
    EXPECT_EQ(c.text, setting.typeText);
    EXPECT_EQ(c.shortText, setting.typeShort);
    EXPECT_EQ(12.5, setting.onValue);
    EXPECT_EQ(11.5, setting.offValue);
  }
}

TEST(QNGetEventInfo, NamesTheMarkKindByTheWholeWord) {
  struct Case {
    std::uint16_t kind;
    const char* text;
  };
  const Case cases[] = {{0, "None"},        {3, "Center"},  {15, "TypeMask"}, {768, "Viewer"},
                        {3840, "CreatorMask"}, {0x8000, "Trigger"}, {0x0101, "unknown"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeQnFile file = recording();
    // The "!" does not survive; the returned text is "Valve open".
    file.marks[1] = {c.kind, 3, 0xFF00, "Valve open!"};
    Binding b(file);
    QNMark mark;
    b.qn.QNGetEventInfo(0, "a.qnd", 1, mark);
    EXPECT_EQ(c.text, mark.kindText);
    EXPECT_EQ(3, mark.group);
    EXPECT_EQ(0xFF00, mark.colour);
    EXPECT_EQ("Valve open", mark.text);
  }
}

TEST(fkt_ReadQNFileInfo, ListsTheSummaryOnAWhiteList) {
  Binding b(recording());
  RecordingList list;
  // The old line must be replaced, not added to.
  list.lines = {"old line"};
  b.qn.fkt_ReadQNFileInfo("/data/a.qnd", list);
  const std::vector<std::string> expected = {
      "File Type: \tDATA",
      "Device Type: \tWexa100",
      "Serial No: \tS1; S2; S3",
      "File Message: \tBoiler run 3",
      "Post: \t\tNone",
      "File Status: \tNormal",
      "Meas. Ch. Count: \t4",
      "Sampling Int.: \t1000; 500; 1000",
      "Data Count: \t20; 40; 20",
      "Unit Num.: \t3",
      "Start Time: \t31.12.2010 14:05:09.120",
      "End Time: \t01.01.2011 00:00:00.000",
      "Event Num.: \t2",
      "Time Correct.: \t",
      "Start Reason: \tfirst start",
      "Stop Reason: \tcompletely stopped",
      "Creator:        \tWexa100",
      "Group Name: \tLine 1 - Tank A",
  };
  EXPECT_EQ(expected, list.lines);
  // A readable file is listed on white.
  EXPECT_EQ(services::kListBackgroundWhite, list.colour);
  EXPECT_EQ(1, b.file.opens);
  EXPECT_EQ(1, b.file.closes);
}

TEST(fkt_ReadQNFileInfo, AFileThatCannotBeReadIsShownRed) {
  FakeQnFile file = recording();
  file.openStatus = QN_STATUS_VERSION;
  Binding b(file);
  RecordingList list;
  b.qn.fkt_ReadQNFileInfo("/data/a.qnd", list);
  // A single tab-led line on red and no report: a file that cannot be read is not a failure of the
  // procedure.
  EXPECT_EQ(std::vector<std::string>{"\tFile cannot be read!"}, list.lines);
  EXPECT_EQ(services::kListBackgroundRed, list.colour);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

}  // namespace
}  // namespace qm::bindings
