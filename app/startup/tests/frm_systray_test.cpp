// Automatic operation in the notification area, with a fake conversion and
// a scripted password prompt: what a due tick converts, the timer following
// the options, the password in front of the protected actions, and the end
// by "Beenden" or a signal while a file converts.
#include "app/startup/frm_systray.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "app/pages/tests/fake_password_prompt.h"
#include "app/services/options/settings_protection.h"
#include "app/services/program/tests/test_context.h"
#include "testsupport/eventually.h"

namespace qm::startup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The plain password; only its digest goes into the options, and the prompt's scripted entries are
// compared against it.
constexpr char kPassword[] = "Wehr7";

// The conversion entry as the form calls it: what it was given, and, when
// held, the first call waits until the test lets it go.
struct FakeConversion {
  // Guards calls, which the conversion appends to while the test reads it through seen(); the test
  // waits on started while the form is still scanning, so the two run on different threads.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> calls;  // source, subfolder
  bool held = false;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;

  // Checks that the form passes no target and asks for no interaction, records the source and
  // subfolder, and, when held, blocks the first call only, since started and release can each be
  // set just once.
  engine::ConvertMain function() {
    return [this](const std::string& source, const std::string& sub, const std::string& target, bool interactive) {
      EXPECT_TRUE(target.empty());
      EXPECT_FALSE(interactive);
      bool first = false;
      {
        const std::lock_guard lock(mutex);
        calls.emplace_back(source, sub);
        first = calls.size() == 1;
      }
      if (held && first) {
        started.set_value();
        released.wait();
      }
      return engine::ConvertOutcome{};
    };
  }
  // Returns a copy taken under the lock, so the test can compare it while the conversion may still
  // append.
  std::vector<std::pair<std::string, std::string>> seen() {
    const std::lock_guard lock(mutex);
    return calls;
  }
};

class FrmSystray : public ::testing::Test {
 protected:
  FrmSystray() {
    // The source folder lies inside the context's own folder, so each test starts with an empty
    // tree.
    source_ = fs::path(context_.folder()) / "in";
    fs::create_directories(source_);
    auto& o = context_->options;
    o.sourcepath = source_.string();
    // With kind 7 and minute "1", loadedForm's timer period is 60000 ms, as several tests expect.
    o.sheduler = 7;  // every minute: every tick scans
    o.minute = "1";
    o.filetyp = 1;
  }

  // A recorder file written long enough ago to be taken.
  fs::path settledFile(const fs::path& relative) {
    const fs::path path = source_ / relative;
    // Parent folders are created so that files can be placed in sub-folders; the content is just
    // the two bytes "QN".
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "QN";
    fs::last_write_time(path, fs::file_time_type::clock::now() - 1min);
    return path;
  }

  frm_systray& loadedForm() {
    // The form is kept in form_ so it lives for the whole test; the last callback counts each
    // leaving of automatic operation in left_.
    form_ = std::make_unique<frm_systray>(*context_, prompt_, conversion_.function(), [this] { ++left_; });
    EXPECT_TRUE(form_->load());
    return *form_;
  }

  // Each inner vector holds the scripted entries for one showing of the prompt, used in order of
  // the showings.
  void protectWithPassword(std::vector<std::vector<std::string>> showings) {
    context_->options.settingspassword = services::passwordDigest(kPassword);
    for (auto& entries : showings) prompt_.entries.push_back(std::move(entries));
  }

  static void runScan(frm_systray& form) {
    // The spy is created before the tick, so a scanDone emitted during the call is not missed; the
    // ASSERT only returns from this helper.
    QSignalSpy done(&form, &frm_systray::scanDone);
    form.sub_timeraction();
    ASSERT_TRUE(done.wait(testsupport::kPatienceMs));
  }

  long scanEntries() const {
    const auto texts = logTexts();
    // Counts log entries whose first string is exactly the scan text.
    return std::count(texts.begin(), texts.end(), "Quillmark scan folder");
  }

  std::vector<std::string> logTexts() const {
    std::vector<std::string> texts;
    // An entry without strings counts as an empty text, so there is one text for each entry.
    for (const auto& entry : context_.log().entries) texts.push_back(entry.strings.empty() ? "" : entry.strings[0]);
    return texts;
  }

  services::TestContext context_;
  fs::path source_;
  FakeConversion conversion_;
  pages::FakePasswordPrompt prompt_{context_->options};
  int left_ = 0;
  // Declared last, so it is destroyed first, before the conversion, prompt and context it refers
  // to.
  std::unique_ptr<frm_systray> form_;
};

