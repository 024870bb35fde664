// The run page as the program's status page: named at its load, written to
// by the status lines on the window's thread only, and let go at its unload
// after the unsaved-changes question.
#include <gtest/gtest.h>

#include <QComboBox>
#include <thread>

#include "app/pages/tests/run_page_fixture.h"
#include "app/services/reports/status_list.h"

namespace qm::pages {
namespace {

TEST(RunPageStatus, LinesFromTheWindowsThreadOnly) {
  RunPageFixture r;
  ASSERT_TRUE(r.runtime().runpageactive);
  ASSERT_EQ(r.page.get(), r.runtime().runform);

  EXPECT_TRUE(services::fkt_lststatus(*r.test.context, "Die Datei wird konvertiert."));
  std::thread other([&] {
    services::fkt_lststatus(*r.test.context, "von einem anderen Faden");
    r.page->processPendingEvents();
    r.page->focusWindow();
  });
  other.join();
  ASSERT_EQ(1, r.statusList().count());
  EXPECT_EQ("Die Datei wird konvertiert.", r.statusList().item(0)->text());
}

TEST(RunPageStatus, UnloadAsksAboutUnsavedEditsAndLetsThePageGo) {
  const struct {
    int answer;
    bool dirtyAfter;
    const char* dayStored;
  } cases[] = {{vbYes, false, "4"}, {vbNo, false, "1"}, {vbCancel, true, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    RunPageFixture r("day=1\n");
    r.page->cmb_optionautoshedulerday->setCurrentIndex(4);
    r.test.prompter.answers = {c.answer};
    r.page->close();

    ASSERT_EQ(1u, r.test.prompter.calls.size());
    EXPECT_EQ(vbYesNoCancel | vbQuestion, r.test.prompter.calls[0].style);
    EXPECT_EQ(c.dirtyAfter, r.runtime().runpagedirty);
    EXPECT_EQ(c.dayStored, r.key("start", "day"));
    EXPECT_FALSE(r.runtime().runpageactive);
    EXPECT_EQ(nullptr, r.runtime().runform);
    EXPECT_FALSE(services::fkt_lststatus(*r.test.context, "nach dem Schließen"));
  }
}

}  // namespace
}  // namespace qm::pages
