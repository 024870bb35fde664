// The file-times summary: the file system's times in UTC, whatever the zone.
#include "app/bindings/core/file_info/mod_file_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "app/bindings/core/tests/binding_test_context.h"
#include "app/services/reports/list_sink.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::bindings {
namespace {

// Keeps every appended line and ignores colours.
class RecordingList : public services::ListSink {
 public:
  void clear() override { lines.clear(); }
  void appendLine(const std::string& line) override { lines.push_back(line); }
  void setBackgroundColour(std::uint32_t) override {}
  std::size_t lineCount() const override { return lines.size(); }
  std::vector<std::string> lines;
};

TEST(fkt_ReadFileTimesInfo, ShowsTheTimesInUtcFramedByBlankLines) {
  // A zone one hour east of UTC would show 15:30 if local time were used, so the expected 14:30
  // proves the conversion is in UTC.
  testsupport::ScopedEnv zone("TZ", "CET-1");
  // tzset makes the C library take up the new TZ before any time is converted.
  tzset();
  test::BindingTestContext context;
  testsupport::TempDir folder;
  const auto path = folder.path() / "a.vds";
  std::ofstream(path) << "x";
  using namespace std::chrono;
  const sys_seconds modified = sys_days(2009y / 6 / 15) + 14h + 30min;
  // Only the modification time is set; creation and access times are whatever the file system
  // records, so only their labels are checked, plus that some text follows the creation label.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::from_sys(modified));

  RecordingList list;
  // A line already in the list proves the function appends rather than clears: the six lines are
  // the header, two blanks and three times.
  list.lines = {"header"};
  fkt_ReadFileTimesInfo(*context, path.string(), list);
  tzset();
  ASSERT_EQ(6u, list.lines.size());
  EXPECT_EQ(" ", list.lines[1]);
  EXPECT_TRUE(list.lines[2].starts_with("File Created: \t")) << list.lines[2];
  EXPECT_GT(list.lines[2].size(), sizeof "File Created: \t" - 1);
  EXPECT_EQ("Last Modified: \t15.06.2009 14:30", list.lines[3]);
  EXPECT_TRUE(list.lines[4].starts_with("Last Accessed: \t")) << list.lines[4];
  EXPECT_EQ(" ", list.lines[5]);
}

TEST(fkt_GetFileTimes, ACreationTimeMissingOrNotAfter1980IsUnknown) {
  test::BindingTestContext context;
  using namespace std::chrono;
  const sys_seconds modified = sys_days(2009y / 6 / 15) + 14h + 30min;
  const sys_seconds accessed = sys_days(1601y / 1 / 1);
  struct Case {
    std::optional<sys_seconds> created;
    std::string expected;
  };
  // The cases bracket the limit: 23:00 on the last day of 1980 is still unknown, while midnight on
  // 1 January 1981 is shown.
  const Case cases[] = {
      {std::nullopt, "[Unknown] [Unknown]"},
      {sys_days(1980y / 12 / 31) + 23h, "[Unknown] [Unknown]"},
      {sys_days(1981y / 1 / 1), "01.01.1981 00:00"},
  };
  for (const Case& c : cases) {
    const FileTimeTexts texts = fileTimeTexts(*context, {c.created, modified, accessed});
    EXPECT_EQ(c.expected, texts.created);
    EXPECT_EQ("15.06.2009 14:30", texts.modified);
    EXPECT_EQ("01.01.1601 00:00", texts.accessed);  // not held to the 1980 limit
  }
}

TEST(fkt_GetFileTimes, AMissingFileRaisesToTheCaller) {
  test::BindingTestContext context;
  std::string created, modified, accessed;
  // The platform call throws std::system_error for a path naming no file, and fkt_GetFileTimes
  // lets it through.
  EXPECT_THROW(fkt_GetFileTimes(*context, "/nonexistent/a.vds", created, modified, accessed), std::system_error);
}

}  // namespace
}  // namespace qm::bindings
