// The QN time texts.
#include "app/bindings/qn/qn_time_texts.h"

#include <gtest/gtest.h>

#include "app/bindings/core/tests/binding_test_context.h"
#include "app/bindings/qn/tests/fake_qn_library.h"

namespace qm::bindings {
namespace {

// 1 293 839 999 s is 31.12.2010 23:59:59. Milliseconds round to tens: 5 becomes 010 and 994
// becomes 990. 995 rounds up into the next second and, here, into the next day.
TEST(QNTimeTexts, QNTimeTextRoundsTheWholeTimeToTens) {
  struct Case {
    std::int32_t seconds;
    std::int32_t milliseconds;
    const char* fullText;
    const char* msText;
  };
  const Case cases[] = {
      {0, 0, "01.01.1970 00:00:00.000", "000"},
      {1'293'839'999, 5, "31.12.2010 23:59:59.010", "010"},
      {1'293'839'999, 994, "31.12.2010 23:59:59.990", "990"},
      {1'293'839'999, 995, "01.01.2011 00:00:00.000", "000"},
      {-5, 0, " ", ""},  // a time the library cannot split
  };
  test::FakeQnFile file;
  const QNFunctions functions = test::fakeQnFunctions(file);
  const RecorderTimeFormat format("dd.MM.yyyy", ":");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullText);
    const TimeTexts texts = QNTimeText(functions, format, c.seconds, c.milliseconds);
    EXPECT_EQ(c.fullText, texts.fullText());
    EXPECT_EQ(c.msText, texts.msText);
  }
}

// Each scan in this sequence must give exactly the texts QNTimeText gives for it alone. The
// sequence repeats a second, rolls over a day, holds unsplittable times, steps back a day and
// repeats a time.
TEST(QNTimeTexts, ScanTimeTextsAreThoseOfQNTimeTextScanAfterScan) {
  struct Scan {
    std::int32_t seconds;
    std::int32_t milliseconds;
  };
  const Scan scans[] = {
      {1'293'839'998, 0},
      {1'293'839'998, 500},  // same second
      {1'293'839'999, 994},
      {1'293'839'999, 995},  // rounds into the next day
      {1'293'840'000, 250},
      {-5, 0},  // the library cannot split it
      {-5, 10},
      {1'293'840'000, 260},
      {1'293'839'999, 5},  // the day before again
      {0, 0},
      {0, 0},
  };
  test::FakeQnFile file;
  const QNFunctions functions = test::fakeQnFunctions(file);
  const RecorderTimeFormat format("dd.MM.yyyy", ":");
  QNScanTimeTexts scanTexts(functions, format);
  for (const Scan& scan : scans) {
    SCOPED_TRACE(std::to_string(scan.seconds) + " s " + std::to_string(scan.milliseconds) + " ms");
    const TimeTexts expected = QNTimeText(functions, format, scan.seconds, scan.milliseconds);
    const TimeTexts& actual = scanTexts.texts(scan.seconds, scan.milliseconds);
    EXPECT_EQ(expected.dateText, actual.dateText);
    EXPECT_EQ(expected.clockMsText, actual.clockMsText);
    EXPECT_EQ(expected.clockText, actual.clockText);
    EXPECT_EQ(expected.msText, actual.msText);
  }
}

// 12:30:05.250 is 12 * 3 600 000 + 30 * 60 000 + 5 000 + 250 = 45 005 250 ms.
TEST(QNTimeTexts, DateTimeToMsecReadsClockTextsBack) {
  struct Case {
    const char* clock;
    std::int32_t expected;
  };
  const Case cases[] = {{"12:30:05.250", 45'005'250}, {"00:00:00.000", 0}, {"23:59:59.990", 86'399'990}};
  test::BindingTestContext context;
  for (const Case& c : cases) EXPECT_EQ(c.expected, fkt_DateTimeToMsec(*context, c.clock, "")) << c.clock;
  EXPECT_TRUE(context.reportedProcedures().empty());

  // A clock without milliseconds gives 0 and reports exactly once under the function's module
  // name.
  EXPECT_EQ(0, fkt_DateTimeToMsec(*context, "12:30:05", ""));
  EXPECT_EQ(std::vector<std::string>{"fkt_DateTimeToMsec of Modul DllQNFileAccess"}, context.reportedProcedures());
}

}  // namespace
}  // namespace qm::bindings
