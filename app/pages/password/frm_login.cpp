/*
 * Builds and runs the modal password dialog. The constructor lays out its widgets at twip
 * positions converted to pixels for the current screen. `load` then translates it, applies the
 * optional caption and masks the entry. The login button or Enter compares the entry with the
 * stored settings password and sets the unlocked flag. Close or Escape goes through `reject`,
 * which clears that flag.
 */
#include "app/pages/password/frm_login.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/controls/dialogs/close_button.h"
#include "app/controls/input/restrict_rules.h"
#include "app/controls/input/restrict_tb.h"
#include "app/pages/framework/artwork.h"
#include "app/services/forms/translate_form.h"
#include "app/services/helpers/twips.h"
#include "app/services/options/settings_protection.h"
#include "app/services/program/program_context.h"

namespace qm::pages {
namespace {

// The design size and places, in twips.
constexpr int kWidth = 5670;
// Each size and position below is multiplied out by `px` or `py`, so the layout scales with the
// screen's twips-per-pixel.
constexpr int kHeight = 1230;

}  // namespace

frm_login::frm_login(services::ProgramContext& context, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lbl_password(new QLabel("Password:", this)),
      txt_password(new QLineEdit(this)),
      lbl_status(new QLabel("Wrong password", this)),
      cmd_login(new QPushButton("&Login", this)),
      cmd_close(new QPushButton("&Close", this)),
      Image1(new QLabel(this)),
      context_(context),
      mask_(new controls::RestrictTB(this)) {
  setObjectName("frm_login");
  setWindowTitle("Login");
  setModal(true);
  const services::ScreenResolution& screen = context.screen;
  // `px` converts horizontal twips and `py` vertical ones, each rounded to the nearest pixel.
  const auto px = [&](int twips) { return qRound(services::fkt_twipstopixelsx(screen, twips)); };
  const auto py = [&](int twips) { return qRound(services::fkt_twipstopixelsy(screen, twips)); };
  setFixedSize(px(kWidth), py(kHeight));

  Image1->setObjectName("Image1");
  Image1->setPixmap(toolbarPicture(kImageLock));
  Image1->setGeometry(px(120), py(90), px(360), py(360));

  lbl_password->setObjectName("lbl_password");
  lbl_password->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbl_password->setGeometry(px(510), py(120), px(2400), py(330));

  txt_password->setObjectName("txt_password");
  txt_password->setEchoMode(QLineEdit::Password);
  txt_password->setStyleSheet("QLineEdit { lineedit-password-character: 35; }");  // "#"
  txt_password->setGeometry(px(3000), py(120), px(2520), py(330));

  lbl_status->setObjectName("lbl_status");
  lbl_status->setAlignment(Qt::AlignCenter);
  QFont bold = lbl_status->font();
  bold.setBold(true);
  lbl_status->setFont(bold);
  lbl_status->setStyleSheet("color: #ff0000;");
  lbl_status->setGeometry(px(120), py(690), px(2640), py(300));
  // Stays hidden until a wrong password has been tried.
  lbl_status->hide();

  cmd_login->setObjectName("cmd_login");
  cmd_login->setGeometry(px(2880), py(600), px(1260), py(420));
  cmd_close->setObjectName("cmd_close");
  cmd_close->setGeometry(px(4260), py(600), px(1260), py(420));
  // Enter in the entry logs in; no button takes it as the dialog's default.
  for (QPushButton* button : {cmd_login, cmd_close}) {
    // Without this, a button would act as the dialog's default and take Enter from the entry, so
    // `cmd_login_Click` could run twice or Close could be triggered instead.
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(cmd_login, &QPushButton::clicked, this, &frm_login::cmd_login_Click);
  connect(cmd_close, &QPushButton::clicked, this, &frm_login::reject);
  connect(txt_password, &QLineEdit::returnPressed, this, &frm_login::cmd_login_Click);
}

// Runs before the QDialog base destroys its child widgets, so the mask is removed while
// `txt_password` still exists.
frm_login::~frm_login() { delete mask_; }

void frm_login::load(const QString& caption) {
  // The caption is applied after translation so the translated text cannot overwrite it.
  services::sub_translateform(context_, *this, context_.options.language);
  if (!caption.isEmpty()) lbl_password->setText(caption);
  mask_->SetTB(txt_password, controls::kRestrictPrintable);
  // Turns off the window's own close command so the dialog can end only through Login, Close or
  // Escape.
  controls::EnableCloseButton(this, false);
  txt_password->setFocus();
}

void frm_login::cmd_login_Click() {
  // A match unlocks the settings and accepts the dialog. On a mismatch the dialog stays open with
  // the entry as typed and the red status line shown.
  if (services::passwordMatches(context_.options.settingspassword, txt_password->text().toStdString())) {
    context_.options.settingsunlocked = true;
    accept();
    return;
  }
  lbl_status->show();
}

// Reached from Close, Escape and the framework's own rejection, so every way out except a correct
// password leaves the settings locked.
void frm_login::reject() {
  context_.options.settingsunlocked = false;
  QDialog::reject();
}

}  // namespace qm::pages