TEST_F(FrmSystray, ADueTickConvertsEachFileOnceWithItsSubfolder) {
  // Three settled recordings at three depths, plus a text file that must not be converted; the
  // upper-case .QND is converted too.
  const fs::path deep = settledFile("plant1/line2/c.qnd");
  const fs::path sub = settledFile("plant1/b.QND");
  const fs::path top = settledFile("a.qnd");
  settledFile("notes.txt");
  frm_systray& form = loadedForm();

  runScan(form);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {deep.string(), "plant1/line2/"}, {sub.string(), "plant1/"}, {top.string(), ""}};
  EXPECT_EQ(expected, conversion_.seen()) << "sub-folders first, each file once";
  EXPECT_EQ("Quillmark", form.gSysTray().ToolTip()) << "idle again after the scan";
  EXPECT_EQ(1, scanEntries());
}

TEST_F(FrmSystray, ATickDuringAScanIsDropped) {
  settledFile("a.qnd");
  settledFile("b.qnd");
  conversion_.held = true;
  frm_systray& form = loadedForm();
  QSignalSpy done(&form, &frm_systray::scanDone);
  // The first file blocks in the conversion, so the two ticks below arrive while the scan is
  // running.
  form.sub_timeraction();
  conversion_.started.get_future().wait();

  form.sub_timeraction();
  form.sub_timeraction();
  conversion_.release.set_value();
  ASSERT_TRUE(done.wait(testsupport::kPatienceMs));
  QCoreApplication::processEvents();
  // The one scan still converts both files, and the dropped ticks add no scanDone; processEvents
  // lets any late scanDone arrive before the count.
  EXPECT_EQ(2u, conversion_.seen().size());
  EXPECT_EQ(1, done.count());
}

// Another scanner on the folder (the service) handled them since the scan.
TEST_F(FrmSystray, FilesGoneOrListedSinceTheScanArePassedOverSilently) {
  settledFile("a.qnd");
  const fs::path gone = settledFile("b.qnd");
  settledFile("c.qnd");
  settledFile("d.qnd");
  // List mode, so the form reads the done list below before each file.
  context_->options.binfilemodus = 2;
  conversion_.held = true;
  frm_systray& form = loadedForm();
  QSignalSpy done(&form, &frm_systray::scanDone);
  form.sub_timeraction();
  conversion_.started.get_future().wait();
  fs::remove(gone);
  // A done-list line naming c.qnd, in the "name    name\r\n" form the program writes, added while
  // a.qnd is held.
  std::ofstream(fs::path(context_->program.folder) / "sourcefiledb.dat", std::ios::binary) << "c.qnd    c.qnd\r\n";
  conversion_.release.set_value();
  ASSERT_TRUE(done.wait(testsupport::kPatienceMs));

  const auto seen = conversion_.seen();
  ASSERT_EQ(2u, seen.size());
  // b.qnd was deleted and c.qnd listed after the scan, so only a and d are converted, and no error
  // is logged for either.
  EXPECT_EQ((source_ / "a.qnd").string(), seen[0].first);
  EXPECT_EQ((source_ / "d.qnd").string(), seen[1].first);
  EXPECT_EQ("", context_.errorLog());
}

TEST_F(FrmSystray, ContinuousOperationWritesNoScanEntry) {
  context_->options.sheduler = 6;
  frm_systray& form = loadedForm();
  // Kind 6 ticks every 5000 ms, and its scans write no scan entry.
  EXPECT_EQ(5000ms, form.timerPeriod());
  runScan(form);
  runScan(form);
  EXPECT_EQ(0, scanEntries());
}

TEST_F(FrmSystray, TheTimerFollowsTheOptionsAtEachTick) {
  frm_systray& form = loadedForm();
  EXPECT_EQ(60000ms, form.timerPeriod());

  context_->options.minute = "15";  // as a conversion's reload of the options may leave it
  runScan(form);
  // The new minute value is read at the next tick: 15 × 60000 ms = 900000 ms.
  EXPECT_EQ(900000ms, form.timerPeriod());

  context_->options.sheduler = 9;
  form.sub_timeraction();
  EXPECT_EQ(std::nullopt, form.timerPeriod()) << "a kind outside 0 to 7 never ticks";

  context_->options.sheduler = 1;
  // An hour value this large stops the timer and logs an error naming sub_formLoad.
  context_->options.hour = "70000";
  form.sub_timeraction();
  EXPECT_EQ(std::nullopt, form.timerPeriod());
  EXPECT_NE(std::string::npos, context_.errorLog().find("sub_formLoad of Formular frm_systray"));
}

