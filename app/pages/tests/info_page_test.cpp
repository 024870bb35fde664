// The information page: what each link and button hands to the desktop, and
// the captions a language file may not turn into something else to open.
#include "app/pages/info_page/frm_mdic_info.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/pages/tests/page_test_services.h"
#include "app/services/program/program_version.h"
#include "platform/desktop/document_opener.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace qm::pages {
namespace {

// Makes the folder and gives its path.
std::string madeFolder(const std::filesystem::path& path) {
  // create_directories also makes any missing parents and does nothing if the folder already
  // exists.
  std::filesystem::create_directories(path);
  return path.string();
}

// The page of a program installed in a folder with blanks in its path: the
// test context's folder is made below one.
struct InfoPage {
  // Loads the page at construction, so each test starts from a loaded page.
  InfoPage() { page.load(); }

  // Lists what was handed to the desktop, in the order of the requests.
  std::vector<std::string> opened() {
    std::vector<std::string> targets;
    for (const auto& request : opener().requests) targets.push_back(request.target);
    return targets;
  }
  // This cast requires the test services to install a RecordingDocumentOpener.
  platform::RecordingDocumentOpener& opener() {
    return static_cast<platform::RecordingDocumentOpener&>(*test.context->platformServices.documentOpener);
  }
  std::string errorLog() const { return test.context.errorLog(); }

  testsupport::TempDir base;
  // The members initialize in declaration order: the temporary base folder, then TMPDIR pointing
  // at a folder with blanks in its path, then the test services whose folder is made below it,
  // then the page that uses them.
  testsupport::ScopedEnv temporaryFolder{"TMPDIR", madeFolder(base / "Program Files" / "Brumholt Quillmark")};
  PageTestServices test;
  const std::filesystem::path folder = test.context.folder();
  frm_mdic_info page{test.services};
};

TEST(InfoPage, LinksAndButtonsOpenTheirTargetsWithTheDesktop) {
  InfoPage info;
  // Confirms that the folder really contains a blank, so the test exercises a path with blanks.
  ASSERT_NE(std::string::npos, info.folder.string().find(' ')) << info.folder;
  // The help file has to exist so that the help button can open it.
  std::ofstream(info.folder / "Quillmark.pdf") << "%PDF-1.4";
  QTest::mouseClick(info.page.lbl_supportemail, Qt::LeftButton);
  QTest::mouseClick(info.page.lbl_internet, Qt::LeftButton);
  QTest::mouseClick(info.page.cmd_helpfile, Qt::LeftButton);
  QTest::mouseClick(info.page.cmd_viewerrorfile, Qt::LeftButton);

  // The expected targets follow the order of the four clicks above.
  const std::vector<std::string> expected{"mailto:support@brumholt.example", services::kMakerWebAddress,
                                          (info.folder / "Quillmark.pdf").string(),
                                          (info.folder / "error.log").string()};
  EXPECT_EQ(expected, info.opened());
  // The error file did not exist before, so opening it created it empty.
  EXPECT_TRUE(std::filesystem::exists(info.folder / "error.log")) << "created empty to be opened";
  EXPECT_EQ("", info.errorLog());
  EXPECT_EQ(QString::fromStdString(services::pageVersionText()), info.page.lblVersion1->text());
}

// Only the first case passes the address checks. Each of the others refuses both captions, shows
// two alerts and logs both handlers, along with the rejected web caption.
TEST(InfoPage, CaptionsThatAreNoWebOrMailAddressAreRefusedAndReported) {
  const struct {
    const char* label;
    const char* internet;
    const char* mail;
    std::vector<std::string> expectedOpened;
  } cases[] = {
      {"own addresses", "http://www.brumholt.example/support", "help@brumholt.example",
       {"mailto:help@brumholt.example", "http://www.brumholt.example/support"}},
      {"a file and a blank", "file:///etc/passwd", "help@brumholt.example attach=/etc/passwd", {}},
      {"a program and a second scheme", "/usr/bin/xterm", "mailto:a@b.example", {}},
      {"a query and two addresses", "javascript:alert(1)", "a@b.example?cc=c@d.example", {}},
      {"two addresses", "https:", "a@b.example,c@d.example", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    InfoPage info;
    info.page.lbl_internet->setText(c.internet);
    info.page.lbl_supportemail->setText(c.mail);
    info.page.lbl_supportemail_Click();
    info.page.lbl_internet_Click();
    EXPECT_EQ(c.expectedOpened, info.opened());
    // For a case whose captions were accepted, the refusal checks below do not apply.
    if (!c.expectedOpened.empty()) continue;
    EXPECT_EQ(2u, info.test.context.alerts().shown.size());
    EXPECT_NE(std::string::npos, info.errorLog().find("lbl_internet_Click of Formular frm_mdic_info"));
    EXPECT_NE(std::string::npos, info.errorLog().find("lbl_supportemail_Click of Formular frm_mdic_info"));
    EXPECT_NE(std::string::npos, info.errorLog().find(c.internet));
  }
}

}  // namespace
}  // namespace qm::pages
