// Running times of day whose date moves on at midnight, and the short date
// texts they are read back from.
#include "app/bindings/core/time_texts/msec_to_time.h"

#include <gtest/gtest.h>

#include "app/bindings/core/tests/binding_test_context.h"

namespace qm::bindings {
namespace {

// Each case starts on 31.12.2010 and checks all four texts, then what msOfDay and currentDate hold
// afterwards.
TEST(MsecToTime, CarriesTheRemainderIntoTheNextDay) {
  struct Case {
    std::int64_t msOfDay;
    const char* date;
    const char* clockMs;
    std::int64_t msAfter;
    const char* currentDateAfter;
  };
  // 86'400'500 moves one day on and leaves 500. 999 rounds to 1000, so the clock reads
  // 00:00:01.000 while msOfDay keeps 999. 86'399'995 rounds to a full day, so only the texts show
  // the next date.
  const Case cases[] = {
      {86'399'990, "31.12.2010", "23:59:59.990", 86'399'990, "31.12.2010"},
      {86'400'000, "01.01.2011", "00:00:00.000", 0, "01.01.2011"},
      {86'400'500, "01.01.2011", "00:00:00.500", 500, "01.01.2011"},
      {2 * 86'400'000 + 10, "02.01.2011", "00:00:00.010", 10, "02.01.2011"},
      // Rounded on the whole time: the millisecond text keeps three digits.
      {999, "31.12.2010", "00:00:01.000", 999, "31.12.2010"},
      {86'399'995, "01.01.2011", "00:00:00.000", 86'399'995, "31.12.2010"},
  };
  test::BindingTestContext context;
  const RecorderTimeFormat format(context->regionalSettings);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msOfDay);
    std::int64_t msOfDay = c.msOfDay;
    std::string currentDate = "31.12.2010";
    TimeTexts texts;
    EXPECT_TRUE(fkt_MsecToTime(*context, format, msOfDay, currentDate, texts));
    EXPECT_EQ(c.date, texts.dateText);
    EXPECT_EQ(c.clockMs, texts.clockMsText);
    // clockText is the first eight characters of clockMs, and msText is what follows the dot at
    // index 8.
    EXPECT_EQ(std::string(c.clockMs).substr(0, 8), texts.clockText);
    EXPECT_EQ(std::string(c.clockMs).substr(9), texts.msText);
    EXPECT_EQ(c.msAfter, msOfDay);
    EXPECT_EQ(c.currentDateAfter, currentDate);
  }
  EXPECT_TRUE(context.reportedProcedures().empty());
}

// 86'400'100 forces the date on, and "yesterday" does not parse, so daysLater throws before
// msOfDay is reduced.
TEST(MsecToTime, ADateThatCannotMoveOnIsReportedAndTheOutputsStay) {
  test::BindingTestContext context;
  const RecorderTimeFormat format(context->regionalSettings);
  std::int64_t msOfDay = 86'400'100;
  std::string currentDate = "yesterday";
  TimeTexts texts{"d", "c.m", "c", "m"};
  EXPECT_FALSE(fkt_MsecToTime(*context, format, msOfDay, currentDate, texts));
  EXPECT_EQ("c.m", texts.clockMsText);
  EXPECT_EQ(86'400'100, msOfDay);
  // There is exactly one report, under the procedure's name.
  EXPECT_EQ(std::vector<std::string>{"fkt_MsecToTime of Modul DllQNFileAccess"}, context.reportedProcedures());
}

TEST(RecorderTimeFormat, ReadsShortDatesOfItsPictureBack) {
  using namespace std::chrono;
  struct Case {
    const char* picture;
    const char* text;
    std::optional<year_month_day> expected;
  };
  // The empty picture falls back to yyyy-MM-dd, and ddd skips the weekday letters. 31.02 fails the
  // calendar check and the trailing x fails the end check. MMM is refused because month names are
  // not read back.
  const Case cases[] = {
      {"dd.MM.yyyy", "31.12.2010", 2010y / December / 31},
      {"M/d/yyyy", "2/3/2011", 2011y / February / 3},
      {"dd.MM.yy", "01.01.99", 1999y / January / 1},
      {"dd.MM.yy", "01.01.10", 2010y / January / 1},
      {"", "2010-12-31", 2010y / December / 31},
      {"ddd dd.MM.yyyy", "Fri 31.12.2010", 2010y / December / 31},
      {"dd.MM.yyyy", "31.02.2010", std::nullopt},
      {"dd.MM.yyyy", "31.12.2010x", std::nullopt},
      {"dd.MMM.yyyy", "31.Dec.2010", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.text);
    EXPECT_EQ(c.expected, RecorderTimeFormat(c.picture, ":").parseDate(c.text));
  }
}

}  // namespace
}  // namespace qm::bindings
