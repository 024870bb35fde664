// The service's scheduler ticks and scans on a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/services/program/tests/test_context.h"
#include "platform/files/file_replace.h"
#include "service/mod_fkt.h"
#include "service/mod_searchroutine.h"
#include "service/service_record.h"

namespace qm::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The Information text written when a scheduled scan begins.
constexpr char kScanEntry[] = "QuillmarkService scan folder";

// 2024-05-27 is a Monday.
services::Clock::time_point at(int dayOfMonth, int hour, int minute) {
  // Every time falls 30 seconds past the minute; 27 May is a Monday, so at(28, ...) is a Tuesday.
  return services::Clock::time_point(sys_days(year(2024) / May / dayOfMonth) + hours(hour) + minutes(minute) +
                                     seconds(30));
}

class ServiceScheduler : public ::testing::Test {
 protected:
  // The option and done-list paths lie in the context folder, the source folder exists, and the
  // clock starts on Monday at 09:00:30.
  ServiceScheduler() : context_("QmarkSvc"), record_(*context_) {
    record_.options.optionfilepath = context_.folder() + "/Quillmark.ini";
    record_.options.donelistpath = context_.folder() + "/sourcefiledb.dat";
    fs::create_directories(source());
    setClock(at(27, 9, 0));
  }

  std::string source() const { return context_.folder() + "/in"; }
  void setClock(services::Clock::time_point now) {
    // The context's clock returns the captured time until setClock is called again.
    context_->now = [now] { return now; };
  }
  void writeOptions(const std::string& text) {
    ASSERT_TRUE(platform::writeFileAtomically(record_.options.optionfilepath, text));
  }
  // The entries since the last look.
  std::vector<std::string> entries() {
    std::vector<std::string> texts;
    for (const auto& entry : context_.log().entries) texts.push_back(entry.strings.front());
    context_.log().entries.clear();
    return texts;
  }

  services::TestContext context_;
  ServiceRecord record_;
};

// A daily scan at 13:05 is loaded first; then the options are rewritten as weekly on day 2 with
// the reload flag set.
TEST_F(ServiceScheduler, AReloadFromDailyToWeeklyScansOnTheChosenDay) {
  writeOptions("[start]\r\nsheduler=1\r\nhour=13\r\nminute=5\r\n[file]\r\nsourcepath=" + source() + "\r\n");
  mod_fkt::fkt_loadoptionfile(record_);
  sub_InitLoad(record_);
  record_.ticks.emplace(context_->now());
  EXPECT_TRUE(record_.scheduler.running);
  entries();

  writeOptions("[start]\r\nsheduler=0\r\nday=2\r\nhour=13\r\nminute=5\r\n[file]\r\nsavetogglesvc=1\r\nsourcepath=" +
               source() + "\r\n");
  setClock(at(27, 13, 5));  // Monday: the daily slot, no more the weekly one
  // At Monday 13:05 the tick only reloads: a single "Settings readed." entry and no scan, because
  // the new weekly day is Tuesday.
  sub_timeraction(record_);
  auto seen = entries();
  EXPECT_EQ(1u, seen.size());
  EXPECT_EQ(0, seen[0].find("Settings readed."));
  setClock(at(28, 13, 5));  // Tuesday
  sub_timeraction(record_);
  EXPECT_EQ(std::vector<std::string>{kScanEntry}, entries());
  EXPECT_TRUE(record_.scheduler.running) << "started again after the scan";
}

TEST_F(ServiceScheduler, AnEmptyOrMissingSourceFolderIsWarnedAboutAndNotScanned) {
  // An empty folder, an all-blank folder and a missing folder each make fkt_ScanForFile return
  // false with one Warning entry, "Path not exist: " followed by the path as given.
  for (const std::string& sourcepath : {std::string(), std::string("   "), context_.folder() + "/missing"}) {
    SCOPED_TRACE('"' + sourcepath + '"');
    record_.options.sourcepath = sourcepath;
    record_.scheduler.running = true;
    EXPECT_FALSE(fkt_ScanForFile(record_));
    ASSERT_FALSE(context_.log().entries.empty());
    EXPECT_EQ(platform::EventType::Warning, context_.log().entries.back().type);
    EXPECT_EQ(std::vector<std::string>{"Path not exist: " + sourcepath}, entries());
    EXPECT_TRUE(record_.scheduler.running) << "the scheduler keeps ticking";
  }
}

// Kind 6 scans without a scan entry, while kinds 2 and 7 write one before the path warning; the
// clock moves from 09:00 to 09:06 to match minute=6.
TEST_F(ServiceScheduler, ContinuousScansWriteNoScanEntry) {
  const struct {
    int kind;
    std::vector<std::string> expected;
  } cases[] = {
      {6, {"Path not exist: /no/such/folder"}},
      {2, {kScanEntry, "Path not exist: /no/such/folder"}},
      {7, {kScanEntry, "Path not exist: /no/such/folder"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    writeOptions("[start]\r\nsheduler=" + std::to_string(c.kind) +
                 "\r\nminute=6\r\n[file]\r\nsourcepath=/no/such/folder\r\n");
    mod_fkt::fkt_loadoptionfile(record_);
    // Stopped first, so that sub_InitLoad starts the scheduler afresh for each kind.
    record_.scheduler.running = false;
    sub_InitLoad(record_);
    setClock(at(27, 9, 0));
    record_.ticks.emplace(context_->now());
    entries();
    setClock(at(27, 9, 6));
    sub_timeraction(record_);
    EXPECT_EQ(c.expected, entries());
  }
}

// Kind 6 ticks every five seconds, kind 7 every "minute" minutes but never below one, and kind 3
// every minute; kinds 8 and -1 leave the scheduler stopped.
TEST_F(ServiceScheduler, TimerPeriodsOfTheKinds) {
  const struct {
    const char* options;
    bool running;
    milliseconds period;
  } cases[] = {
      {"sheduler=6", true, 5000ms},
      {"sheduler=7\r\nminute=15", true, 900000ms},
      {"sheduler=7\r\nminute=0", true, 60000ms},  // never below a minute
      {"sheduler=3", true, 60000ms},
      {"sheduler=8", false, 0ms},                  // no schedule: the scan at start only
      {"sheduler=-1", false, 0ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    writeOptions(std::string("[start]\r\n") + c.options + "\r\n");
    mod_fkt::fkt_loadoptionfile(record_);
    // Resetting the scheduler keeps one case's running flag and period from carrying into the
    // next.
    record_.scheduler = {};
    sub_InitLoad(record_);
    EXPECT_EQ(c.running, record_.scheduler.running);
    if (c.running) {
      EXPECT_EQ(c.period, record_.scheduler.period);
    }
  }
}

}  // namespace
}  // namespace qm::service