TEST_F(FrmSystray, AMissingSourceFolderIsReportedAndNothingRuns) {
  // An empty source path and a folder that does not exist are both refused in the same way.
  for (const std::string& missing : {std::string(), (source_ / "gone").string()}) {
    SCOPED_TRACE(missing);
    context_->options.sourcepath = missing;
    frm_systray form(*context_, prompt_, conversion_.function(), {});
    EXPECT_FALSE(form.load());
    EXPECT_EQ(std::nullopt, form.timerPeriod());
    EXPECT_FALSE(form.standIn().isVisible());
    EXPECT_NE(std::string::npos, context_.errorLog().find("Quellordner ist nicht vorhanden."));
  }
}

TEST_F(FrmSystray, AWrongPasswordKeepsTheSchedule) {
  // One refused showing each for "Optionen", "Beenden" and the double-click; the middle showing
  // has no entries.
  protectWithPassword({{"falsch"}, {}, {"falsch"}});
  frm_systray& form = loadedForm();
  QSignalSpy end(&form, &frm_systray::programEnds);

  form.mnu_systray_option_Click();
  form.mnu_systray_exit_Click();
  form.gSysTray_LButtonDblClk();
  EXPECT_EQ(3u, prompt_.captions.size());
  EXPECT_EQ(0, left_);
  EXPECT_EQ(0, end.count());
  EXPECT_EQ(60000ms, form.timerPeriod());
  EXPECT_TRUE(form.standIn().isVisible()) << "no notification area here: the stand-in stays";

  settledFile("a.qnd");
  runScan(form);
  EXPECT_EQ(1u, conversion_.seen().size()) << "the schedule goes on";
}

// Where there is no notification area the stand-in is the only way back
// (the main window may be hidden): a close from the window manager is refused.
TEST_F(FrmSystray, TheStandInStaysOpen) {
  frm_systray& form = loadedForm();
  ASSERT_TRUE(form.standIn().isVisible());
  // close() returns false because the close is refused.
  EXPECT_FALSE(form.standIn().close());
  EXPECT_TRUE(form.standIn().isVisible());
}

TEST_F(FrmSystray, TheRightPasswordLeavesAutomaticOperation) {
  // A single showing: the wrong entry first, then the right one, which leaves automatic operation.
  protectWithPassword({{"falsch", kPassword}});
  frm_systray& form = loadedForm();
  form.mnu_systray_option_Click();
  EXPECT_EQ(1, left_);
  EXPECT_EQ(std::nullopt, form.timerPeriod());
  EXPECT_FALSE(form.standIn().isVisible());
  form.sub_timeraction();
  EXPECT_FALSE(form.scanning()) << "left: no tick scans any more";
}

// The prompt as the user meets it: the timer and the session go on while it is up.
class PromptWithEvents : public pages::PasswordPrompt {
 public:
  void show(const std::string&) override {
    during();
    options->settingsunlocked = true;
  }
  std::function<void()> during;
  services::OptionFileSettings* options = nullptr;
};

TEST_F(FrmSystray, NothingStartsWhileThePasswordPromptIsUp) {
  settledFile("a.qnd");
  context_->options.settingspassword = services::passwordDigest(kPassword);
  PromptWithEvents prompt;
  prompt.options = &context_->options;
  int left = 0;
  frm_systray form(*context_, prompt, conversion_.function(), [&] { ++left; });
  ASSERT_TRUE(form.load());
  QSignalSpy end(&form, &frm_systray::programEnds);

  // A tick while the prompt is up must not start a scan, even though the prompt then unlocks and
  // the form leaves.
  prompt.during = [&] { form.sub_timeraction(); };
  form.mnu_systray_option_Click();
  EXPECT_EQ(1, left);
  EXPECT_FALSE(form.scanning()) << "no scan beside the main window";

  // A signal while the prompt is up ends the program; the answer then counts for nothing.
  frm_systray second(*context_, prompt, conversion_.function(), [&] { ++left; });
  ASSERT_TRUE(second.load());
  QSignalSpy secondEnd(&second, &frm_systray::programEnds);
  // The signal ends the second form while its prompt is still up; the unlock that follows does not
  // leave, so left stays at 1. The ASSERT only returns from this lambda.
  prompt.during = [&] {
    ::raise(SIGTERM);
    ASSERT_TRUE(secondEnd.wait(testsupport::kPatienceMs));
  };
  second.gSysTray_LButtonDblClk();
  EXPECT_EQ(1, left) << "ended, not left";
  EXPECT_EQ(1, secondEnd.count());
  EXPECT_TRUE(conversion_.seen().empty());
}

