// Sample values and times of fixed-layout files: value indexes of display
// and event files, reads around the records read last, bounds, per-sample times, wrapping sample
// numbers, and a file cut after it was opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "readers/sorrel/include/DllSorrelFileAccess.h"
#include "readers/sorrel/tests/sorrel_test_files.h"

namespace qm::readers::sorrel {
namespace {

using testsupport::Order;
using testsupport::SorrelFileDescription;
using testsupport::SorrelFileKind;
using test::OpenedFile;
using test::imageOf;

SorrelFileDescription mixedWidths(SorrelFileKind kind, Order order) {
  SorrelFileDescription d = testsupport::sorrelSample(3, 20);
  d.kind = kind;
  d.order = order;
  d.channels[1].flags = 0x4;
  d.value = [](std::size_t c, std::int32_t p, int k) {
    return static_cast<std::int32_t>((c == 1 ? -100000 : -100) - static_cast<std::int32_t>(c) * 1000 + p * 10 + k);
  };
  return d;
}

TEST(SorrelData, ValueIndexSelectsTheValueOfDisplayFilesOnly) {
  for (Order order : {Order::Little, Order::Big}) {
    SCOPED_TRACE(order == Order::Big ? "big-endian" : "little-endian");
    OpenedFile display(imageOf(mixedWidths(SorrelFileKind::Display, order)));
    OpenedFile event(imageOf(mixedWidths(SorrelFileKind::Event, order)));
    ASSERT_EQ(SORREL_STATUS_OK, display.status());
    ASSERT_EQ(SORREL_STATUS_OK, event.status());
    for (std::int32_t valueIndex : {0, 1}) {
      std::int16_t shorts[4];
      std::int32_t longs[4], seconds = 0, ms = 0;
      ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetShortData(display.handle(), 2, 5, valueIndex, 4, shorts, &seconds, &ms));
      ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetLongData(display.handle(), 1, 5, valueIndex, 4, longs, nullptr, nullptr));
      for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(-2100 + (5 + i) * 10 + valueIndex, shorts[i]);
        EXPECT_EQ(-101000 + (5 + i) * 10 + valueIndex, longs[i]);
      }
      EXPECT_EQ(1699999993, seconds);  // 14 x 500 ms before the last sample
      EXPECT_EQ(250, ms);
      ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetShortData(event.handle(), 2, 5, valueIndex, 4, shorts, nullptr, nullptr));
      for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(-2100 + (5 + i) * 10, shorts[i]);
    }
  }
}

TEST(SorrelData, ReadsInsideOverlappingAndOutsideTheRecordsReadLastGiveTheirOwnValues) {
  OpenedFile file(imageOf(mixedWidths(SorrelFileKind::Display, Order::Big)));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  struct Read {
    std::int32_t channel, first, valueIndex, count;
  };
  for (const Read r : {Read{2, 5, 0, 4}, Read{2, 6, 1, 2}, Read{0, 5, 0, 4}, Read{2, 3, 0, 4}, Read{1, 7, 1, 13},
                       Read{0, 19, 1, 1}, Read{1, 0, 0, 20}, Read{2, 0, 1, 1}}) {
    SCOPED_TRACE(::testing::Message() << r.channel << " " << r.first << " " << r.valueIndex << " " << r.count);
    std::vector<std::int32_t> expected, read;
    for (std::int32_t p = r.first; p < r.first + r.count; ++p) {
      expected.push_back((r.channel == 1 ? -100000 : -100) - r.channel * 1000 + p * 10 + r.valueIndex);
    }
    if (r.channel == 1) {
      read.resize(static_cast<std::size_t>(r.count));
      ASSERT_EQ(SORREL_STATUS_OK,
                DllSorrelGetLongData(file.handle(), 1, r.first, r.valueIndex, r.count, read.data(), nullptr, nullptr));
    } else {
      std::vector<std::int16_t> shorts(static_cast<std::size_t>(r.count));
      ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetShortData(file.handle(), r.channel, r.first, r.valueIndex, r.count,
                                                        shorts.data(), nullptr, nullptr));
      read.assign(shorts.begin(), shorts.end());
    }
    EXPECT_EQ(expected, read);
  }
}

