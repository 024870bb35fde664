/*
 * Builds the information page's controls at fixed design positions inside one frame, fills the
 * version label on load, and opens help, the web site, a support mail or the error log through the
 * context's document opener. The two link captions are plain labels that an event filter turns
 * into clickable links on a left-button release. Each caption is checked against an anchored
 * pattern before it is opened. A caption that fails is written to the error log instead of being
 * opened.
 */
#include "app/pages/info_page/frm_mdic_info.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>

#include "app/controls/visual/b8_grad_line.h"
#include "app/controls/visual/b8_line.h"
#include "app/services/files/shell_execute.h"
#include "app/services/forms/translate_form.h"
#include "app/services/program/program_context.h"
#include "app/services/program/program_name.h"
#include "app/services/program/program_version.h"
#include "app/services/reports/error_report.h"
#include "platform/files/append_file.h"

namespace qm::pages {
namespace {

constexpr char kSupportAddress[] = "Brumholt Messtechnik GmbH, Hafenstrasse 12, 28217 Bremen";
constexpr char kSupportMail[] = "support@brumholt.example";
// Show mode handed to every shell open made by this page.
constexpr int kShowHidden = 0;

// Gives the label the look of a link (blue, underlined, right and top aligned, with a
// pointing-hand cursor); the click itself comes from eventFilter.
QLabel* linkLabel(const QString& caption, const char* name) {
  auto* label = new QLabel(caption);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignRight | Qt::AlignTop);
  label->setStyleSheet("color: #0000ff;");
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

}  // namespace

frm_mdic_info::frm_mdic_info(PageServices& services) : Page(services, "frm_mdic_info") {
  // Every control below is a child of fra_help and is placed in the same design units as the
  // frame.
  fra_help = place(new QWidget, this, 0, 0, 8055, 7920, "|BR");
  fra_help->setObjectName("fra_help");
  addFrame(*fra_help);

  b8GradLine6 = place(new controls::b8GradLine(services.context.screen), fra_help, 120, 240, 7695, 315, "|R-");
  b8GradLine6->setObjectName("b8GradLine6");
  QFont heading("Tahoma");
  heading.setPointSizeF(8.25);
  heading.setBold(true);
  b8GradLine6->setFont(heading);
  b8GradLine6->setColor1(controls::OleColor(0x9C5A1F));  // the maker's blue
  b8GradLine6->setColor2(controls::OleColor(0xFFFFFF));
  b8GradLine6->setForeColor(controls::OleColor(0xFFFFFF));
  b8GradLine6->setCaption("Information");

  b8Line7 = place(new controls::b8Line, fra_help, 120, 5040, 7692, 30, "|RB");
  b8Line7->setObjectName("b8Line7");
  lblVersion1 = place(new QLabel("Version"), fra_help, 240, 5280, 7455, 285, "|B-");
  lblVersion1->setObjectName("lblVersion");
  // The object name and the index property, not the member name, identify this label as lblVersion
  // index 1.
  lblVersion1->setProperty(services::kControlIndexProperty, 1);
  lbl_support = place(new QLabel(QString("Support:   ") + kSupportAddress), fra_help, 240, 5640, 7455, 285, "|B-");
  lbl_support->setObjectName("lbl_support");
  // Heightened with the page, the labels keep their text at the top.
  lblVersion1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbl_support->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbl_support->setWordWrap(true);
  lbl_supportemail = place(linkLabel(kSupportMail, "lbl_supportemail"), fra_help, 3840, 6240, 3855, 285, "|L-");
  lbl_internet = place(linkLabel(services::kMakerWebAddress, "lbl_internet"), fra_help, 3840, 6720, 3855, 285, "|LB");
  cmd_helpfile = place(new QPushButton("Hilfe"), fra_help, 240, 6840, 1815, 420, "|MC");
  cmd_helpfile->setObjectName("cmd_helpfile");
  cmd_viewerrorfile = place(new QPushButton("Error file"), fra_help, 240, 7440, 1815, 420, "|MC");
  cmd_viewerrorfile->setObjectName("cmd_viewerrorfile");

  addExtender(false);

  // QLabel has no click signal, so this page watches both labels' events through its own
  // eventFilter.
  lbl_internet->installEventFilter(this);
  lbl_supportemail->installEventFilter(this);
  connect(cmd_helpfile, &QPushButton::clicked, this, &frm_mdic_info::cmd_helpfile_Click);
  connect(cmd_viewerrorfile, &QPushButton::clicked, this, &frm_mdic_info::cmd_viewerrorfile_Click);
}

void frm_mdic_info::Form_Load() { lblVersion1->setText(QString::fromStdString(services::pageVersionText())); }

bool frm_mdic_info::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release counts as a click; whether the event is handled further is left to
  // Page::eventFilter in every case.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == lbl_internet) lbl_internet_Click();
    if (watched == lbl_supportemail) lbl_supportemail_Click();
  }
  return Page::eventFilter(watched, event);
}

void frm_mdic_info::lbl_internet_Click() {
  static const QRegularExpression web("^https?://\\S+$", QRegularExpression::CaseInsensitiveOption);
  const QString caption = lbl_internet->text();
  if (!web.match(caption).hasMatch()) {
    refuse("lbl_internet_Click of Formular frm_mdic_info", caption, "is no web address");
    return;
  }
  open(caption.toStdString());
}

void frm_mdic_info::lbl_supportemail_Click() {
  // One address: no blank, no further scheme, path, query or second address.
  static const QRegularExpression address("^[^\\s:/?,;@]+@[^\\s:/?,;@]+$");
  const QString caption = lbl_supportemail->text();
  // For example, "a@b" passes, but "a@b@c", "a@b, c@d" and "x:a@b" fail; a caption that passes
  // gets the mailto: prefix so that the opener starts a mail.
  if (!address.match(caption).hasMatch()) {
    refuse("lbl_supportemail_Click of Formular frm_mdic_info", caption, "is no mail address");
    return;
  }
  open("mailto:" + caption.toStdString());
}

void frm_mdic_info::cmd_helpfile_Click() {
  const services::ProgramContext& context = services_.context;
  // The help file is a PDF in the program folder named after fkt_exename's result, the same path
  // as the main window's Help item.
  open(context.program.folder + "/" + services::fkt_exename(context.program, false) + ".pdf");
}

void frm_mdic_info::cmd_viewerrorfile_Click() {
  const std::string path = services_.context.program.folder + "/error.log";
  // Appending an empty string creates error.log when it is missing and leaves an existing log's
  // content as it is, so the opener is not handed a missing file.
  platform::appendWhole(path, "");
  open(path);
}

// Every open on this page uses the "Open" verb, with empty parameters and an empty folder.
void frm_mdic_info::open(const std::string& target) const {
  services::fkt_shellexecute(*services_.context.platformServices.documentOpener, target, "Open", "", "",
                             kShowHidden);
}

void frm_mdic_info::refuse(const char* procedure, const QString& caption, const char* what) const {
  services::sub_errorlog(services_.context, procedure, "",
                         {services::kProgramError, services::kProgramErrorSource,
                          "\"" + caption.toStdString() + "\" " + what + "; it is not opened.", 0});
}

}  // namespace qm::pages
