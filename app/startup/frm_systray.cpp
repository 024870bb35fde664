/*
 * The tray form of automatic operation. Timer ticks ask ScheduleTicks whether a scan is due.
 * startScan then runs the folder scan and the conversions on a worker QThread, and scanFinished
 * restores the idle icon and text. Menu, button, double-click and signal requests go through
 * request(). That acts at once when idle; during a scan it sets stopAfterFile_ and keeps the
 * strongest request in requested_ until the worker ends. load() must run first: it creates ticks_
 * and interrupts_ and starts the signal watch. ended_ and asking_ hold off ticks and requests.
 */
#include "app/startup/frm_systray.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <exception>

#include "app/engine/done_list/mod_comparestring.h"
#include "app/services/files/path_tests.h"
#include "app/services/forms/translate_form.h"
#include "app/services/program/program_context.h"
#include "app/services/program/program_name.h"
#include "app/services/reports/error_report.h"
#include "app/services/reports/event_log_gate.h"
#include "app/startup/automatic/folder_scan.h"
#include "app/startup/settings_password_gate.h"
#include "app/startup/tray/program_icon.h"

namespace qm::startup {
namespace {

constexpr std::int32_t kInformation = 2;
constexpr std::int32_t kWarning = 3;
constexpr auto kAnimationStep = std::chrono::milliseconds(500);
constexpr auto kSignalLook = std::chrono::milliseconds(100);
constexpr char kIdleToolTip[] = "Quillmark";

}  // namespace

frm_systray::frm_systray(services::ProgramContext& context, pages::PasswordPrompt& passwordPrompt, engine::ConvertMain convert,
                         std::function<void()> leaveAutomaticOperation, std::function<Clock::time_point()> now)
    : context_(context),
      passwordPrompt_(passwordPrompt),
      convert_(std::move(convert)),
      leave_(std::move(leaveAutomaticOperation)),
      now_(std::move(now)),
      eventLog_(*context.platformServices.systemLog, services::fkt_exename(context.program, false)),
      engine_([this](const std::string& text) { eventLog_.WriteLog(text, kWarning); }),
      mnu_systray_(new QMenu("--", this)),
      lbl_timer_(new QLabel(this)),
      standIn_(new QWidget(this, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowMinimizeButtonHint)),
      pic_standin_(new QLabel(standIn_)),
      lbl_standin_(new QLabel("Automatischer Betrieb: Quillmark wartet auf den nächsten Scan.", standIn_)) {
  setObjectName("frm_systray");
  setWindowTitle("Systray");
  setWindowIcon(programIcon());
  lbl_timer_->setObjectName("lbl_timer");

  auto* option = mnu_systray_->addAction("Optionen", this, &frm_systray::mnu_systray_option_Click);
  option->setObjectName("mnu_systray_option");
  mnu_systray_->addSeparator()->setObjectName("mnu_systray_sep1");
  auto* exit = mnu_systray_->addAction("Beenden", this, &frm_systray::mnu_systray_exit_Click);
  exit->setObjectName("mnu_systray_exit");

  standIn_->setObjectName("frm_systray_standin");
  standIn_->setWindowTitle("Quillmark");
  standIn_->setWindowIcon(programIcon());
  pic_standin_->setObjectName("pic_standin");
  pic_standin_->setPixmap(programIcon().pixmap(32, 32));
  lbl_standin_->setObjectName("lbl_standin");
  lbl_standin_->setWordWrap(true);
  lbl_standin_->setMinimumWidth(260);
  auto* cmd_option = new QPushButton("Optionen", standIn_);
  cmd_option->setObjectName("cmd_standin_option");
  connect(cmd_option, &QPushButton::clicked, this, &frm_systray::mnu_systray_option_Click);
  auto* cmd_exit = new QPushButton("Beenden", standIn_);
  cmd_exit->setObjectName("cmd_standin_exit");
  connect(cmd_exit, &QPushButton::clicked, this, &frm_systray::mnu_systray_exit_Click);
  auto* text = new QHBoxLayout;
  text->addWidget(pic_standin_, 0, Qt::AlignTop);
  text->addWidget(lbl_standin_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmd_option);
  buttons->addWidget(cmd_exit);
  auto* layout = new QVBoxLayout(standIn_);
  layout->addLayout(text);
  layout->addLayout(buttons);
  standIn_->installEventFilter(this);

  connect(&gSysTray_, &cls_SysTray::LButtonDblClk, this, &frm_systray::gSysTray_LButtonDblClk);
  gSysTray_.setContextMenu(mnu_systray_);
  connect(&apiTimer_, &QTimer::timeout, this, &frm_systray::sub_timeraction);
  tmr_run_.setInterval(kAnimationStep);
  connect(&tmr_run_, &QTimer::timeout, this, &frm_systray::tmr_run_Timer);
  signalWatch_.setInterval(kSignalLook);
  // Checks every 100 ms for a signal recorded by InterruptWatch and turns it into a Signal
  // request.
  connect(&signalWatch_, &QTimer::timeout, this, [this] {
    if (platform::InterruptWatch::noted() != 0) request(Request::Signal);
  });
}

// Asks the worker to stop after its current file and waits for it, so the thread never outlives
// the form.
frm_systray::~frm_systray() {
  if (worker_) {
    stopAfterFile_ = true;
    worker_->wait();
  }
  // Any end other than "Beenden" is treated as the system ending the service.
  if (!endedByUser_) writeServiceLine("Quillmark Service stopped via operating system {Terminate}");
}

bool frm_systray::eventFilter(QObject* watched, QEvent* event) {
  if (watched == standIn_ && event->type() == QEvent::Close) {
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool frm_systray::load() {
  QCoreApplication::processEvents();
  services::sub_translateform(context_, *this, context_.options.language);
  // Taken after translation, so it holds the translated waiting text that showActivity compares
  // against.
  idleText_ = lbl_standin_->text();
  services::sub_eventlog(context_, "Quillmark started.", kInformation);
  const std::string& source = context_.options.sourcepath;
  // Without a source folder, no tray, ticks or signal watch are set up, and the caller gets false.
  if (source.empty() || !services::fkt_direxists(source)) {
    services::sub_errorlog(context_,
                           "Quellordner ist nicht vorhanden. Das Scannen nach Dateien wird abgebrochen!!\r\n"
                           "Bitte Ändern Sie die Konfiguration.",
                           "");
    return false;
  }
  // Out of sight: the icon's double-click brings the form back for a moment.
  setGeometry(-1000, 0, 20, 27);
  gSysTray_.setSourceWindow(this);
  gSysTray_.ChangeIcon(programIcon());
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    gSysTray_.MinToSysTray();
  } else {
    hide();
    standIn_->show();
  }
  gSysTray_.ChangeToolTip(kIdleToolTip);
  interrupts_.emplace();
  signalWatch_.start();
  // The ticks start now, so a slot minute that has already passed at start does not scan.
  ticks_.emplace(now_());
  QCoreApplication::processEvents();
  sub_formLoad();
  return true;
}

// The options are read again at every call, so a change to the schedule takes effect at the next
// tick. The timer is restarted only when its period changed, since a restart would reset its
// countdown.
std::optional<automatic::Schedule> frm_systray::currentSchedule() {
  const auto& o = context_.options;
  auto schedule = automatic::Schedule::fromOptions(o.sheduler, o.day, o.hour, o.minute);
  if (!schedule) {
    apiTimer_.stop();
    services::sub_errorlog(context_, "sub_formLoad of Formular frm_systray", "");
    return std::nullopt;
  }
  const auto period = schedule->period();
  if (!period) {
    apiTimer_.stop();
  } else if (!apiTimer_.isActive() || apiTimer_.intervalAsDuration() != *period) {
    apiTimer_.start(*period);
  }
  return schedule;
}

void frm_systray::sub_formLoad() {
  currentSchedule();
  QCoreApplication::processEvents();
}

std::optional<std::chrono::milliseconds> frm_systray::timerPeriod() const {
  if (!apiTimer_.isActive()) return std::nullopt;
  return apiTimer_.intervalAsDuration();
}

void frm_systray::sub_timeraction() {
  // A tick during a scan is dropped, not queued; so is one while the
  // password prompt is up, whose answer may leave automatic operation.
  if (scanning() || asking_ || ended_) return;
  const auto now = now_();
  lbl_timer_->setText(QDateTime::fromSecsSinceEpoch(Clock::to_time_t(now)).toString("HH:mm:ss"));
  const auto schedule = currentSchedule();
  // ticks_ is empty until load() has run.
  if (!schedule || !ticks_ || !ticks_->due(*schedule, now)) return;
  startScan(*schedule);
}

void frm_systray::startScan(const automatic::Schedule& schedule) {
  tmr_run_.start();
  // Continuous operation would flood the log with one entry every few seconds.
  if (schedule.kind() != static_cast<int>(automatic::ScheduleKind::Continuous)) {
    eventLog_.WriteLog("Quillmark scan folder", kInformation);
  }
  const auto& o = context_.options;
  stopAfterFile_ = false;
  foundFiles_.clear();
  failedFiles_.clear();
  worker_ = QThread::create(
      [this, filetyp = o.filetyp, userPattern = o.filetypuserdef, source = o.sourcepath] {
        // If the scan reports false, no file is converted.
        if (!automatic::fkt_scansourcefolder(engine_, filetyp, userPattern, source, foundFiles_)) return;
        const std::string doneList = donelist::doneListPath(context_.program.folder);
        const donelist::DoneListErrorReport report = [this](const std::string& procedure) {
          services::sub_errorlog(context_, procedure, "", services::currentError(0));
        };
        for (const std::string& file : foundFiles_) {
          // Checked before each file, so a request waits at most for the conversion under way.
          if (stopAfterFile_) return;
          try {
            // The service's run may have converted the file since the scan.
            if (!automatic::stillToConvert(file, doneList, context_.options.binfilemodus, report)) continue;
            // Queued to the form's thread, because widgets must not be touched from the worker.
            QMetaObject::invokeMethod(this, [this, file] { showActivity(QString::fromStdString(file)); });
            convert_(file, automatic::fkt_readSubfolder(file, source), "", false);
          } catch (...) {
            failedFiles_.push_back(file);
          }
        }
      });
  worker_->setParent(this);
  // finished is emitted from the worker, so this slot runs queued on the form's thread.
  connect(worker_, &QThread::finished, this, &frm_systray::scanFinished);
  worker_->start();
}

void frm_systray::scanFinished() {
  // deleteLater, because this slot is running from the thread object's own signal.
  worker_->deleteLater();
  worker_ = nullptr;
  for (const std::string& file : failedFiles_) {
    services::sub_errorlog(context_, "sub_timeraction of Formular frm_systray", file);
  }
  tmr_run_.stop();
  gSysTray_.ChangeIcon(programIcon());
  pic_standin_->setPixmap(programIcon().pixmap(32, 32));
  showActivity(idleText_);
  gSysTray_.ChangeToolTip(kIdleToolTip);
  emit scanDone();
  // Reset before acting, so a request made during act's prompt starts afresh.
  const Request requested = std::exchange(requested_, Request::None);
  if (requested != Request::None) act(requested);
}

void frm_systray::showActivity(const QString& text) {
  // The idle tooltip is kIdleToolTip, not the idle text, so that text never becomes the tooltip.
  if (text != idleText_) gSysTray_.ChangeToolTip(text);
  lbl_standin_->setText(text);
}

void frm_systray::tmr_run_Timer() {
  const QIcon frame = runningIcon(animationIndex_);
  gSysTray_.ChangeIcon(frame);
  pic_standin_->setPixmap(frame.pixmap(32, 32));
  // Cycles through the frames 0 to kRunningFrameCount - 1.
  animationIndex_ = (animationIndex_ + 1) % kRunningFrameCount;
}

void frm_systray::mnu_systray_option_Click() { request(Request::Options); }

void frm_systray::mnu_systray_exit_Click() { request(Request::Exit); }

void frm_systray::gSysTray_LButtonDblClk() { request(Request::DoubleClick); }

void frm_systray::request(Request request) {
  if (ended_) return;
  // One prompt at a time; only the end of the session does not wait for it.
  if (asking_ && request != Request::Signal) return;
  if (!scanning()) {
    act(request);
    return;
  }
  // Never beside the running file: the options the password prompt and the
  // main window read may be reloaded by its conversion.
  stopAfterFile_ = true;
  // Requests are compared in enum order, and the greater is kept, so one deferred request survives
  // several clicks.
  if (request > requested_) requested_ = request;
}

void frm_systray::act(Request request) {
  switch (request) {
    case Request::None:
      return;
    case Request::Signal:
      endProgram(true);
      return;
    case Request::Exit:
      if (passwordAccepted()) endProgram(false);
      return;
    case Request::Options:
      if (passwordAccepted()) leaveAutomaticOperation();
      return;
    case Request::DoubleClick:
      if (passwordAccepted()) {
        leaveAutomaticOperation();
      } else if (ended_) {
        return;
      } else if (QSystemTrayIcon::isSystemTrayAvailable()) {
        gSysTray_.MinToSysTray();  // the double-click took the icon away
      } else {
        hide();
      }
      return;
  }
}

bool frm_systray::passwordAccepted() {
  // While asking_ is set, ticks and every request except a signal are dropped, even though events
  // keep running during the prompt.
  asking_ = true;
  const bool accepted = settingsPasswordAccepted(context_.options, passwordPrompt_);
  asking_ = false;
  // A signal may have ended automatic operation while the prompt was up.
  return accepted && !ended_;
}

void frm_systray::closeTray() {
  // Set first, so a tick or request arriving during teardown does nothing.
  ended_ = true;
  apiTimer_.stop();
  signalWatch_.stop();
  gSysTray_.RemoveFromSysTray();
  standIn_->hide();
}

void frm_systray::leaveAutomaticOperation() {
  closeTray();
  hide();
  writeServiceLine("Quillmark Service stopped via operating system {Unload}");
  // The interrupt watch ends with automatic operation.
  interrupts_.reset();
  if (leave_) leave_();
}

void frm_systray::endProgram(bool bySignal) {
  closeTray();
  // "Beenden" ends without the unload handler; a signal is the system ending it.
  endedByUser_ = !bySignal;
  if (bySignal) writeServiceLine("Quillmark Service stopped via operating system {Unload}");
  // The program ends with status 0 on both paths.
  emit programEnds(0);
}

void frm_systray::writeServiceLine(const std::string& text) {
  // The service lines are written only when the program was started from the service.
  if (context_.startup.STARTSFROMSERVICE) eventLog_.WriteLog(text, kInformation);
}

}  // namespace qm::startup
