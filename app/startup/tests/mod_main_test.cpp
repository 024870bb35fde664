// The start: what Main reads, writes and holds, and which window it opens.
#include "app/startup/mod_main.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/services/program/tests/test_context.h"
#include "app/startup/exit_status.h"
#include "platform/process/named_mutex.h"
#include "platform/process/system_log.h"

namespace qm::startup {
namespace {

// The registry key the start registers the event source under; the one-shot test reads
// TypesSupported and EventMessageFile from it.
constexpr char kEventSourceKey[] =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\Quillmark";

// Records each window in the order it is asked for instead of showing it, and runs whileOpen at
// that moment; the three windows return 0, and the alert wait calls report first and returns the
// status it was given.
class FakeWindows : public StartupWindows {
 public:
  int showOneShot() override { return open("one-shot", 0); }
  int showScheduler() override { return open("scheduler", 0); }
  int showMainWindow() override { return open("main window", 0); }
  void showError(const std::string& text) override { opened.push_back("message box: " + text); }
  int reportAndWaitForAlerts(const std::function<void()>& report, int exitStatus) override {
    report();
    return open("waits for the alerts", exitStatus);
  }

  std::vector<std::string> opened;
  std::function<void()> whileOpen;  // runs while a window is shown

 private:
  int open(const std::string& window, int status) {
    opened.push_back(window);
    if (whileOpen) whileOpen();
    return status;
  }
};

// True when some open file description holds a lock on the file.
bool lockHeld(const std::filesystem::path& file) {
  // A missing file counts as not locked.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Tries a non-blocking exclusive flock on a description of its own; any failure is taken as a
  // lock held elsewhere, and the probe's own lock ends with close.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class MainStart : public ::testing::Test {
 protected:
  // request_ and windows_ persist between calls, so tests read back what Main parsed and opened;
  // tests that call start several times reuse the same context.
  int start(const std::vector<std::string>& arguments) { return Main(*context_, request_, arguments, windows_); }

  std::vector<std::string> eventTexts() const {
    std::vector<std::string> texts;
    for (const auto& entry : context_.log().entries) texts.push_back(entry.strings.empty() ? "" : entry.strings[0]);
    return texts;
  }

  std::filesystem::path folder() const { return context_.folder(); }

  services::TestContext context_;
  StartupRequest request_;
  FakeWindows windows_;
};

// The mutex's lock file must be locked while the window is open and free after Main returns; a
// start without arguments logs no event and sets no argument flag.
TEST_F(MainStart, WithoutArgumentsOpensTheMainWindowAndHoldsTheMutexMeanwhile) {
  const auto lockFile = platform::NamedMutex::lockFile(folder(), kMutexName);
  bool heldWhileOpen = false;
  windows_.whileOpen = [&] { heldWhileOpen = lockHeld(lockFile); };

  EXPECT_EQ(0, start({}));

  EXPECT_EQ(std::vector<std::string>{"main window"}, windows_.opened);
  EXPECT_TRUE(heldWhileOpen);
  EXPECT_FALSE(lockHeld(lockFile)) << "released when the start ends";
  EXPECT_TRUE(eventTexts().empty());
  EXPECT_FALSE(request_.hasarguments);
  EXPECT_FALSE(context_->runtime.mainwindowshown);
}

// The regional texts here are ";", "," and ":", and loading the options creates Quillmark.ini when
// it is missing.
TEST_F(MainStart, ReadsRegionalTextsAndFixesTheOptionFilePath) {
  start({});
  EXPECT_EQ(";", context_->startup.ListSeparator);
  EXPECT_EQ(",", context_->startup.DecimalSymbol);
  EXPECT_EQ(":", context_->startup.TimeSeparator);
  EXPECT_EQ((folder() / "Quillmark.ini").string(), context_->startup.optionfilepath);
  EXPECT_TRUE(std::filesystem::exists(folder() / "Quillmark.ini")) << "the load creates the option file";
}

TEST_F(MainStart, DebugSwitchUsesTheDebugOptionFileOnlyWhenItExists) {
  // The switch without a debug file keeps Quillmark.ini; "/DEBUG" and "--debug" are both accepted.
  start({"/DEBUG"});
  EXPECT_EQ((folder() / "Quillmark.ini").string(), context_->startup.optionfilepath);

  writeText(folder() / "QuillmarkDEBUG.ini", "[file]\nsourcepath=/debug/in\n");
  start({"--debug"});
  EXPECT_EQ((folder() / "QuillmarkDEBUG.ini").string(), context_->startup.optionfilepath);
  EXPECT_EQ("/debug/in", context_->options.sourcepath) << "the options come from that file";

  start({});
  EXPECT_EQ((folder() / "Quillmark.ini").string(), context_->startup.optionfilepath) << "not without the switch";
}

TEST_F(MainStart, MissingStartFileIsReportedAndTheProgramWaitsForTheAlert) {
  // The language file supplies the message text, so the error log can be matched exactly.
  writeText(folder() / "deutsch.lng", "[MSG]\nfilenotexist=Datei nicht gefunden:\n");
  const std::string missing = (folder() / "missing.qnd").string();
  std::size_t alertsWhileWaiting = 0;
  windows_.whileOpen = [&] { alertsWhileWaiting = context_.alerts().shown.size(); };

  EXPECT_EQ(kExitStartFileMissing, start({"/SOURCE:" + missing}));

  EXPECT_EQ(std::vector<std::string>{"waits for the alerts"}, windows_.opened);
  // The report runs before the wait, so the one alert is already shown while the wait is open.
  EXPECT_EQ(1u, alertsWhileWaiting);
  EXPECT_EQ(std::vector<std::string>{"Quillmark started via commands (Service:False)"}, eventTexts());
  EXPECT_NE(std::string::npos, context_.errorLog().find("Datei nicht gefunden: " + missing));
  ASSERT_EQ(1u, context_.alerts().shown.size());
}

// The service found the file just before; gone now, another run handled it.
TEST_F(MainStart, ServiceStartWritesItsEntriesAndTakesAFileGoneMeanwhileSilently) {
  const std::string missing = (folder() / "missing.qnd").string();
  // A start by the service with an empty subfolder: the missing file gives the exit status but no
  // error, window or alert.
  EXPECT_EQ(kExitStartFileMissing, start({"/STARTSFROMSERVICE", "/SOURCE:" + missing, "/SUBFOLDER:"}));

  EXPECT_EQ((std::vector<std::string>{"Quillmark start mainprocedure...",
                                       "Quillmark started via commands (Service:True)"}),
            eventTexts());
  EXPECT_EQ("", context_.errorLog());
  EXPECT_TRUE(windows_.opened.empty());
  EXPECT_TRUE(context_.alerts().shown.empty()) << "no window for a start by the service";
}

TEST_F(MainStart, ExistingStartFileRegistersTheEventSourceAndOpensTheOneShotForm) {
  const auto file = folder() / "run.qnd";
  writeText(file, "QN");

  // A /TARGET: switch with the start file as a plain argument: the one-shot form opens, and both
  // values are kept in the request.
  EXPECT_EQ(0, start({"/TARGET:/out/x", file.string()}));

  EXPECT_EQ(std::vector<std::string>{"one-shot"}, windows_.opened);
  EXPECT_EQ(file.string(), request_.startfile);
  EXPECT_EQ("/out/x", request_.cmdtargetname);
  // The event source is registered with 7 as TypesSupported and with the message file in the
  // program folder.
  EXPECT_EQ(std::optional<std::uint32_t>(7), context_->registry.fkt_reggetdword(kEventSourceKey, "TypesSupported"));
  EXPECT_EQ((folder() / "msg_dll.dll").string(),
            context_->registry.fkt_reggetstring(kEventSourceKey, "EventMessageFile"));
}

TEST_F(MainStart, AutostartOpensTheSchedulerOrReportsTheMissingSourceFolder) {
  writeText(folder() / "deutsch.lng", "[MSG]\nPathnotexist=Ordner fehlt:\n");
  // Autostart with a source folder that exists opens the scheduler.
  writeText(folder() / "Quillmark.ini", "[start]\nautostart=1\n[file]\nsourcepath=" + folder().string() + "\n");
  start({});
  EXPECT_EQ(std::vector<std::string>{"scheduler"}, windows_.opened);

  windows_.opened.clear();
  writeText(folder() / "Quillmark.ini", "[start]\nautostart=1\n[file]\nsourcepath=/no/such/folder\n");
  start({});
  // With the folder missing, the message box comes first and the main window opens after it; the
  // same text goes to the error log.
  EXPECT_EQ((std::vector<std::string>{"message box: Ordner fehlt: /no/such/folder", "main window"}), windows_.opened);
  EXPECT_NE(std::string::npos, context_.errorLog().find("Ordner fehlt: /no/such/folder"));
}

}  // namespace
}  // namespace qm::startup
