// Dates and times in regional pictures.
#include "app/services/helpers/clock_text.h"

#include <gtest/gtest.h>

namespace qm::services {
namespace {

// tm_mon counts from 0 and tm_wday from Sunday, so 4 and 6 make Saturday 4 May 2024, which the ddd
// and MMMM pictures print as Sat and May.
TEST(ClockText, DatePictures) {
  std::tm when{};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 4;
  when.tm_mday = 4;
  when.tm_wday = 6;
  when.tm_hour = 7;
  when.tm_min = 5;
  when.tm_sec = 9;
  const std::pair<const char*, const char*> cases[] = {
      {"dd.MM.yyyy", "04.05.2024"}, {"d/M/yy", "4/5/24"}, {"yyyy-MM-dd", "2024-05-04"},
      {"", "2024-05-04"},           {"ddd, d. MMMM yyyy", "Sat, 4. May 2024"},
  };
  for (const auto& [picture, text] : cases) EXPECT_EQ(text, shortDateText(when, picture)) << picture;
  // The flag chooses whether seconds appear; an empty separator falls back to a colon.
  EXPECT_EQ("07:05:09", timeText(when, ":", true));
  EXPECT_EQ("07.05", timeText(when, ".", false));
  EXPECT_EQ("07:05:09", timeText(when, "", true));
}

}  // namespace
}  // namespace qm::services
