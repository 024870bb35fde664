// The start page: its banner over folders that exist or not, and its
// version and maker lines.
#include "app/pages/start_page/frm_mdic_home.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/controls/extender/uc_reri_form.h"
#include "app/controls/visual/b8_grad_line.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/program/program_version.h"

namespace qm::pages {
namespace {

TEST(StartPage, BannerShowsWhileAConfiguredFolderOrTemplateIsMissing) {
  using Options = services::OptionFileSettings;
  // Each case starts from settings where every folder and template exists, changes one option and
  // expects the banner shown or hidden.
  const struct {
    const char* label;
    std::function<void(Options&, const std::string& missing)> change;
    bool expectedBanner;
  } cases[] = {
      {"everything there", [](Options&, const std::string&) {}, false},
      {"default settings", [](Options& o, const std::string&) { o = Options{}; }, true},
      {"target folder missing", [](Options& o, const std::string& m) { o.targetpath = m; }, true},
      {"target folder a pattern", [](Options& o, const std::string& m) { o.targetpath = m + "/$YYYY"; }, false},
      {"backup folder missing", [](Options& o, const std::string& m) { o.targetpathsourcefile = m; }, true},
      {"backup folder a pattern", [](Options& o, const std::string& m) { o.targetpathsourcefile = m + "/$O"; }, false},
      {"source folder missing", [](Options& o, const std::string& m) { o.sourcepath = m; }, true},
      {"source folder with a $ is no pattern", [](Options& o, const std::string& m) { o.sourcepath = m + "/$O"; },
       true},
      {"template output, template missing",
       [](Options& o, const std::string& m) {
         // With kind 2 the main template must exist, so a missing one shows the banner.
         o.targetformat = 2;
         o.excelsourcefile = m + ".xlsx";
       },
       true},
      {"other output, template missing",
       [](Options& o, const std::string& m) {
         // With kind 1 the main template is not checked.
         o.targetformat = 1;
         o.excelsourcefile = m + ".xlsx";
       },
       false},
      {"alarm template separate and missing",
       [](Options& o, const std::string& m) {
         // The separate-alarm flag is text; only "1" makes the alarm template count.
         o.excelsourcefilealarmseparate = "1";
         o.excelsourcefilealarm = m + ".xlsx";
       },
       true},
      {"alarm template missing but not separate",
       [](Options& o, const std::string& m) {
         o.excelsourcefilealarmseparate = "0";
         o.excelsourcefilealarm = m + ".xlsx";
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PageTestServices test;
    const std::string folder = test.context.folder();
    // The three folders and both templates are created so that the unchanged settings have nothing
    // missing.
    for (const char* name : {"in", "out", "backup"}) std::filesystem::create_directory(folder + "/" + name);
    std::ofstream(folder + "/report.xlsx") << "template";
    std::ofstream(folder + "/alarms.xlsx") << "template";
    Options& options = test.context->options;
    options.sourcepath = folder + "/in";
    options.targetpath = folder + "/out";
    options.targetpathsourcefile = folder + "/backup";
    options.targetformat = 2;
    options.excelsourcefile = folder + "/report.xlsx";
    options.excelsourcefilealarmseparate = "1";
    options.excelsourcefilealarm = folder + "/alarms.xlsx";
    // The "missing" path is never created.
    c.change(options, folder + "/missing");

    frm_mdic_home page(test.services);
    page.load();
    // The banner's visibility alone tells whether anything is missing.
    EXPECT_EQ(c.expectedBanner, !page.lbl_patherrors->isHidden());
  }
}

TEST(StartPage, ShowsTheVersionAndTheMaker) {
  PageTestServices test;
  frm_mdic_home page(test.services);
  page.load();
  EXPECT_EQ(QString::fromStdString(services::pageVersionText()), page.lblVersion0->text());
  EXPECT_EQ("Brumholt", page.lblcopyright->text());
  // The description label is filled with the program description but stays hidden.
  EXPECT_EQ(services::kProgramDescription, page.lblDescription->text());
  EXPECT_TRUE(page.lblDescription->isHidden());
}

TEST(StartPage, KeepsAtLeast529PixelsOfWidth) {
  PageTestServices test;
  // The screen is set to 96 dpi horizontally and vertically so the twip-to-pixel conversion is
  // fixed.
  test.context->screen = {96, 96};
  frm_mdic_home page(test.services);
  const auto* extender = page.findChild<controls::ucReriForm*>("ucReriForm1");
  ASSERT_NE(nullptr, extender);
  EXPECT_EQ(1, extender->Unit());
  // At 96 dpi one pixel is 1440 / 96 = 15 twips, so 7935 twips divided by 15 gives the 529 pixels
  // written below.
  EXPECT_EQ(7935, extender->FormMinWidth()) << "twips at 96 dpi";
  controls::PropertyBag bag;
  extender->WriteProperties(bag);
  // WriteProperties stores the minimum width in pixels, while FormMinWidth reports it in twips.
  EXPECT_EQ(529, bag.ReadProperty<std::int32_t>("FormMinWidth", 0)) << "pixels";
}

}  // namespace
}  // namespace qm::pages
