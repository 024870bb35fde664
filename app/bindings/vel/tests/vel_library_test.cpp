// The Vel binding on the real front library (with its inner libraries) of
// the program folder, reading builder-made files of both layouts.
#include <gtest/gtest.h>

#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/vel/vel_binding.h"
#include "platform/process/shared_library.h"
#include "testsupport/damage.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"
#include "testsupport/vel_file_builder.h"

namespace qm::bindings {
namespace {

using testsupport::calendarStamp;
using testsupport::VelChannelDescription;
using testsupport::VelFileDescription;
using testsupport::VelFileKind;
using testsupport::VelLayoutKind;

constexpr std::uint32_t kRecords = 5000;  // more than one read block

// Unit is always degC. Kind 0 is a measuring channel unless another kind is given.
VelChannelDescription channel(std::int16_t number, std::string tag, std::uint8_t decimals, std::uint8_t kind = 0) {
  VelChannelDescription c;
  c.number = number;
  c.tag = std::move(tag);
  c.unit = "degC";
  c.decimals = decimals;
  c.kind = kind;
  return c;
}

// Columns 0 and 1 are the first channel's minimum and maximum, and columns 2 and 3 the math
// channel's. The value repeats every 3000 records: record 0, column 0 gives -1500, and column 3
// gives -1497 × 100 = -149700.
std::int32_t sample(std::uint32_t record, std::size_t column) {
  const auto value = static_cast<std::int32_t>(record % 3000) - 1500 + static_cast<std::int32_t>(column);
  return column >= 2 ? value * 100 : value;  // the math channel's columns: beyond 16 bits
}

VelFileDescription recording(VelLayoutKind layout) {
  VelFileDescription d;
  d.layout = layout;
  d.kind = VelFileKind::Display;
  d.serial = "SN 1234";
  d.fileMessage = "Boiler run";
  d.intervalUnit = 3;
  // The test below expects this interval to read "0.250 sec".
  d.intervalValue = 250;
  d.triggerTime = calendarStamp(2024, 3, 1, 12, 0, 0, 2);
  d.channels = {channel(4, "TI4", 1), channel(40, "FQ", 2, testsupport::kVelMathKind)};
  // One group, holding only channel 4.
  d.groups = {{.name = "Boiler", .places = {4}}};
  d.recordCount = kRecords;
  d.value = sample;
  return d;
}

// Milliseconds of the day of a clock text "hh:mm:ss.mmm".
std::int32_t milliseconds(const std::string& clock) {
  // Any text that is not 12 characters long gives -1, so a malformed clock shows up as a wrong
  // difference.
  if (clock.size() != 12) return -1;
  const auto number = [&](std::size_t at, std::size_t digits) { return std::stoi(clock.substr(at, digits)); };
  // For example, "12:00:01.250" gives ((12·60+0)·60+1)·1000+250 = 43201250.
  return ((number(0, 2) * 60 + number(3, 2)) * 60 + number(6, 2)) * 1000 + number(9, 3);
}

class VelLibrary : public testing::TestWithParam<VelLayoutKind> {
 protected:
  // Before each test, the file is built in the layout under test and written at path_.
  void SetUp() override { testsupport::writeImage(path_, testsupport::buildVelFile(recording(GetParam())).bytes); }

