/*
 * Checks PageForms on a QMdiArea: ShowForm takes a form name and an optional frame name, creates
 * each page once through the FormTable factories, brings it forward and shows only the named
 * frame, and loadedPages finds live pages by name. PageArea owns the area and the load counters,
 * so counts outlive the pages they belong to. Other tests cover frame sizes in twips, controls
 * anchored to the design size, subwindows kept maximised and a closed page being created again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <map>
#include <set>

#include "app/pages/framework/page_forms.h"
#include "app/pages/tests/page_test_services.h"

namespace qm::pages {
namespace {

// A page with the given views and a label beside them, which ShowFrame
// leaves alone.
class ViewsPage : public EditingPage {
 public:
  // loads refers into PageArea::loads, so the Form_Load count survives when the page is closed and
  // deleted.
  ViewsPage(PageServices& services, const QString& name, const std::vector<QString>& frames, int& loads)
      : EditingPage(services, name), loads_(loads) {
    // A caption that is not empty, so LoadEmptiesTheCaption can see loading clear it.
    setWindowTitle("design caption");
    for (const QString& frameName : frames) {
      auto* frame = new QFrame(this);
      frame->setObjectName(frameName);
      // Only the frames are registered as views; the label stays a plain child, and the ShowForm
      // test checks it is never hidden.
      addFrame(*frame);
    }
    label = new QLabel("label", this);
    label->setObjectName("lbl_title");
  }

  // Counts the calls, so a call by name can be seen reaching one page and not the other.
  void sub_optionSave() override { ++saves; }
  void sub_optioncancel() override {}
  void fkt_saveoption() override {}
  void fkt_loadoptionfileInForm() override {}
  void sub_checkallpath() override {}

  QLabel* label = nullptr;
  int saves = 0;

 private:
  // The ShowForm tests expect one load per page however often it is shown, and two after a close
  // and a second show.
  void Form_Load() override { ++loads_; }
  int& loads_;
};

// A page area with a home page and a settings page in its form table.
struct PageArea {
  FormTable forms() {
    FormTable table;
    const std::map<std::string, std::vector<QString>> views{
        {"frm_mdic_home", {"fra_home"}},
        {"frm_mdic_settings", {"fra_properties", "fra_optionfile", "fra_option", "fra_more"}}};
    for (const auto& [name, frames] : views) {
      // The factory captures this, so a PageArea must stay where it was built; loads[name] starts
      // that page's counter at zero the first time the page is built.
      table[name] = [this, name, frames] {
        return std::make_unique<ViewsPage>(test.services, QString::fromStdString(name), frames, loads[name]);
      };
    }
    return table;
  }

  // The names of the pages, in the order they were created.
  std::vector<std::string> created() const {
    std::vector<std::string> names;
    // In creation order, a page shown several times appears once, at the point where it was first
    // shown.
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder))
      names.push_back(window->widget()->objectName().toStdString());
    return names;
  }

  ViewsPage* page(const std::string& name) const {
    const std::vector<Page*> pages = pageForms.loadedPages(name);
    // The cast holds because every factory in forms() builds a ViewsPage; only the first page of
    // that name is returned.
    return pages.empty() ? nullptr : static_cast<ViewsPage*>(pages.front());
  }

  static std::set<std::string> visibleFrames(const ViewsPage& page) {
    std::set<std::string> names;
    for (const QFrame* frame : page.findChildren<QFrame*>()) {
      // isHidden, not isVisible: most cases never show the area, so isVisible would be false for
      // every frame; the fra_ prefix leaves out the label.
      if (frame->objectName().startsWith("fra_") && !frame->isHidden()) names.insert(frame->objectName().toStdString());
    }
    return names;
  }

  PageTestServices test;
  std::map<std::string, int> loads;
  QMdiArea area;
  // Declared after test, loads and area, so those members exist before forms() and PageForms use
  // them.
  PageForms pageForms{area, forms()};
};

class PageFramework : public ::testing::Test, public PageArea {};

TEST_F(PageFramework, ShowFormCreatesEachPageOnceAndShowsTheNamedFrame) {
  const std::set<std::string> all{"fra_properties", "fra_optionfile", "fra_option", "fra_more"};
  struct Case {
    const char* label;
    std::vector<std::string> texts;
    std::vector<std::string> expectedPages;
    std::set<std::string> expectedFrames;  // of the settings page
  };
  // Frame names match in any letter case, form names only in lower case. An unknown frame hides
  // every view. With no frame, a new page shows all its views and a loaded page keeps its current
  // one. Unknown or empty text creates nothing.
  const std::vector<Case> cases{
      {"frame switched", {"frm_mdic_settings fra_option", "frm_mdic_settings fra_more"}, {"frm_mdic_settings"}, {"fra_more"}},
      {"frame in capitals", {"frm_mdic_settings FRA_MORE"}, {"frm_mdic_settings"}, {"fra_more"}},
      {"unknown frame", {"frm_mdic_settings fra_option", "frm_mdic_settings fra_none"}, {"frm_mdic_settings"}, {}},
      {"missing frame, new page", {"frm_mdic_settings"}, {"frm_mdic_settings"}, all},
      {"missing frame, loaded page", {"frm_mdic_settings fra_option", "frm_mdic_settings"}, {"frm_mdic_settings"}, {"fra_option"}},
      {"unknown form", {"frm_mdic_nothing fra_home", ""}, {}, {}},
      {"form in capitals", {"FRM_MDIC_SETTINGS fra_more"}, {}, {}},
      {"two pages",
       {"frm_mdic_home fra_home", "frm_mdic_settings fra_more", "frm_mdic_home fra_home", "frm_mdic_settings fra_option"},
       {"frm_mdic_home", "frm_mdic_settings"},
       {"fra_option"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new area for each case, so loads and subwindows from one case do not carry into the next.
    PageArea fresh;
    for (const std::string& text : c.texts) fresh.pageForms.ShowForm(text);

    EXPECT_EQ(c.expectedPages, fresh.created());
    for (const std::string& name : c.expectedPages) EXPECT_EQ(1, fresh.loads[name]) << name;
    if (const ViewsPage* settings = fresh.page("frm_mdic_settings")) {
      EXPECT_EQ(c.expectedFrames, visibleFrames(*settings));
      EXPECT_FALSE(settings->label->isHidden());
    }
  }
}

TEST_F(PageFramework, LoadEmptiesTheCaption) {
  pageForms.ShowForm("frm_mdic_home fra_home");
  ASSERT_NE(nullptr, page("frm_mdic_home"));
  EXPECT_EQ(QString(), page("frm_mdic_home")->windowTitle());
}

TEST_F(PageFramework, ByNameCallsReachOnlyLoadedPages) {
  EXPECT_TRUE(pageForms.loadedPages("frm_mdic_settings").empty());
  pageForms.ShowForm("frm_mdic_home fra_home");
  pageForms.ShowForm("frm_mdic_settings fra_more");

  // dynamic_cast to a reference throws std::bad_cast if a found page is not an EditingPage.
  for (Page* found : pageForms.loadedPages("frm_mdic_settings")) dynamic_cast<EditingPage&>(*found).sub_optionSave();
  EXPECT_EQ(1, page("frm_mdic_settings")->saves);
  EXPECT_EQ(0, page("frm_mdic_home")->saves);
  EXPECT_TRUE(pageForms.loadedPages("frm_mdic_run").empty());
}

TEST_F(PageFramework, FramesFillThePageUpToSixteenBitTwips) {
  // 1440 twips an inch divided by 96 dots an inch gives 15 twips a pixel.
  test.context->screen = {96, 96};  // 15 twips a pixel
  ViewsPage page(test.services, "frm_mdic_home", {"fra_home", "fra_other"}, loads["frm_mdic_home"]);
  page.resize(400, 300);
  page.show();
  for (const QFrame* frame : page.findChildren<QFrame*>(QRegularExpression("^fra_"))) {
    EXPECT_EQ(QRect(0, 0, 400, 300), frame->geometry()) << frame->objectName().toStdString();
  }

  // 2200 pixels times 15 is 33000 twips, above 32767, so the frames keep their last size of 400 by
  // 300.
  page.resize(2200, 300);  // 33000 twips wide
  EXPECT_EQ(QRect(0, 0, 400, 300), page.findChild<QFrame*>("fra_home")->geometry());
}

// A page laid out in pixels at 1440 dots per inch: one twip a pixel.
class DesignPage : public Page {
 public:
  explicit DesignPage(PageServices& services) : Page(services, "frm_mdic_home") {
    QWidget* frame = place(new QWidget, this, 0, 0, 400, 200, "|BR");
    frame->setObjectName("fra_home");
    addFrame(*frame);
    right = place(new QWidget, frame, 300, 20, 80, 20, "|L-");
    wide = place(new QWidget, frame, 20, 20, 200, 20, "|R-");
    centred = place(new QWidget, frame, 150, 100, 100, 20, "|MC");
    loose = place(new QWidget, frame, 20, 150, 100, 20, "|R");
  }
  QWidget* right;
  QWidget* wide;
  QWidget* centred;
  QWidget* loose;
};

TEST_F(PageFramework, ControlsFollowTheirTagsFromThePagesDesignSize) {
  // At 1440 dots an inch one twip is one pixel, so the design numbers below are pixels.
  test.context->screen = {1440, 1440};
  DesignPage page(test.services);
  EXPECT_EQ(QSize(400, 200), page.size()) << "the page starts at its frame's design size";
  page.show();
  // The page is 200 wider and 100 higher than designed. So right moves from 300 to 500 and wide
  // grows from 200 to 400. Centred moves by half of each change, from 150 to 250 and from 100 to
  // 150.
  page.resize(600, 300);  // 200 wider, 100 higher than designed
  EXPECT_EQ(QRect(500, 20, 80, 20), page.right->geometry());
  EXPECT_EQ(QRect(20, 20, 400, 20), page.wide->geometry());
  EXPECT_EQ(QRect(250, 150, 100, 20), page.centred->geometry());
  EXPECT_EQ(QRect(20, 150, 100, 20), page.loose->geometry()) << "one letter after the bar anchors nothing";
  page.resize(500, 200);
  // At 500 wide the page is 100 over its design, so right sits at 400; this is measured from the
  // design width, not from the previous 600.
  EXPECT_EQ(QRect(400, 20, 80, 20), page.right->geometry()) << "measured from the design, never drifting";
}

TEST_F(PageFramework, ARestoredPageIsMaximisedAgain) {
  area.resize(600, 400);
  area.show();
  pageForms.ShowForm("frm_mdic_home fra_home");
  QMdiSubWindow* window = area.subWindowList().front();
  EXPECT_TRUE(window->isMaximized());

  window->showNormal();
  EXPECT_TRUE(window->isMaximized());
  EXPECT_EQ(window->contentsRect().size(), page("frm_mdic_home")->findChild<QFrame*>("fra_home")->size());
}

TEST_F(PageFramework, ShowFormBringsALoadedPageToTheFront) {
  area.show();
  pageForms.ShowForm("frm_mdic_home fra_home");
  pageForms.ShowForm("frm_mdic_settings fra_more");
  pageForms.ShowForm("frm_mdic_home fra_home");
  ASSERT_NE(nullptr, area.currentSubWindow());
  EXPECT_EQ(page("frm_mdic_home"), area.currentSubWindow()->widget());
}

TEST_F(PageFramework, AClosedPageIsCreatedAgain) {
  pageForms.ShowForm("frm_mdic_home fra_home");
  area.subWindowList().front()->close();
  // Runs the deferred deletions still pending after the close, so the page is gone before
  // loadedPages is asked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(pageForms.loadedPages("frm_mdic_home").empty());

  pageForms.ShowForm("frm_mdic_home fra_home");
  // The counter lives in the area's map, so it keeps the first load and counts the new page as the
  // second.
  EXPECT_EQ(2, loads["frm_mdic_home"]);
  EXPECT_EQ(1u, pageForms.loadedPages("frm_mdic_home").size());
}

}  // namespace
}  // namespace qm::pages
