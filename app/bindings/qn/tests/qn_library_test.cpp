// The QN binding on the real reader library of the program folder, reading
// files made by the QN test-file builder.
#include <gtest/gtest.h>

#include <bit>

#include "app/bindings/qn/qn_binding.h"
#include "app/bindings/qn/qn_time_texts.h"
#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/qn/tests/qn_whole_tables.h"
#include "testsupport/damage.h"
#include "testsupport/qn_file_builder.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::bindings {
namespace {

using testsupport::QnChannelDescription;
using testsupport::QnFifoDescription;
using Column = std::vector<std::optional<double>>;

// Every scan time below is an offset from this second. The fixture holds TZ at UTC, so an offset
// of 8 * 3600 prints as 08:00.
constexpr std::int32_t k20101231 = 1'293'753'600;  // 31.12.2010 00:00:00 UTC
constexpr char kSerial[] = "QN1234567";

// Builds one channel. The decimals argument goes to word76 and numberField to word4. The first and
// sixth scale words hold the bit patterns of the doubles -10 and 100, which the header test reads
// back as originMin and rangeMax. Every channel shares the unit and this scale.
QnChannelDescription channel(const char* tag, int width, bool isFloat, std::uint32_t fifo, std::uint32_t position,
                             std::uint32_t numberField, std::uint32_t decimals) {
  QnChannelDescription c;
  c.tag = tag;
  c.name = std::string("Name of ") + tag;
  c.unit = "degC";
  c.width = width;
  c.isFloat = isFloat;
  c.fifoIndex = fifo;
  c.position = position;
  c.word4 = numberField;
  c.word76 = decimals;
  c.scale = {std::bit_cast<std::uint64_t>(-10.0), std::bit_cast<std::uint64_t>(110.0), 0, 0, 0,
             std::bit_cast<std::uint64_t>(100.0)};
  return c;
}

// One unit: FIFO 0 scan-wise, 250 ms, 5 scans of a 16-bit channel with one
// decimal and a 32-bit channel; FIFO 1 channel-wise, 1000 ms, 3 scans of a
// float channel.
testsupport::QnFileDescription recording() {
  testsupport::QnFileDescription s;
  s.creator = 1;
  s.comment = "Boiler test run";
  // The start is 08:00:00 with 250 ms and the end is 08:00:02 with 0 ms, so the file info must
  // show 08:00:00.250 and 08:00:02.000.
  s.startEndTime = {k20101231 + 8 * 3600, 250, k20101231 + 8 * 3600 + 2, 0};
  s.channels = {channel("TI-101", 2, false, 0, 0, 0, 1), channel("FI-7", 4, false, 0, 1, 1, 0),
                channel("PI-2", 4, true, 1, 0, 2, 0)};
  s.groups = {{"Boiler", {}}};
  QnFifoDescription scans;
  scans.samplingInterval = 250;
  for (std::int32_t k = 0; k < 5; ++k) {
    // Scan k lies k / 4 seconds and k % 4 * 250 ms after 08:00, so k = 4 is 08:00:01.000. The
    // 16-bit raw value -215 + 100 k is read back with one decimal as -21.5, -11.5 and so on; the
    // 32-bit one is read back as 70000 + k.
    scans.scans.push_back({0, k20101231 + 8 * 3600 + k / 4, k % 4 * 250,
                           {{0, static_cast<std::uint32_t>(-215 + 100 * k)}, {2, static_cast<std::uint32_t>(70000 + k)}}});
  }
  QnFifoDescription columns;
  columns.scanWise = false;
  columns.samplingInterval = 1000;
  for (std::int32_t k = 0; k < 3; ++k) {
    // FIFO 1 stores its float samples 0.5, 1.5 and 2.5 as raw bits, one second apart from 09:00.
    columns.scans.push_back({0, k20101231 + 9 * 3600 + k, 0, {{0, std::bit_cast<std::uint32_t>(0.5f + k)}}});
  }
  // The serial is encoded with qnSerialNumber; the header test expects kSerial back as text.
  s.units = {{testsupport::qnSerialNumber(kSerial), 0, 0, {scans, columns}}};
  return s;
}

// Wraps the real dlopen loader and counts each open, so tests can check how often the library file
// is loaded. The count is mutable because open is const.
class CountingLoader : public platform::SharedLibraryLoader {
 public:
  std::unique_ptr<platform::SharedLibrary> open(const std::string& path) const override {
    ++opens;
    return real_.open(path);
  }
  mutable int opens = 0;

