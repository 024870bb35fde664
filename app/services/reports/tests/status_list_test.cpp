// Status lines on the run page and in status.log.
#include "app/services/reports/status_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/services/program/tests/test_context.h"
#include "platform/files/file_replace.h"

namespace qm::services {
namespace {

// The fake is both the page and its own list. It records each call in order so the tests can check
// the order of focus, append and events.
class FakeRunPage : public StatusPage, public ListSink {
 public:
  void focusWindow() override { calls.push_back("focus"); }
  ListSink& lst_status() override { return *this; }
  void processPendingEvents() override { calls.push_back("events"); }

  void clear() override {
    lines.clear();
    calls.push_back("clear");
  }
  void appendLine(const std::string& line) override {
    // Throws before anything is recorded, so a failing append leaves both lines and calls
    // unchanged.
    if (failing) throw std::runtime_error("the list is gone");
    lines.push_back(line);
    calls.push_back("append");
  }
  void setBackgroundColour(std::uint32_t) override {}
  std::size_t lineCount() const override { return lines.size(); }

  std::vector<std::string> lines;
  std::vector<std::string> calls;
  bool failing = false;
};

class StatusListTest : public ::testing::Test {
 protected:
  StatusListTest() {
    // `page` is declared before `context`, so it outlives the context that points to it.
    context->runtime.runform = &page;
    context->runtime.runpageactive = true;
  }
  std::string statusLog() const {
    // "<missing>" makes an absent file visible in a failed comparison.
    return platform::readWholeFile(context.folder() + "/status.log").value_or("<missing>");
  }

  FakeRunPage page;
  TestContext context;
};

TEST_F(StatusListTest, ActivePageShowsTheLine) {
  EXPECT_TRUE(fkt_lststatus(*context, "startconverting"));
  EXPECT_EQ(std::vector<std::string>{"startconverting"}, page.lines);
  // A short list is never cleared, and events are processed only after the line is appended.
  EXPECT_EQ((std::vector<std::string>{"focus", "append", "events"}), page.calls);
  EXPECT_FALSE(std::filesystem::exists(context.folder() + "/status.log"));
}

TEST_F(StatusListTest, InactivePageTouchesNothingEvenInDebugMode) {
  context->runtime.runpageactive = false;
  context->startup.DEBUG = true;
  EXPECT_FALSE(fkt_lststatus(*context, "x"));
  EXPECT_TRUE(page.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(context.folder() + "/status.log"));
}

TEST_F(StatusListTest, DebugModeAppendsToTheStatusLog) {
  context->startup.DEBUG = true;
  fkt_lststatus(*context, "createfile");
  fkt_lststatus(*context, "finished");
  // Each debug line gets its own stamp and CRLF, appended in call order.
  EXPECT_EQ("24.05.2024 13:05:09 createfile\r\n24.05.2024 13:05:09 finished\r\n", statusLog());
}

TEST_F(StatusListTest, FullListIsEmptiedBeforeTheNextLine) {
  // At exactly the limit, one more line is appended to 32761 without clearing; the next call finds
  // more than the limit, clears, and leaves just "fresh".
  page.lines.assign(kStatusListLimit, "old");
  fkt_lststatus(*context, "one more");
  EXPECT_EQ(kStatusListLimit + 1, page.lines.size());
  fkt_lststatus(*context, "fresh");
  EXPECT_EQ(std::vector<std::string>{"fresh"}, page.lines);
}

TEST_F(StatusListTest, FailuresAreReportedAndGiveFalse) {
  page.failing = true;
  EXPECT_FALSE(fkt_lststatus(*context, "x"));
  context->runtime.runform = nullptr;
  EXPECT_FALSE(fkt_lststatus(*context, "x"));
  const std::string log = context.errorLog();
  // A failing append is reported at step 50 as source "Quillmark", number 1.
  EXPECT_NE(std::string::npos, log.find("fkt_lststatus of Modul mod_fkt ; Errorsource: Quillmark; Errornumber:  1 ; "
                                        "Errorline:  50 ; Errordescription: the list is gone"))
      << log;
  // A missing run page is found after step 10 and reported there.
  EXPECT_NE(std::string::npos, log.find("Errorline:  10 ; Errordescription: the run page is active but not set"))
      << log;
}

}  // namespace
}  // namespace qm::services