TEST_F(FrmSystray, ExitDuringAScanEndsAfterTheRunningFile) {
  settledFile("a.qnd");
  settledFile("b.qnd");
  conversion_.held = true;
  frm_systray& form = loadedForm();
  QSignalSpy end(&form, &frm_systray::programEnds);
  form.sub_timeraction();
  conversion_.started.get_future().wait();

  // "Beenden" while the first file is held: no programEnds yet and no prompt; after the release
  // the program ends with status 0 and b.qnd is never converted.
  form.mnu_systray_exit_Click();
  QCoreApplication::processEvents();
  EXPECT_EQ(0, end.count()) << "the running file is not cut off";
  EXPECT_TRUE(prompt_.captions.empty()) << "no prompt beside the running file";

  conversion_.release.set_value();
  ASSERT_TRUE(end.wait(testsupport::kPatienceMs));
  EXPECT_EQ(0, end.at(0).at(0).toInt());
  EXPECT_EQ(1u, conversion_.seen().size()) << "the other file waits for a later scan";
}

TEST_F(FrmSystray, OptionsDuringAScanAskOnceTheFileIsFinished) {
  settledFile("a.qnd");
  settledFile("b.qnd");
  conversion_.held = true;
  protectWithPassword({{"falsch"}});
  frm_systray& form = loadedForm();
  QSignalSpy done(&form, &frm_systray::scanDone);
  form.sub_timeraction();
  conversion_.started.get_future().wait();

  // The click waits for the file: the prompt is only shown after the release, the one wrong entry
  // refuses, and the 60000 ms schedule stays.
  form.mnu_systray_option_Click();
  EXPECT_TRUE(prompt_.captions.empty());
  conversion_.release.set_value();
  ASSERT_TRUE(done.wait(testsupport::kPatienceMs));
  EXPECT_EQ(1u, prompt_.captions.size());
  EXPECT_EQ(0, left_);
  EXPECT_EQ(60000ms, form.timerPeriod()) << "refused: the schedule goes on";
}

// SIGTERM and SIGINT end as "Beenden" does, without asking; the service's
// lines are written for them alone, and only when the service started the program.
TEST_F(FrmSystray, ASignalEndsWithoutAskingAndOnlyItWritesTheServiceLines) {
  const std::string unload = "Quillmark Service stopped via operating system {Unload}";
  const std::string terminate = "Quillmark Service stopped via operating system {Terminate}";
  struct Case {
    bool fromService;
    bool bySignal;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {true, true, {unload, terminate}},
      {true, false, {}},
      {false, true, {}},
  };
  // No scripted entries, so in the signal case the empty captions show that no prompt was shown.
  protectWithPassword({});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "service " << c.fromService << ", signal " << c.bySignal);
    context_->startup.STARTSFROMSERVICE = c.fromService;
    context_.log().entries.clear();
    prompt_.captions.clear();
    {
      frm_systray& form = loadedForm();
      QSignalSpy end(&form, &frm_systray::programEnds);
      if (c.bySignal) {
        ::raise(SIGTERM);
        ASSERT_TRUE(end.wait(testsupport::kPatienceMs));
        EXPECT_TRUE(prompt_.captions.empty());
      } else {
        // Without a password "Beenden" ends at once and synchronously; the password is set again
        // below for the next case.
        context_->options.settingspassword.clear();
        form.mnu_systray_exit_Click();
        ASSERT_EQ(1, end.count());
      }
      EXPECT_EQ(0, end.at(0).at(0).toInt());
      // The form is destroyed before the log is read for the stopped-via lines.
      form_.reset();
      context_->options.settingspassword = services::passwordDigest(kPassword);
    }
    std::vector<std::string> lines;
    for (const std::string& text : logTexts()) {
      if (text.find("stopped via") != std::string::npos) lines.push_back(text);
    }
    EXPECT_EQ(c.lines, lines);
  }
}

}  // namespace
}  // namespace qm::startup
