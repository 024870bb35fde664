// The information page: what each link and button hands to the desktop, and
// the captions a language file may not turn into something else to open.
#include "app/pages/info_page/frm_mdic_info.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/pages/tests/fake_page_dialogs.h"
#include "app/pages/tests/fake_password_prompt.h"
#include "app/pages/tests/fake_prompter.h"
#include "app/services/program/program_context.h"
#include "app/services/program/program_version.h"
#include "app/services/program/tests/test_context.h"
#include "platform/document_opener.h"
#include "platform/performance_counter.h"
#include "platform/print_system.h"
#include "platform/regional_profile.h"
#include "platform/system_registry_store.h"
#include "testsupport/temp_dir.h"

namespace qm::pages {
namespace {

// The page of a program installed in a folder with blanks in its path.
struct InfoPage {
  InfoPage() {
    std::filesystem::create_directories(folder);
    services::PlatformServices platform;
    platform.registry = std::make_unique<platform::SystemRegistryStore>(dir / "registry", dir / "autostart");
    auto log = std::make_unique<platform::RecordingLogSink>();
    platform.systemLog = std::move(log);
    platform.regionalProfile = std::make_unique<platform::FixedRegionalProfile>(
        std::map<std::string, std::string>{{"sDecimal", ","}, {"sList", ";"}});
    auto recording = std::make_unique<platform::RecordingDocumentOpener>();
    opener = recording.get();
    platform.documentOpener = std::move(recording);
    platform.counter = std::make_unique<platform::FakeCounter>(1000);
    context = std::make_unique<services::ProgramContext>(platform::ProgramLocation{folder.string(), "Quillmark"},
                                                         std::move(platform));
    auto recordedAlerts = std::make_unique<services::RecordingAlertDisplay>();
    alerts = recordedAlerts.get();
    context->alerts = std::move(recordedAlerts);
    context->startup.optionfilepath = (folder / "Quillmark.ini").string();
    passwordPrompt = std::make_unique<FakePasswordPrompt>(context->options);
    printer = std::make_unique<services::mod_print>(*context, printSystem);
    services = std::make_unique<PageServices>(PageServices{
        *context, false, false, prompter, *passwordPrompt, [](int) {}, false, nullptr, *printer, {}, dialogs});
    page = std::make_unique<frm_mdic_info>(*services);
    page->load();
  }
  std::vector<std::string> opened() const {
    std::vector<std::string> targets;
    for (const auto& request : opener->requests) targets.push_back(request.target);
    return targets;
  }
  std::string errorLog() const {
    std::ifstream in(folder / "error.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testsupport::TempDir dir;
  const std::filesystem::path folder = dir / "Program Files" / "Brumholt Quillmark";
  platform::RecordingDocumentOpener* opener = nullptr;
  services::RecordingAlertDisplay* alerts = nullptr;
  std::unique_ptr<services::ProgramContext> context;
  FakePrompter prompter;
  std::unique_ptr<FakePasswordPrompt> passwordPrompt;
  platform::RecordingPrintSystem printSystem;
  std::unique_ptr<services::mod_print> printer;
  FakePageDialogs dialogs;
  std::unique_ptr<PageServices> services;
  std::unique_ptr<frm_mdic_info> page;
};

TEST(InfoPage, LinksAndButtonsOpenTheirTargetsWithTheDesktop) {
  InfoPage info;
  std::ofstream(info.folder / "Quillmark.pdf") << "%PDF-1.4";
  QTest::mouseClick(info.page->lbl_supportemail, Qt::LeftButton);
  QTest::mouseClick(info.page->lbl_internet, Qt::LeftButton);
  QTest::mouseClick(info.page->cmd_helpfile, Qt::LeftButton);
  QTest::mouseClick(info.page->cmd_viewerrorfile, Qt::LeftButton);

  const std::vector<std::string> expected{"mailto:support@brumholt.example", services::kMakerWebAddress,
                                          (info.folder / "Quillmark.pdf").string(),
                                          (info.folder / "error.log").string()};
  EXPECT_EQ(expected, info.opened());
  EXPECT_TRUE(std::filesystem::exists(info.folder / "error.log")) << "created empty to be opened";
  EXPECT_EQ("", info.errorLog());
  EXPECT_EQ(QString::fromStdString(services::pageVersionText()), info.page->lblVersion1->text());
}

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
    info.page->lbl_internet->setText(c.internet);
    info.page->lbl_supportemail->setText(c.mail);
    info.page->lbl_supportemail_Click();
    info.page->lbl_internet_Click();
    EXPECT_EQ(c.expectedOpened, info.opened());
    if (!c.expectedOpened.empty()) continue;
    EXPECT_EQ(2u, info.alerts->shown.size());
    EXPECT_NE(std::string::npos, info.errorLog().find("lbl_internet_Click of Formular frm_mdic_info"));
    EXPECT_NE(std::string::npos, info.errorLog().find("lbl_supportemail_Click of Formular frm_mdic_info"));
    EXPECT_NE(std::string::npos, info.errorLog().find(c.internet));
  }
}

}  // namespace
}  // namespace qm::pages
