#include "app/pages/start_page/frm_mdic_home.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>

#include "app/controls/visual/b8_grad_line.h"
#include "app/controls/visual/b8_line.h"
#include "app/pages/framework/settings_paths.h"
#include "app/services/forms/translate_form.h"
#include "app/services/program/program_context.h"
#include "app/services/program/program_version.h"

namespace qm::pages {
namespace {

// setPointSizeF keeps fractional sizes such as 20.25, which an integer point size would round.
QFont tahoma(double points) {
  QFont font("Tahoma");
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

// Both description labels share one object name; the index property tells them apart, making them
// lbl_convertindex(0) and lbl_convertindex(1).
QLabel* wrappedLabel(const QString& text, int index) {
  auto* label = new QLabel(text);
  label->setObjectName("lbl_convertindex");
  label->setProperty(services::kControlIndexProperty, index);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

frm_mdic_home::frm_mdic_home(PageServices& services) : Page(services, "frm_mdic_home") {
  const services::ScreenResolution& screen = services.context.screen;
  fra_home = place(new QWidget, this, 0, 0, 8055, 8000, "|BR");
  fra_home->setObjectName("fra_home");
  addFrame(*fra_home);

  lbl_appname = place(new controls::b8GradLine(screen), fra_home, 30, 240, 7785, 735, "|R-");
  lbl_appname->setObjectName("lbl_appname");
  lbl_appname->setFont(tahoma(24));
  lbl_appname->setColor1(controls::OleColor(0x9C5A1F));  // the maker's blue
  lbl_appname->setColor2(controls::OleColor(0xFFFFFF));
  lbl_appname->setForeColor(controls::OleColor(0xFFFFFF));
  lbl_appname->setCaption("Quillmark");

  lbl_convertindex0 = place(
      wrappedLabel("Dieses Programm konvertiert Display Data Files (.vds) und Display Event Dateien (.vev) der "
                   "Brumholt papierlosen Datenrekorder Vel100 / Vel200 und Brisk100 in die Windows Dateiformate "
                   "ASCII (.csv), MS Excel (.xls).",
                   0),
      fra_home, 360, 1440, 7335, 900, "|R-");
  lbl_convertindex1 = place(
      wrappedLabel("Zusätzlich kann eine Excel Vorlage mit weiteren Analysemöglichkeiten definiert werden.", 1),
      fra_home, 360, 2400, 7335, 600, "|R-");

  b8Line1 = place(new controls::b8Line, fra_home, 120, 4080, 7692, 30, "|R-");
  b8Line1->setObjectName("b8Line1");
  lbl_patherrors = place(new controls::b8GradLine(screen), fra_home, 30, 4680, 7850, 735, "|R-");
  lbl_patherrors->setObjectName("lbl_patherrors");
  lbl_patherrors->setFont(tahoma(20.25));
  lbl_patherrors->setColor1(controls::OleColor(0x00FFFF));  // yellow
  lbl_patherrors->setColor2(controls::OleColor(0xC0FFFF));  // light yellow
  lbl_patherrors->setForeColor(controls::OleColor(0x0000FF));  // red
  lbl_patherrors->setCaption("Bitte alle roten Felder prüfen!");
  // The banner stays hidden until sub_checkallpath finds a missing path.
  lbl_patherrors->hide();
  b8Line8 = place(new controls::b8Line, fra_home, 120, 6360, 7692, 30, "|R-");
  b8Line8->setObjectName("b8Line8");

  lblDescription = place(new QLabel("Beschreibung"), fra_home, 480, 6720, 7215, 285, "|R-");
  lblDescription->setObjectName("lblDescription");
  // The description label stays hidden even though Form_Load still sets its text.
  lblDescription->hide();
  lblVersion0 = place(new QLabel("Version"), fra_home, 480, 7080, 7215, 285, "|R-");
  // The object name and index, not the member's name, identify this label, as lblVersion(0).
  lblVersion0->setObjectName("lblVersion");
  lblVersion0->setProperty(services::kControlIndexProperty, 0);
  lblcopyright = place(new QLabel, fra_home, 480, 7440, 7215, 285, "|R-");
  lblcopyright->setObjectName("lblcopyright");

  controls::ucReriForm* extender = addExtender(false);
  extender->setFormSunken(true);
  // The minimum is kept in pixels: set while the extender measures in them.
  extender->setUnit(0);
  extender->setFormMinWidth(529);
  // Every later measurement on the extender uses unit 1 again.
  extender->setUnit(1);
}

void frm_mdic_home::Form_Load() {
  sub_checkallpath();
  lblVersion0->setText(QString::fromStdString(services::pageVersionText()));
  lblDescription->setText(services::kProgramDescription);
  lblcopyright->setText(services::kCompanyName);
}

// Lets the banner's new visibility paint at once.
void frm_mdic_home::sub_checkallpath() {
  const bool allThere = settingsPathsExist(services_.context.options);
  lbl_patherrors->setVisible(!allThere);
  QCoreApplication::processEvents();
}

}  // namespace qm::pages
