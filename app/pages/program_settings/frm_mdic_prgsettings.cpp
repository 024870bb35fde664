/*
 * Drives the program settings page. The constructor places every widget in one frame and wires
 * them to their handlers. `Form_Load` fills the language menu, reads the service's state and the
 * time-out from the option file, and applies the input masks. Service buttons always re-read the
 * service state before acting. Start and stop refresh later through a single-shot timer so the
 * window is not held up. Password changes go through the password prompt, whose outcome is read
 * back from `context.options.settingsunlocked`.
 */
#include "app/pages/program_settings/frm_mdic_prgsettings.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "app/controls/input/restrict_rules.h"
#include "app/controls/input/restrict_tb.h"
#include "app/controls/visual/b8_grad_line.h"
#include "app/pages/framework/artwork.h"
#include "app/pages/framework/caption_bar.h"
#include "app/services/forms/translate_form.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/options/option_file.h"
#include "app/services/program/nt_service_control.h"
#include "app/services/program/program_context.h"
#include "platform/service_control/service_control.h"

namespace qm::pages {
namespace {

// Every language choice in the menu carries this object name, so `ChargeMenu` can find and remove
// the old choices before adding new ones.
constexpr char kChoiceName[] = "MNtranslateChoice";
constexpr char kChoiceFileProperty[] = "languageFile";
// How long a start or stop is given before the buttons show its outcome.
constexpr int kServiceSettleMs = 1000;


// The label has no parent yet; `place` puts it into the frame.
QLabel* picture(int image, const char* name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setPixmap(toolbarPicture(image));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

frm_mdic_prgsettings::frm_mdic_prgsettings(PageServices& services)
    : Page(services, "frm_mdic_prgsettings"),
      restrict_(new controls::RestrictTB(this)),
      restrictTimeout_(new controls::RestrictTB(this)),
      serviceRefresh_(new QTimer(this)) {
  const services::ScreenResolution& screen = services.context.screen;
  // Coordinates and sizes are given in twips, as in the rest of this page.
  fra_settings = place(new QWidget, this, 0, 0, 8055, 5640, "|BR");
  fra_settings->setObjectName("fra_settings");
  addFrame(*fra_settings);

  b8GradLine5 = place(captionBar(screen, "b8GradLine5", "Sprache"), fra_settings, 120, 240, 7695, 315, "|R-");
  Image3 = place(picture(kImageLanguage, "Image3"), fra_settings, 240, 720, 480, 480);
  cmd_language = place(new QPushButton("Spr&ache wählen"), fra_settings, 5760, 720, 2055, 420, "|L-");
  cmd_language->setObjectName("cmd_language");

  b8GradLine2 = place(captionBar(screen, "b8GradLine2", "Zugriffsschutz"), fra_settings, 120, 1680, 7695, 315, "|R-");
  Image1 = place(picture(kImageLock, "Image1"), fra_settings, 240, 2160, 480, 480);
  cbx_protection = place(new QCheckBox("protect program control"), fra_settings, 960, 2160, 4800, 300);
  cbx_protection->setObjectName("cbx_protection");
  lbl_password = place(new QLabel("Password:"), fra_settings, 960, 2700, 1440, 300);
  lbl_password->setObjectName("lbl_password");
  lbl_password->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbl_password->setEnabled(false);
  txt_password = place(new QLineEdit, fra_settings, 2520, 2670, 3120, 345, "|R-");
  txt_password->setObjectName("txt_password");
  txt_password->setEchoMode(QLineEdit::Password);
  txt_password->setStyleSheet("QLineEdit { lineedit-password-character: 35; }");  // "#"
  txt_password->setEnabled(false);
  lbl_oldpassword = place(new QLabel("altes/aktuelles Password"), fra_settings, 960, 3120, 3000, 300);
  lbl_oldpassword->setObjectName("lbl_oldpassword");
  lbl_oldpassword->hide();
  cmd_saveprotection = place(new QPushButton("Speichern"), fra_settings, 5760, 2640, 2055, 420, "|L-");
  cmd_saveprotection->setObjectName("cmd_saveprotection");
  cmd_saveprotection->setEnabled(false);

  b8GradLine1 = place(captionBar(screen, "b8GradLine1", "Dienst"), fra_settings, 120, 3960, 7695, 315, "|R-");
  cmd_serviceInstall = place(new QPushButton("Install"), fra_settings, 960, 4440, 2775, 420);
  cmd_serviceInstall->setObjectName("cmd_serviceInstall");
  cmd_serviceStart = place(new QPushButton("Start"), fra_settings, 3840, 4440, 2775, 420);
  cmd_serviceStart->setObjectName("cmd_serviceStart");
  lbl_timeout = place(new QLabel("timeout"), fra_settings, 960, 5040, 1440, 300);
  lbl_timeout->setObjectName("lbl_timeout");
  lbl_timeout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Kept at its width: widened with the page, it would cover the unit beside it.
  txt_timeoutcountsec = place(new QLineEdit("460"), fra_settings, 2520, 5010, 1215, 345);
  txt_timeoutcountsec->setObjectName("txt_timeoutcountsec");
  txt_timeoutcountsec->setAlignment(Qt::AlignCenter);
  // The filter lets the page see the time-out box losing focus; see `eventFilter`.
  txt_timeoutcountsec->installEventFilter(this);
  lbl_sec = place(new QLabel("sec."), fra_settings, 3840, 5040, 720, 300);
  lbl_sec->setObjectName("lbl_sec");
  // A single shot, restarted by each start or stop, gives one refresh a second after the last
  // click.
  serviceRefresh_->setSingleShot(true);
  serviceRefresh_->setInterval(kServiceSettleMs);

  MNtranslate = new QMenu("&Language", this);
  MNtranslate->setObjectName("MNtranslate");
  // Design-time placeholder with index 0. `ChargeMenu` removes it as soon as any language file is
  // found.
  auto* design = MNtranslate->addAction("#");
  design->setObjectName(kChoiceName);
  design->setProperty(services::kControlIndexProperty, 0);
  MNtranslateSep = MNtranslate->addSeparator();
  MNtranslateSep->setObjectName("MNtranslateSep");
  MNtranslateSep->setText("-");
  // Stays below the separator; language choices are always inserted above it.
  MNtranslateOther = MNtranslate->addAction("&Other", this, &frm_mdic_prgsettings::MNtranslateOther_Click);
  MNtranslateOther->setObjectName("MNtranslateOther");

  addExtender(true);

  connect(cmd_language, &QPushButton::clicked, this, &frm_mdic_prgsettings::cmd_language_Click);
  connect(cbx_protection, &QCheckBox::toggled, this, &frm_mdic_prgsettings::cbx_protection_Click);
  connect(txt_password, &QLineEdit::textChanged, this, &frm_mdic_prgsettings::txt_password_Change);
  connect(txt_password, &QLineEdit::returnPressed, this, &frm_mdic_prgsettings::txt_password_Enter);
  connect(cmd_saveprotection, &QPushButton::clicked, this, &frm_mdic_prgsettings::cmd_saveprotection_Click);
  connect(cmd_serviceInstall, &QPushButton::clicked, this, &frm_mdic_prgsettings::cmd_serviceInstall_Click);
  connect(cmd_serviceStart, &QPushButton::clicked, this, &frm_mdic_prgsettings::cmd_serviceStart_Click);
  connect(serviceRefresh_, &QTimer::timeout, this, &frm_mdic_prgsettings::RefreshServiceButtons);
}

void frm_mdic_prgsettings::Form_Load() {
  // Fills the menu first, then sets the service buttons from the current service state, then masks
  // the password entry.
  ChargeMenu();
  RefreshServiceButtons();
  restrict_->SetTB(txt_password, controls::kRestrictPrintable);
  // Checked whenever a password protects the settings, entered or not:
  // leaving the box unchecked would read as a removal.
  if (!services_.context.options.settingspassword.empty()) cbx_protection->setChecked(true);
  // The stored value replaces the design default "460" even when the key is empty.
  services::clsINI ini(services_.context.program);
  ini.setINIFile(services_.context.startup.optionfilepath);
  txt_timeoutcountsec->setText(QString::fromStdString(ini.GetKeyValue("service", "timeoutcountsec")));
  // Masked from here on: a pasted text goes through the mask as well.
  restrictTimeout_->SetTB(txt_timeoutcountsec, controls::kRestrictDigits);
}

bool frm_mdic_prgsettings::eventFilter(QObject* watched, QEvent* event) {
  // Not every Qt release reports an unchanged text losing the focus as
  // finished editing; the focus itself always goes.
  if (watched == txt_timeoutcountsec && event->type() == QEvent::FocusOut) txt_timeoutcountsec_LostFocus();
  // The event is always passed on, so the box still gets its normal focus handling.
  return Page::eventFilter(watched, event);
}

// Called on every focus loss. The value is written as typed, and savetogglesvc=1 is always stored
// with it.
void frm_mdic_prgsettings::txt_timeoutcountsec_LostFocus() {
  services::clsINI ini(services_.context.program);
  ini.setINIFile(services_.context.startup.optionfilepath);
  ini.CreateKeyValue("service", "timeoutcountsec", txt_timeoutcountsec->text().toStdString());
  ini.CreateKeyValue("file", "savetogglesvc", "1");
}

bool frm_mdic_prgsettings::RefreshServiceButtons() {
  services::ProgramContext& context = services_.context;
  // Any non-zero result counts as "not installed". The state is then set to unknown, and only
  // Install is offered.
  if (services::fkt_queryserviceconfig(context) != 0) {
    serviceInstalled_ = false;
    serviceState_ = platform::service_state::kUnknown;
    cmd_serviceInstall->setText("Install Service");
    cmd_serviceInstall->setEnabled(true);
    cmd_serviceStart->setEnabled(false);
    return false;
  }
  serviceInstalled_ = true;
  cmd_serviceInstall->setText("Uninstall Service");
  serviceState_ = services::fkt_getservicestatus(context);
  // A stopped service can be started or uninstalled. A running one can only be stopped, which
  // keeps Uninstall off until it has stopped.
  switch (serviceState_) {
    case platform::service_state::kStopped:
      cmd_serviceInstall->setEnabled(true);
      cmd_serviceStart->setText("Start Service");
      cmd_serviceStart->setEnabled(true);
      break;
    case platform::service_state::kRunning:
      cmd_serviceInstall->setEnabled(false);
      cmd_serviceStart->setText("Stop Service");
      cmd_serviceStart->setEnabled(true);
      break;
    default:  // on its way: nothing to press until it gets there
      cmd_serviceInstall->setEnabled(false);
      cmd_serviceStart->setEnabled(false);
  }
  return true;
}

void frm_mdic_prgsettings::cmd_serviceInstall_Click() {
  // Re-reads the service first, so the choice between install and remove follows the real state
  // rather than the buttons' last refresh; a disabled button means there is nothing to do.
  RefreshServiceButtons();
  if (!cmd_serviceInstall->isEnabled()) return;
  // Disabled for the duration of the blocking call so a second click cannot start another
  // operation.
  cmd_serviceInstall->setEnabled(false);
  if (serviceInstalled_) {
    reportService("remove", services::fkt_removeservice(services_.context));
  } else {
    reportService("install", services::fkt_installservice(services_.context));
  }
  // Install and remove are refreshed at once, unlike start and stop, which wait for the timer.
  RefreshServiceButtons();
}

void frm_mdic_prgsettings::cmd_serviceStart_Click() {
  // As with Install, the state is read fresh. The start button is enabled only for a stopped or
  // running service, so one of the two branches below always applies.
  RefreshServiceButtons();
  if (!cmd_serviceStart->isEnabled()) return;
  cmd_serviceInstall->setEnabled(false);
  cmd_serviceStart->setEnabled(false);
  if (serviceState_ == platform::service_state::kRunning) {
    reportService("stop", services::fkt_stopservice(services_.context));
  } else if (serviceState_ == platform::service_state::kStopped) {
    reportService("start", services::fkt_startservice(services_.context));
  }
  // The refresh comes a second later through the timer, which re-enables the buttons for whatever
  // state the service has reached by then.
  serviceRefresh_->start();
}

void frm_mdic_prgsettings::reportService(const char* operation, int result) const {
  // A result of 0 means success and shows nothing. For example, remove returning 5 shows "Service
  // remove: error 5".
  if (result != 0) setStatus(QString("Service %1: error %2").arg(QString::fromLatin1(operation)).arg(result));
}

void frm_mdic_prgsettings::ChargeMenu() {
  try {
    // Only regular files matching "*.lng" in the program folder, in any letter case.
    QStringList files = QDir(QString::fromStdString(services_.context.program.folder))
                            .entryList({"*.lng"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // With no files, the existing items stay, including the "#" placeholder on first load.
    if (files.isEmpty()) return;
    // `actions()` returns a copy of the list, so removing and deleting while looping does not
    // disturb the loop.
    for (QAction* action : MNtranslate->actions()) {
      if (action->objectName() == kChoiceName) {
        MNtranslate->removeAction(action);
        delete action;
      }
    }
    // Each file gets its position as the control index. For example, files a.lng and b.lng get 0
    // and 1.
    for (int i = 0; i < files.size(); ++i) {
      auto* choice = new QAction(files[i], MNtranslate);
      choice->setObjectName(kChoiceName);
      choice->setProperty(services::kControlIndexProperty, i);
      // The file name is the item's data: a translated caption never names the file.
      choice->setProperty(kChoiceFileProperty, files[i]);
      // Copied so each lambda holds its own file name after the loop moves on.
      const QString file = files[i];
      connect(choice, &QAction::triggered, this, [this, file] { MNtranslateChoice_Click(file); });
      // Inserting before the separator keeps the language files in sorted order above "Other".
      MNtranslate->insertAction(MNtranslateSep, choice);
    }
  } catch (...) {
    // The menu stays as it was.
  }
}

void frm_mdic_prgsettings::cmd_language_Click() { MNtranslate->popup(QCursor::pos()); }

void frm_mdic_prgsettings::MNtranslateChoice_Click(const QString& file) {
  // Translates this page from the chosen file's full path in the program folder. `ChargeMenu` then
  // rebuilds the choices from the folder's files.
  services::sub_translateform(services_.context, *this,
                              services_.context.program.folder + "/" + file.toStdString());
  ChargeMenu();
  setWindowTitle(QString());
  fkt_saveoption();
}

void frm_mdic_prgsettings::fkt_saveoption() {
  // Stores `options.language` as it stands after the translation, under [file] language.
  services::fkt_saveoption(services_.context, {{"file", "language", services_.context.options.language}});
}

void frm_mdic_prgsettings::MNtranslateOther_Click() {
  services_.prompter.MsgBox("Translate this file \r\n\r\n" + services_.context.options.language +
                                "\r\n\r\nand save it in the application folder like this: \r\n"
                                "your country's name .LNG\r\n\r\nIt will apear in the translate menu",
                            vbInformation, "");
}

void frm_mdic_prgsettings::cbx_protection_Click() {
  // Bound to `toggled`, so this also runs when the box is changed from code. `Form_Load` checking
  // the box enables the entry this way, and the reverts in the protection save land here too.
  const bool checked = cbx_protection->isChecked();
  txt_password->setEnabled(checked);
  lbl_password->setEnabled(checked);
  // Unchecking while a password is set starts the removal at once, which asks for the current
  // password.
  if (!checked && !services_.context.options.settingspassword.empty()) cmd_saveprotection_Click();
}

void frm_mdic_prgsettings::txt_password_Change(const QString& text) {
  // The `clear()` in the protection save also arrives here when the box held text, so after a save
  // `passwordEdited` is set and the save button is off.
  services_.passwordEdited = true;
  cmd_saveprotection->setEnabled(!text.isEmpty());
}

void frm_mdic_prgsettings::txt_password_Enter() {
  // Enter on an empty entry does nothing, matching the disabled save button.
  if (!txt_password->text().isEmpty()) cmd_saveprotection_Click();
}

bool frm_mdic_prgsettings::promptUnlocks(const QString& caption) {
  // The prompt's result is read from the shared unlocked flag rather than returned by `show`.
  services_.passwordPrompt.show(caption.toStdString());
  return services_.context.options.settingsunlocked;
}

}  // namespace qm::pages