  // Declared first, so UTC is set before the library is loaded and stays set until every other
  // member has been destroyed.
  testsupport::ScopedEnv zone_{"TZ", testsupport::kZoneUtc};
  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "boiler.vds").string();
  test::BindingTestContext context_;
  // The real front library, loaded from the program folder.
  DllVelFileAccess vel_{*context_, velLibraryFunctions(std::make_shared<ReaderLibrary>(
                                       std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR, kVelLibraryName))};
};

TEST_P(VelLibrary, ReadsHeaderChannelHeadsAndFirstAndLastSamples) {
  const bool extended = GetParam() == VelLayoutKind::Extended;
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  ASSERT_TRUE(vel_.VelGetInfo(path_, info, batch));
  EXPECT_EQ(extended ? "Display file extended" : "Display File", info.filetype);
  EXPECT_EQ("SN 1234", info.serialno);
  EXPECT_EQ("Boiler run", info.filemessage);
  EXPECT_EQ(static_cast<std::int32_t>(kRecords), info.validdatacount);
  // The sum is checked, so either count may hold the one measuring channel in either layout.
  EXPECT_EQ(1, info.measchannelcount + info.extchannelcount);
  EXPECT_EQ(1, info.mathchannelcount);
  EXPECT_EQ("0.250 sec", info.samplerate);
  EXPECT_EQ("01.03.2024 12:00:00.250", info.triggertime);
  EXPECT_EQ(0, info.crcstatus);

  VelMeasRequest request;
  // Asks for every valid record, which takes more than one block.
  request.Count = info.validdatacount;
  request.EventFile = false;
  const std::int32_t channels = info.measchannelcount + info.mathchannelcount + info.extchannelcount;
  ASSERT_EQ(2, channels);
  for (std::int32_t index = 0; index < channels; ++index) {
    VelChannelHead head;
    ASSERT_TRUE(vel_.VelGetChDataInfo(path_, index, head));
    request.Decimals.push_back(head.decimals);
    request.Math.push_back(head.math);
  }
  EXPECT_EQ((std::vector<bool>{false, true}), request.Math);
  EXPECT_EQ((std::vector<std::int32_t>{1, 2}), request.Decimals);

  VelMeasData data = vel_.VelGetMeasData(path_, request);
  VelMeasBlock block;
  std::size_t records = 0;
  std::vector<double> first, last;
  std::string firstClock, lastClock;
  while (data.next(block)) {
    if (records == 0) {
      // Taken only from the first block's first row.
      first = {block.value(0, 0), block.maximum(0, 0), block.value(1, 0), block.maximum(1, 0)};
      firstClock = block.ClockTexts[0];
    }
    // Each block overwrites these, so after the loop they hold the final record.
    const std::size_t r = block.rows - 1;
    last = {block.value(0, r), block.maximum(0, r), block.value(1, r), block.maximum(1, r)};
    lastClock = block.ClockTexts[r];
    records += block.rows;
  }
  EXPECT_FALSE(data.failed());
  ASSERT_EQ(kRecords, records);
  // Divides by 10 for the measuring channel (1 decimal) and by 100 for the math channel (2
  // decimals).
  const auto expected = [](std::uint32_t record) {
    return std::vector<double>{sample(record, 0) / 10.0, sample(record, 1) / 10.0, sample(record, 2) / 100.0,
                               sample(record, 3) / 100.0};
  };
  EXPECT_EQ(expected(0), first);
  EXPECT_EQ(expected(kRecords - 1), last);
  // A quarter second apart: the last record 1249.75 s after the first.
  EXPECT_EQ(1'249'750, milliseconds(lastClock) - milliseconds(firstClock)) << firstClock << " " << lastClock;
  EXPECT_TRUE(context_.reportedProcedures().empty());
}

TEST_P(VelLibrary, ForeignFileIsNotRead) {
  // Overwrites the built file with 400 bytes that match neither layout.
  testsupport::writeImage(path_, std::vector<std::uint8_t>(400, 0x41));
  RecorderFileInfo info;
  RecorderBatchInfo batch;
  // A foreign file is a failed read, not a library failure, so nothing is reported.
  EXPECT_FALSE(vel_.VelGetInfo(path_, info, batch));
  EXPECT_EQ("", info.filetype);
  EXPECT_EQ("NOT BRUMHOLT FILE", vel_.VelgetTypeFile(path_));
  EXPECT_TRUE(context_.reportedProcedures().empty());
}

// Each test runs once for the standard layout and once for the extended one.
INSTANTIATE_TEST_SUITE_P(BothLayouts, VelLibrary, testing::Values(VelLayoutKind::Standard, VelLayoutKind::Extended));

}  // namespace
}  // namespace qm::bindings
