/*
 * Builds the gallery's window group: a QMdiArea holding an information page and a settings page
 * that carries a ucReriForm configured through its setters. windowGroup first writes a width and
 * height for the settings page under ReriFormPersistents. It then builds both pages, places them,
 * and makes the settings page the active one. Each page is a plain QWidget whose children are set
 * at fixed geometries by place.
 */
#include "app/controls/tools/gallery_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVariant>

#include "app/controls/extender/uc_reri_form.h"
#include "app/services/ini_registry/cls_ini.h"

namespace qm::controls::gallery {
namespace {

constexpr QSize kDesignSize(380, 270);  // the page's client area as designed
// The page reopens at 560 x 400 pixels (frame included), as stored at its
// last close, in twips at 96 dots per inch.
constexpr const char* kStoredWidth = "8400";
constexpr const char* kStoredHeight = "6000";

// Reparents the control to the form, so the form owns and deletes it. It sets the fixed geometry
// and, when a tag is given, stores the tag as the dynamic "Tag" property. It returns the same
// pointer typed as the control, so callers can keep configuring it.
template <class Control>
Control* place(QWidget* form, Control* control, const QRect& geometry, const char* tag = nullptr) {
  control->setParent(form);
  control->setGeometry(geometry);
  if (tag) control->setProperty("Tag", QString::fromLatin1(tag));
  return control;
}

QWidget* settingsPage(const ControlsEnvironment& environment) {
  auto* form = new QWidget;
  form->setObjectName("frm_mdic_settings");
  form->setWindowTitle("Conversion settings");

  place(form, new QLabel("Source folder"), QRect(14, 14, 120, 18));
  place(form, new QLineEdit("/srv/recorders/line 3"), QRect(14, 34, 262, 24), "|R-");
  place(form, new QPushButton("Browse..."), QRect(284, 33, 80, 26), "|L-");
  place(form, new QLabel("Target folder"), QRect(14, 66, 120, 18));
  place(form, new QLineEdit("/home/lab/conversions"), QRect(14, 86, 262, 24), "|R-");
  place(form, new QPushButton("Browse..."), QRect(284, 85, 80, 26), "|L-");

  auto* files = place(form, new QListWidget, QRect(14, 120, 262, 100), "|BR");
  files->addItems({"batch_0412.vds", "batch_0413.vds", "oven_2.vad", "oven_2.vae", "press_line.vbd",
                   "press_line.vbe", "climate_7.lds", "qn_station_4.qnd"});
  // Row 2 selects the third entry, oven_2.vad.
  files->setCurrentRow(2);
  auto* format = place(form, new QComboBox, QRect(284, 120, 80, 24), "|L-");
  format->addItems({"CSV", ".xls", "Template", "Text"});
  place(form, new QCheckBox("Subfolders"), QRect(284, 152, 90, 20), "|L-");
  place(form, new QLabel("8 files ready"), QRect(14, 236, 120, 20), "|-T");
  place(form, new QPushButton("Save"), QRect(200, 234, 78, 26), "|LT");
  place(form, new QPushButton("Cancel"), QRect(286, 234, 78, 26), "|LT");

  // InitProperties runs before the setters below, so their values are the last ones applied.
  auto* extender = new ucReriForm(environment, form);
  extender->InitProperties();
  extender->setUnit(1);
  extender->setSaveSize(true);
  extender->setSaveIn(2);
  extender->setFormSunken(true);
  extender->setFormMinWidth(4500);
  extender->setCollapseButton(true);
  extender->setStayOnTopButton(true);
  extender->setBGColor1(OleColor(0xE8B888));  // steel blue
  extender->setBGColor2(OleColor(0xFFFAF4));  // near white
  extender->setBGColor3(OleColor(0xD8CCC0));  // blue grey
  extender->setBG_ColorChange(40);
  extender->setBackgroundGradient(3);
  return form;
}

QWidget* informationPage() {
  auto* form = new QWidget;
  form->setWindowTitle("Information");
  auto* text = new QLabel("Quillmark converts recorder files to CSV, .xls, templates and text.", form);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setGeometry(12, 10, 160, 90);
  return form;
}

}  // namespace

std::unique_ptr<QWidget> windowGroup(const ControlsEnvironment& environment) {
  // The stored size is written to environment.iniStorePath before either page is built, so the
  // entries already exist when settingsPage creates its extender.
  const services::clsINI ini(platform::ProgramLocation{});
  ini.CreateKeyValue("ReriFormPersistents", "frm_mdic_settings-FormWidth", kStoredWidth, environment.iniStorePath);
  ini.CreateKeyValue("ReriFormPersistents", "frm_mdic_settings-FormHeight", kStoredHeight, environment.iniStorePath);

  auto area = std::make_unique<QMdiArea>();
  area->setWindowTitle("Quillmark");
  area->resize(800, 500);

  QMdiSubWindow* information = area->addSubWindow(informationPage());
  // Sits at the area's lower right: 598 + 190 = 788 and 290 + 150 = 440, inside the 800 x 500
  // area.
  information->setGeometry(598, 290, 190, 150);
  information->show();

  QMdiSubWindow* settings = area->addSubWindow(settingsPage(environment));
  // The sub-window's frame is added to the designed client size. With margins of 4 on every side,
  // the 380 x 270 design becomes a 388 x 278 sub-window.
  const QMargins frame = settings->contentsMargins();
  settings->setGeometry(QRect(QPoint(24, 20), kDesignSize.grownBy(frame)));
  settings->show();
  // The settings page is made active explicitly so that it is the front page.
  area->setActiveSubWindow(settings);
  return area;
}

}  // namespace qm::controls::gallery