 private:
  platform::DlopenLoader real_;
};

// Members are built in declaration order, so context and loader exist before the constructor of qn
// takes *context and the loader.
struct LibraryBinding {
  explicit LibraryBinding(const std::string& folder)
      : loader(std::make_shared<CountingLoader>()),
        qn(*context, qnLibraryFunctions(std::make_shared<ReaderLibrary>(loader, folder, kQNLibraryName))) {}
  test::BindingTestContext context;
  std::shared_ptr<CountingLoader> loader;
  DllQNFileAccess qn;
};

class QNLibrary : public testing::Test {
 protected:
  // Each test starts with the standard recording at path_. A test that needs a different file
  // writes over it before it builds its binding.
  void SetUp() override { testsupport::writeImage(path_, testsupport::buildQnFile(recording()).bytes); }

  // TZ stays at UTC for the whole life of the test, so the times the library splits print without
  // a zone shift.
  testsupport::ScopedEnv zone_{"TZ", testsupport::kZoneUtc};
  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "boiler.qnd").string();
};

TEST_F(QNLibrary, ReadsHeaderChannelHeadsAndSamples) {
  LibraryBinding b(QM_PROGRAM_DIR);
  QNFileInfo info;
  b.qn.QNGetInfo(0, path_, info);
  EXPECT_EQ("DATA", info.filetype);
  EXPECT_EQ("QN100", info.creator);
  EXPECT_EQ(kSerial, info.serialno);
  EXPECT_EQ("Boiler test run", info.filemessage);
  EXPECT_EQ("Boiler", info.groupname);
  EXPECT_EQ(3, info.measchannelcount);
  // samplerate and validdatacount list each FIFO's interval and scan count, joined by "; ".
  // maxdatacount is the largest count, 5.
  EXPECT_EQ("250; 1000", info.samplerate);
  EXPECT_EQ("5; 3", info.validdatacount);
  EXPECT_EQ(5, info.maxdatacount);
  EXPECT_EQ("31.12.2010 08:00:00.250", info.startdate + " " + info.startclock);
  EXPECT_EQ("31.12.2010 08:00:02.000", info.enddate + " " + info.endclock);

  // The request is filled as a caller would fill it, from the file info and each channel head.
  QNMeasRequest request;
  request.Count = info.maxdatacount;
  request.recordertype = info.recordertype;
  for (std::int32_t index = 0; index < info.measchannelcount; ++index) {
    QNChannelInfo head;
    b.qn.QNGetChDataInfo(0, path_, index, head);
    EXPECT_EQ(index + 1, head.number);
    EXPECT_EQ("degC", head.unit);
    EXPECT_EQ(-10.0, head.originMin);
    EXPECT_EQ(100.0, head.rangeMax);
    request.ChannelNumbers.push_back(std::to_string(head.number));
    request.Kinds.push_back(head.kind);
    request.Decimals.push_back(head.decimals);
    if (index == 2) {
      EXPECT_EQ("Name of PI-2", head.comment);
    }
  }
  // The kinds 2 and 4 are the widths of the integer channels. 0x104 adds the float flag 0x100 to
  // width 4.
  EXPECT_EQ((std::vector<std::int32_t>{2, 4, 0x104}), request.Kinds);
  EXPECT_EQ((std::vector<std::int32_t>{1, 0, 0}), request.Decimals);

  // FIFO 0's five rows come first, then FIFO 1's three. In every column, element 0 is the channel
  // number and the FIFO not holding a row leaves that cell empty.
  test::QNWholeTables tables = test::readAll(b.qn, 0, path_, request);
  // The five scans of FIFO 0 from 08:00, then the three of FIFO 1 from 09:00.
  const auto none = std::nullopt;
  ASSERT_EQ(3u, tables.Values.size());
  // -215 with one decimal is divided by 10, giving -21.5; each later scan adds 10.0.
  EXPECT_EQ((Column{1, -21.5, -11.5, -1.5, 8.5, 18.5, none, none, none}), tables.Values[0]);
  EXPECT_EQ((Column{2, 70000, 70001, 70002, 70003, 70004, none, none, none}), tables.Values[1]);
  EXPECT_EQ((Column{3, none, none, none, none, none, 0.5, 1.5, 2.5}), tables.Values[2]);
  EXPECT_EQ("L", tables.AlarmTexts[1][1]);
  EXPECT_EQ((std::vector<std::string>{"08:00:00.000", "08:00:00.250", "08:00:00.500", "08:00:00.750", "08:00:01.000",
                                      "09:00:00.000", "09:00:01.000", "09:00:02.000"}),
            tables.ClockTexts);
  EXPECT_EQ("31.12.2010", tables.DateTexts.back());

  // An empty report list means no call went into the error trap.
  EXPECT_TRUE(b.context.reportedProcedures().empty());
  EXPECT_EQ(1, b.loader->opens);  // every call after the first reuses the binding
}