TEST(SorrelData, RequestsOutsideTheDataWriteNothing) {
  SorrelFileDescription d = mixedWidths(SorrelFileKind::Display, Order::Little);
  d.channels[2].valueOffset = 30;  // the record ends at 28
  d.recordSize = 28;
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  struct Case {
    const char* label;
    std::int32_t channel, first, valueIndex, count, expected;
  };
  const Case cases[] = {
      {"to the last sample", 1, 16, 0, 4, SORREL_STATUS_OK},
      {"one past the last", 1, 17, 0, 4, SORREL_STATUS_NOT_FOUND},
      {"negative first", 1, -1, 0, 1, SORREL_STATUS_NOT_FOUND},
      {"negative count", 1, 0, 0, -1, SORREL_STATUS_NOT_FOUND},
      {"huge count", 1, 1, 0, std::numeric_limits<std::int32_t>::max(), SORREL_STATUS_NOT_FOUND},
      {"value index 2", 1, 0, 2, 1, SORREL_STATUS_NOT_FOUND},
      {"value index -1", 1, 0, -1, 1, SORREL_STATUS_NOT_FOUND},
      {"value outside the record", 2, 0, 0, 1, SORREL_STATUS_NOT_FOUND},
      {"channel = count", 3, 0, 0, 1, SORREL_STATUS_NOT_FOUND},
      {"channel -1", -1, 0, 0, 1, SORREL_STATUS_NOT_FOUND},
      {"count 0", 1, 0, 0, 0, SORREL_STATUS_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::int32_t values[4] = {7, 7, 7, 7}, seconds = 7, ms = 7;
    EXPECT_EQ(c.expected, DllSorrelGetLongData(file.handle(), c.channel, c.first, c.valueIndex, c.count,
                                               values, &seconds, &ms));
    if (c.expected != SORREL_STATUS_OK || c.count == 0) {
      EXPECT_EQ(7, values[0]);
      EXPECT_EQ(7, seconds);
      EXPECT_EQ(7, ms);
    }
  }
}

TEST(SorrelData, FileKindOtherThanEventOrDisplayReadsNothing) {
  SorrelFileDescription d = testsupport::sorrelSample(1, 4);
  d.kind = static_cast<SorrelFileKind>(3);
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  std::int16_t value = 7;
  EXPECT_EQ(SORREL_STATUS_NOT_FOUND, DllSorrelGetShortData(file.handle(), 0, 0, 0, 1, &value, nullptr, nullptr));
  EXPECT_EQ(7, value);
}

TEST(SorrelData, PerSampleTimesComeFromTheRecords) {
  for (Order order : {Order::Little, Order::Big}) {
    for (std::uint16_t timeForm : {0, 1}) {
      SCOPED_TRACE(timeForm);
      SorrelFileDescription d = testsupport::sorrelSample(1, 5);
      d.order = order;
      d.timeForm = timeForm;
      d.recordTime = [](std::int32_t p) {
        testsupport::SorrelTime t;
        t.seconds = 1600000000u + static_cast<std::uint32_t>(p);
        t.value = static_cast<std::int16_t>(p == 2 ? 1250 : 5 * p);
        t.calendar = testsupport::calendarStamp(2024, 3, 1, 12, 0, p, p == 2 ? 250 : p);  // fraction x 5 ms
        return t;
      };
      CSorrelFixedFileAccess reader;
      ASSERT_EQ(SORREL_STATUS_OK, test::openCore(reader, imageOf(d)));
      std::int16_t values[5];
      std::int32_t seconds[5], ms[5];
      ASSERT_EQ(SORREL_STATUS_OK, reader.GetData(0, 0, 0, 5, values, seconds, ms, 1));
      for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(p == 2 ? 250 : 5 * p, ms[p]);  // 1250 ms carry into the seconds
        EXPECT_EQ(seconds[0] + p + (p == 2 ? 1 : 0), seconds[p]);
      }
      if (timeForm == 1) {
        EXPECT_EQ(1600000000, seconds[0]);
      }
    }
  }
}

TEST(SorrelData, WrappingSampleNumbersGivePositionsAndTimes) {
  SorrelFileDescription d = testsupport::sorrelSample(1, 10);
  const std::int64_t first = std::numeric_limits<std::int64_t>::max() - 3;
  const auto plus = [&](std::int64_t n) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(n));
  };
  d.firstSample = first;
  d.lastSample = plus(9);  // wrapped below zero
  d.triggerSample = plus(6);
  testsupport::SorrelMessage m;
  m.sample = plus(7);
  d.messages = {m};
  testsupport::SorrelAlarm a;
  a.sample = plus(5);
  d.alarms = {a};
  OpenedFile file(imageOf(d));
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  std::int32_t trigger, seconds, ms;
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetSampleDataInfo(file.handle(), &trigger, &seconds, &ms, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr));
  EXPECT_EQ(6, trigger);
  EXPECT_EQ(1699999998, seconds);  // 3 x 500 ms before the last sample
  EXPECT_EQ(750, ms);
  std::int32_t position = -1;
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetMessage(file.handle(), 0, &position, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, &seconds, &ms, nullptr, nullptr));
  EXPECT_EQ(7, position);
  EXPECT_EQ(1699999999, seconds);
  EXPECT_EQ(250, ms);
  ASSERT_EQ(SORREL_STATUS_OK, DllSorrelGetAlarmEventData(file.handle(), 0, nullptr, &position, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr));
  EXPECT_EQ(5, position);
}

TEST(SorrelData, AFileCutAfterOpenFailsOnlyTheReadsPastTheCut) {
  const auto built = testsupport::buildSorrelFixedFile(testsupport::sorrelSample(2, 40));
  OpenedFile file(built.bytes);
  ASSERT_EQ(SORREL_STATUS_OK, file.status());
  std::filesystem::resize_file(file.path(), built.layout.dataRecords + 10 * built.layout.recordSize + 3);
  std::int16_t values[40];
  values[0] = 7;
  EXPECT_EQ(SORREL_STATUS_READ_ERROR, DllSorrelGetShortData(file.handle(), 1, 5, 0, 10, values, nullptr, nullptr));
  EXPECT_EQ(7, values[0]);
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetShortData(file.handle(), 1, 0, 0, 10, values, nullptr, nullptr));
  EXPECT_EQ(1000, values[0]);
  EXPECT_EQ(1018, values[9]);
  EXPECT_EQ(SORREL_STATUS_READ_ERROR, DllSorrelGetShortData(file.handle(), 0, 39, 1, 1, values, nullptr, nullptr));
  std::int32_t count = 0;
  EXPECT_EQ(SORREL_STATUS_OK, DllSorrelGetMessageNum(file.handle(), &count));
}

}  // namespace
}  // namespace qm::readers::sorrel
