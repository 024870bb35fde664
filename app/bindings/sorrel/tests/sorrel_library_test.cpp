// The Sorrel binding on the real reader library of the program folder,
// reading builder-made display files of both layouts: fixed and typed blocks.
#include <gtest/gtest.h>

#include <optional>

#include "app/bindings/sorrel/sorrel_binding.h"
#include "app/bindings/core/tests/binding_test_context.h"
#include "platform/process/shared_library.h"
#include "testsupport/damage.h"
#include "testsupport/scoped_env.h"
#include "testsupport/sorrel_block_file_builder.h"
#include "testsupport/sorrel_file_builder.h"
#include "testsupport/temp_dir.h"

namespace qm::bindings {
namespace {

// Five thousand samples force the measurement loop below to join several blocks.
constexpr std::int32_t kSamples = 5000;  // more than one read block
constexpr std::uint32_t kFirstSecond = 1'700'000'000;  // 14.11.2023 22:13:20 UTC

// Three channels of 5000 samples, one every half second from kFirstSecond. The header, sample,
// alarm and message values the test checks all follow from the numbers set here.
testsupport::SorrelFileDescription recording() {
  testsupport::SorrelFileDescription d = testsupport::sorrelSample(3, kSamples);
  d.serial = "SN 77";
  d.fileMessage = "Boiler run";
  d.channels[2].flags = 0x4;  // 32-bit samples
  d.channels[2].decimals = 0;
  d.firstTime = {.seconds = kFirstSecond, .unit = 1000, .value = 0};
  // Integer division gives (5000 - 1) / 2 = 2499 seconds, plus 500 ms. So 4999 steps of 0.5 s end
  // at 22:54:59.500, which matches the rate "0.500" and the last clock text the test expects.
  d.lastTime = {.seconds = kFirstSecond + (kSamples - 1) / 2, .unit = 1000, .value = 500};
  // Each raw sample is c * 1000 + p * 2 + k, and channel 2 is scaled by 100. For channel 2 at
  // position 0, k of 0 and 1 give 200000 and 200100, which read back unchanged with 0 decimals.
  d.value = [](std::size_t c, std::int32_t p, int k) {
    const std::int32_t v = static_cast<std::int32_t>(c * 1000) + p * 2 + k;
    return c == 2 ? v * 100 : v;
  };
  // The first alarm, five seconds in, is expected back as channel 2, level 3, ON at 22:13:25.000.
  // The second is expected back as channel 0 with status OFF.
  d.alarms = {{.channel = 2, .time = {.seconds = kFirstSecond + 5, .unit = 1000, .value = 0}, .sample = 10,
               .status = 1, .levelBits = 4, .type = 1},
              {.channel = 0xFFFF, .time = {.seconds = kFirstSecond + 6, .unit = 1000, .value = 0}, .sample = 12,
               .status = 2, .levelBits = 1, .type = 2}};
  testsupport::SorrelMessage message;
  message.time = {.seconds = kFirstSecond + 9, .unit = 1000, .value = 0};  // stored two seconds after its sample
  message.sample = d.firstSample + 14;  // sample position 14: seven seconds in
  // Entry kind 2 is expected back as "Remote entry", and number 0 comes back as 1.
  message.entryKind = 2;
  message.number = 0;
  message.text = "Pump on";
  message.user = "op";
  d.messages = {message};
  return d;
}

// The recording in the layout the extension names.
std::vector<std::uint8_t> image(bool blockFile) {
  // The block layout wraps the same recording in one data block. So both parameters must read
  // alike, except for the order of the message clocks.
  if (!blockFile) return testsupport::buildSorrelFixedFile(recording()).bytes;
  testsupport::SorrelBlockFileDescription d;
  d.blocks = {testsupport::sorrelBlock(testsupport::kSorrelDataBlock, testsupport::SorrelDataBody{recording()})};
  return testsupport::buildSorrelBlockFile(d).bytes;
}

class SorrelLibrary : public testing::TestWithParam<bool> {
 protected:
  // Each test starts from a freshly written image in its own layout.
  void SetUp() override { testsupport::writeImage(path_, image(blockFile_)); }