// Fills each text field to its full width, plus a 300-character comment, to check that no field is
// cut off on its way through the library.
TEST_F(QNLibrary, FullWidthTextsAndALongCommentArriveWhole) {
  auto file = recording();
  file.channels[0].tag = "ABCDEFGHIJKLMNOP";
  file.channels[0].name = std::string(32, 'n');
  file.channels[0].unit = "unitunit";
  file.groups[0].name = std::string(32, 'g');
  file.marks = {{1, 0, 0, 0, "sixteen-chars-mk"}};
  file.comment = std::string(150, 'c') + std::string(150, 'd');
  file.commentLength = 300;
  testsupport::writeImage(path_, testsupport::buildQnFile(file).bytes);
  LibraryBinding b(QM_PROGRAM_DIR);

  QNFileInfo info;
  b.qn.QNGetInfo(0, path_, info);
  EXPECT_EQ(file.comment, info.filemessage);
  EXPECT_EQ(file.groups[0].name, info.groupname);
  QNChannelInfo head;
  b.qn.QNGetChDataInfo(0, path_, 0, head);
  EXPECT_EQ(file.channels[0].tag, head.tag);
  EXPECT_EQ(file.channels[0].name, head.comment);
  EXPECT_EQ(file.channels[0].unit, head.unit);
  QNMark mark;
  b.qn.QNGetEventInfo(0, path_, 0, mark);
  EXPECT_EQ("sixteen-chars-mk", mark.text);
  b.qn.QNGetFileElements(0, path_);
  // QNGetFileElements hands the whole file comment on as ti_F.
  EXPECT_EQ(file.comment, b.context->targetNameElements.ti_F);
  EXPECT_TRUE(b.context.reportedProcedures().empty());
}

// With no library in the folder, each call reports its own procedure name once and leaves its
// output at the defaults.
TEST_F(QNLibrary, AMissingLibraryIsOneReportPerCall) {
  testsupport::TempDir empty;
  LibraryBinding b(empty.path().string());
  QNFileInfo info;
  b.qn.QNGetInfo(0, path_, info);
  EXPECT_EQ(std::vector<std::string>{"QNGetInfo()"}, b.context.reportedProcedures());
  EXPECT_EQ("", info.filetype);
  QNChannelInfo head;
  b.qn.QNGetChDataInfo(0, path_, 0, head);
  EXPECT_EQ((std::vector<std::string>{"QNGetInfo()", "QNGetChDataInfo()"}), b.context.reportedProcedures());
}

// In this folder the library loads but lacks a function the call needs. Every call reports, yet
// the loader opens the file only once.
TEST_F(QNLibrary, AMissingFunctionIsOneReportOfTheCallingProcedure) {
  LibraryBinding b(QM_PARTIAL_QN_DIR);
  QNFileInfo info;
  b.qn.QNGetInfo(0, path_, info);
  b.qn.QNGetInfo(0, path_, info);
  EXPECT_EQ((std::vector<std::string>{"QNGetInfo()", "QNGetInfo()"}), b.context.reportedProcedures());
  EXPECT_EQ(1, b.loader->opens);
}

// A bare file name throws std::runtime_error instead of being looked up. A symbol that is missing
// gives null rather than throwing.
TEST(DlopenLoader, LoadsOnlyByAbsolutePath) {
  const platform::DlopenLoader loader;
  const auto library = loader.open(std::string(QM_PROGRAM_DIR) + "/DllQNFileAccess.so");
  EXPECT_NE(nullptr, library->symbol("DllQNGetFileHeader"));
  EXPECT_EQ(nullptr, library->symbol("DllQNNoSuchFunction"));
  EXPECT_THROW(loader.open("DllQNFileAccess.so"), std::runtime_error);
}

}  // namespace
}  // namespace qm::bindings