  // Members initialize in declaration order. blockFile_ must precede path_, and zone_ sets TZ to
  // UTC before the binding exists, so clock texts come out in UTC.
  const bool blockFile_ = GetParam();
  testsupport::ScopedEnv zone_{"TZ", testsupport::kZoneUtc};
  testsupport::TempDir dir_;
  std::string path_ = (dir_ / (blockFile_ ? "boiler.vsd" : "boiler.vad")).string();
  test::BindingTestContext context_;
  // The binding loads the real reader library by name from the program folder through dlopen.
  // These tests therefore need the built library in place.
  DllSorrelFileAccess sorrel_{*context_,
                              sorrelLibraryFunctions(std::make_shared<ReaderLibrary>(
                                  std::make_shared<platform::DlopenLoader>(), QM_PROGRAM_DIR, kSorrelLibraryName))};
};

TEST_P(SorrelLibrary, ReadsHeaderChannelHeadsSamplesAlarmsAndMessages) {
  RecorderFileInfo info;
  SorrelHeaderNumbers numbers;
  ASSERT_TRUE(sorrel_.VelGetInfo(0, path_, info, &numbers));
  EXPECT_EQ("Display File", info.filetype);
  EXPECT_EQ("SN 77", info.serialno);
  EXPECT_EQ("Boiler run", info.filemessage);
  EXPECT_EQ(kSamples, info.validdatacount);
  EXPECT_EQ("0.500", info.samplerate);
  EXPECT_EQ(2, info.alarmcount);
  EXPECT_EQ(1, info.eventcount);
  EXPECT_EQ(0, info.crcstatus);
  EXPECT_EQ(3, numbers.channelCount);

  SorrelMeasRequest request;
  // This asks for every valid sample. With SingleValue false, each row also carries a second
  // value, read through block.second.
  request.Count = info.validdatacount;
  request.SingleValue = false;
  request.Header = numbers;
  for (std::int32_t index = 0; index < numbers.channelCount; ++index) {
    SorrelChannelHead head;
    ASSERT_TRUE(sorrel_.SorrelGetChDataInfo(0, path_, index, head));
    EXPECT_EQ(index + 1, head.number);
    request.Decimals.push_back(head.decimals);
    request.ValueTypes.push_back(head.valueType);
  }
  // Only channel 2, whose flags ask for 32-bit samples, reports value type 1.
  EXPECT_EQ((std::vector<std::int32_t>{0, 0, 1}), request.ValueTypes);

  SorrelMeasData data = sorrel_.SorrelGetMeasData(0, path_, request);
  SorrelMeasBlock block;
  std::int32_t samples = 0;
  std::vector<std::optional<double>> first, last;
  std::string firstTime, lastTime;
  // next fills one block at a time until the data ends. first comes from the first block only,
  // while last is overwritten by each block's final row, so after the loop it holds position 4999.
  while (data.next(block)) {
    if (samples == 0) {
      first = {block.value(0, 0), block.second(0, 0), block.value(2, 0), block.second(2, 0)};
      firstTime = block.DateTexts[0] + " " + block.ClockTexts[0];
    }
    const std::size_t r = block.rows - 1;
    last = {block.value(0, r), block.second(0, r), block.value(2, r), block.second(2, r)};
    lastTime = block.DateTexts[r] + " " + block.ClockTexts[r];
    samples += static_cast<std::int32_t>(block.rows);
  }
  EXPECT_FALSE(data.failed());
  ASSERT_EQ(kSamples, samples);
  // Channel 0 reads raw 0 and 1 as 0.0 and 0.1, so it carries one decimal.
  EXPECT_EQ((std::vector<std::optional<double>>{0.0, 0.1, 200000.0, 200100.0}), first);
  // With p = 4999, channel 0 ends at 9998 / 10 = 999.8 and 999.9. Channel 2 ends at (2000 + 9998)
  // * 100 = 1199800 and 1199900.
  constexpr std::int32_t p = kSamples - 1;
  EXPECT_EQ((std::vector<std::optional<double>>{p * 2 / 10.0, (p * 2 + 1) / 10.0, (2000.0 + p * 2) * 100, (2001.0 + p * 2) * 100}),
            last);
  EXPECT_EQ("14.11.2023 22:13:20.000", firstTime);
  EXPECT_EQ("14.11.2023 22:54:59.500", lastTime);

  SorrelAlarm alarm;
  ASSERT_TRUE(sorrel_.SorrelGetAlarmInfo(0, path_, 0, alarm));
  EXPECT_EQ(2, alarm.channel);
  EXPECT_EQ(3, alarm.level);
  EXPECT_EQ("Absolute value High", alarm.type);
  EXPECT_EQ("ON", alarm.status);
  EXPECT_EQ("22:13:25.000", alarm.clock);
  ASSERT_TRUE(sorrel_.SorrelGetAlarmInfo(0, path_, 1, alarm));
  EXPECT_EQ(0, alarm.channel);
  EXPECT_EQ("OFF", alarm.status);

  SorrelMessage message;
  ASSERT_TRUE(sorrel_.SorrelGetEventInfo(0, path_, 0, message));
  EXPECT_EQ("Pump on", message.text);
  EXPECT_EQ("op", message.user);
  EXPECT_EQ(1, message.number);
  EXPECT_EQ("Remote entry", message.kindText);
  // The library hands out the sample time first in a fixed-layout file, the
  // stored time first in a block file.
  const std::string sampleTime = "22:13:27.000", storedTime = "22:13:29.000";
  // Position 14 at 0.5 s per sample is 22:13:27. The stored time, seconds + 9, is 22:13:29.
  EXPECT_EQ(blockFile_ ? storedTime : sampleTime, message.clock);
  EXPECT_EQ(blockFile_ ? sampleTime : storedTime, message.storedClock);
  // No procedure reported a failure during any of these reads.
  EXPECT_TRUE(context_.reportedProcedures().empty());
}

// Cutting the image after 300 bytes must make VelGetInfo fail and leave info at its reset values.
// It must also raise no failure report, in either layout.
TEST_P(SorrelLibrary, ATruncatedFileIsRefusedWithoutAReport) {
  testsupport::writeImage(path_, testsupport::truncatedAt(image(blockFile_), 300));
  RecorderFileInfo info;
  EXPECT_FALSE(sorrel_.VelGetInfo(0, path_, info));
  EXPECT_EQ("", info.filetype);
  EXPECT_FALSE(sorrel_.failureReported());
}

// Every test runs once per layout, and the suffix Blocks or Fixed names the layout.
INSTANTIATE_TEST_SUITE_P(Layouts, SorrelLibrary, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Blocks" : "Fixed"; });

}  // namespace
}  // namespace qm::bindings
