// The settings page's controls as designed: names, captions, places in
// twips, anchoring tags and the state the load starts from.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "app/controls/visual/b8_grad_line.h"
#include "app/pages/framework/caption_bar.h"
#include "app/pages/file_preview/file_info_preview.h"
#include "app/pages/framework/named_control.h"
#include "app/pages/settings_page/frm_mdic_settings.h"
#include "app/pages/settings_page/settings_filters.h"
#include "app/pages/settings_page/settings_look.h"
#include "app/services/forms/translate_form.h"

namespace qm::pages {
namespace {

// Sizes in twips, as every place call here takes them. Each frame covers 9600 by 7800 at 0,0 of
// the page, and a bar 9360 wide placed at x 120 ends at 9480, 120 short of the frame's right edge,
// as its left edge is 120 from the left.
constexpr int kFrameWidth = 9600;
constexpr int kFrameHeight = 7800;
constexpr int kBarWidth = 9360;
constexpr int kBarHeight = 315;
// Box and button heights make their centres meet on a row (570 + 157.5 = 555 + 172.5 = 727.5). The
// row's label, 285 high, starts 30 below the box's top.
constexpr int kFieldHeight = 315;
constexpr int kLineHeight = 285;
constexpr int kButtonHeight = 345;

// A check box whose click gives checked or unchecked, also from grey.
class SettingsCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // Qt calls this for each click. Anything but Checked, grey included, goes to Checked, so a click
  // never gives grey and only the program can set it.
  void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

}  // namespace

// Builds the properties frame, then the option file, option, more and holder frames in that order.
// Each frame is a child of the page placed at 0,0 with the same size, so they lie over one
// another.
void frm_mdic_settings::buildProperties() {
  const services::ScreenResolution& screen = services_.context.screen;
  const auto bar = [&](const char* name, const char* caption) { return captionBar(screen, name, caption); };
  // Controls kept in arrays under one name get their index passed to named; a single control takes
  // the default -1.
  const auto label = [](const char* name, const char* caption, int index = -1) {
    return named(new QLabel(caption), name, index);
  };
  const auto field = [](const char* name) { return named(new QLineEdit, name); };
  const auto button = [](const char* name, const char* caption) { return named(new QPushButton(caption), name); };
  const auto option = [](const char* name, const char* caption, int index) {
    return named(new QRadioButton(caption), name, index);
  };

  fra_properties = named(place(new QWidget, this, 0, 0, kFrameWidth, kFrameHeight), "fra_properties");
  QWidget* f = fra_properties;
  // Each box takes the "|R-" tag and each button to its right takes "|L-". Keep these pairs
  // together when moving controls, as the design does on every row.
  b8GradLine1 = place(bar("b8GradLine1", "Verzeichnisse definieren:"), f, 120, 120, kBarWidth, kBarHeight, "|R-");
  // Rows here are 450 apart (labels at 600, 1050 and 1500). The label runs from 240 to 2820, the
  // box from 2880 to 8220, "..." from 8280 to 8775 and "$x" from 8820 to 9360.
  lbl_sourcepath = place(label("lbl_sourcepath", "Quellverzeichnis:"), f, 240, 600, 2580, kLineHeight);
  txt_sourcepath = place(field("txt_sourcepath"), f, 2880, 570, 5340, kFieldHeight, "|R-");
  cmd_sourcepath = place(button("cmd_sourcepath", "..."), f, 8280, 555, 495, kButtonHeight, "|L-");
  lbl_targetpath = place(label("lbl_targetpath", "Zielverzeichnis:"), f, 240, 1050, 2580, kLineHeight);
  txt_targetpath = place(field("txt_targetpath"), f, 2880, 1020, 5340, kFieldHeight, "|R-");
  cmd_targetpath = place(button("cmd_targetpath", "..."), f, 8280, 1005, 495, kButtonHeight, "|L-");
  cmd_targetpathelements = place(button("cmd_targetpathelements", "$x"), f, 8820, 1005, 540, kButtonHeight, "|L-");
  lbl_targetpathsourcefile =
      place(label("lbl_targetpathsourcefile", "Zielverzeichnis Bin.-Dateien:"), f, 240, 1500, 2580, kLineHeight);
  txt_targetpathsourcefile = place(field("txt_targetpathsourcefile"), f, 2880, 1470, 5340, kFieldHeight, "|R-");
  cmd_targetpathsourcefile = place(button("cmd_targetpathsourcefile", "..."), f, 8280, 1455, 495, kButtonHeight, "|L-");
  cmd_targetpathsourcefileelements =
      place(button("cmd_targetpathsourcefileelements", "$x"), f, 8820, 1455, 540, kButtonHeight, "|L-");

  // Each option set has its own container. Qt radio buttons are exclusive among siblings, so
  // pic_noconversion and pic_binfilemodus each keep one choice independent of the other. This
  // container ends at 3300, 120 above pic_binfilemodus at 3420.
  pic_noconversion = named(place(new QWidget, f, 120, 2100, kBarWidth, 1200, "|R-"), "pic_noconversion");
  b8GradLine2 = place(bar("b8GradLine2", "Daten konvertieren"), pic_noconversion, 0, 0, kBarWidth, kBarHeight, "|R-");
  opt_noconversion[0] = place(option("opt_noconversion", "Daten konvertieren", 0), pic_noconversion, 360, 420, 8760,
                              kLineHeight, "|R-");
  opt_noconversion[1] = place(option("opt_noconversion", "Datei verschieben und  NICHT konvertieren", 1),
                              pic_noconversion, 360, 780, 8760, kLineHeight, "|R-");
  pic_binfilemodus = named(place(new QWidget, f, 120, 3420, kBarWidth, 1560, "|R-"), "pic_binfilemodus");
  b8GradLine3 =
      place(bar("b8GradLine3", "Daten Modus definieren:"), pic_binfilemodus, 0, 0, kBarWidth, kBarHeight, "|R-");
  const char* const handling[] = {"Quelldateien verschieben (Default)", "Quelldateien löschen (Achtung)",
                                  "Quelldateien indizieren (Speicherintensiv)"};
  // Option i sits at 420 + 360 i, that is 420, 780 and 1140; the last ends at 1425, inside the
  // 1560 height.
  for (int i = 0; i < 3; ++i) {
    opt_binfilemodus[i] = place(option("opt_binfilemodus", handling[i], i), pic_binfilemodus, 360, 420 + 360 * i,
                                8760, kLineHeight, "|R-");
  }
  // The first option of each set starts selected, so neither set is without a choice before any
  // value is shown.
  opt_noconversion[0]->setChecked(true);
  opt_binfilemodus[0]->setChecked(true);

  buildOptionFile();
  buildOption();
  buildMore();
  buildHolder();
}

void frm_mdic_settings::buildOptionFile() {
  const services::ScreenResolution& screen = services_.context.screen;
  const auto bar = [&](const char* name, const char* caption) { return captionBar(screen, name, caption); };
  const auto label = [](const char* name, const char* caption) { return named(new QLabel(caption), name); };
  const auto field = [](const char* name) { return named(new QLineEdit, name); };
  // Every check box on these frames is a SettingsCheckBox, so none can be clicked into grey.
  const auto check = [](const char* name, const char* caption) { return named(new SettingsCheckBox(caption), name); };

  fra_optionfile = named(place(new QWidget, this, 0, 0, kFrameWidth, kFrameHeight), "fra_optionfile");
  QWidget* f = fra_optionfile;
  b8GradLine4 =
      place(bar("b8GradLine4", "Name der konvertierten Datei bestimmen:"), f, 120, 120, kBarWidth, kBarHeight, "|R-");
  lbl_targetname = place(label("lbl_targetname", "Dateiname:"), f, 240, 570, 2400, kLineHeight);
  cmb_targetname = place(named(new QComboBox, "cmb_targetname"), f, 2700, 540, 5520, kFieldHeight, "|R-");
  lbl_targetnameformat = place(label("lbl_targetnameformat", "Dateielemente:"), f, 240, 1020, 2400, kLineHeight);
  txt_targetname = place(field("txt_targetname"), f, 2700, 990, 5520, kFieldHeight, "|R-");
  cmd_targetnamemenu =
      place(named(new QPushButton("&Elemente"), "cmd_targetnamemenu"), f, 8280, 975, 1080, kButtonHeight, "|L-");
  // Its right edge, 6360 + 3000 = 9360, lines up with that of the &Elemente button above it (8280
  // + 1080).
  cbx_sourcenamesametarget =
      place(check("cbx_sourcenamesametarget", "Quelldatei umbenennnen"), f, 6360, 1410, 3000, kLineHeight, "|L-");

  // The conversion container runs from 1800 to 7680, inside the 7800 frame; the controls below are
  // placed relative to it.
  frapic_conversion = named(place(new QWidget, f, 120, 1800, kBarWidth, 5880, "|R-"), "frapic_conversion");
  QWidget* c = frapic_conversion;
  lbl_fileextension = place(label("lbl_fileextension", "Dateierweiterung:"), c, 120, 60, 2400, kLineHeight);
  txt_fileextension = place(field("txt_fileextension"), c, 2580, 30, 1200, kFieldHeight);
  b8GradLine5 =
      place(bar("b8GradLine5", "Format der konvertierten Datei bestimmen:"), c, 0, 480, kBarWidth, kBarHeight, "|R-");
  lbl_targetformat = place(label("lbl_targetformat", "Exportformat:"), c, 120, 930, 2400, kLineHeight);
  cmb_targetformat = place(named(new QComboBox, "cmb_targetformat"), c, 2580, 900, 5520, kFieldHeight, "|R-");
  lbl_excelsourcefile = place(label("lbl_excelsourcefile", "Excelvorlage:"), c, 120, 1380, 2400, kLineHeight);
  txt_excelsourcefile = place(field("txt_excelsourcefile"), c, 2580, 1350, 5520, kFieldHeight, "|R-");
  cmd_excelsourcefile =
      place(named(new QPushButton("..."), "cmd_excelsourcefile"), c, 8160, 1335, 495, kButtonHeight, "|L-");
  cbx_runexcelmakro = place(check("cbx_runexcelmakro", "run Excel Makro"), c, 2580, 1740, 3600, kLineHeight);
  b8GradLine6 = place(bar("b8GradLine6", "Messwerte konvertieren"), c, 0, 2160, kBarWidth, kBarHeight, "|R-");
  cbx_measurementsinclusive =
      place(check("cbx_measurementsinclusive", "Messwerte einfügen"), c, 120, 2580, 3600, kLineHeight);

  // The measurement container sits at 2940, below its check box at 2580, and ends at 5820, within
  // frapic_conversion's height of 5880.
  frapic_measurementsinclusive =
      named(place(new QWidget, c, 0, 2940, kBarWidth, 2880, "|R-"), "frapic_measurementsinclusive");
  QWidget* m = frapic_measurementsinclusive;
  // lbl_rowcolsample and lbl_channels are caption bars, not labels, and they split the row: 0 to
  // 3600 and 3720 to 9360.
  lbl_rowcolsample = place(bar("lbl_rowcolsample", "Erste Zelle der Messwerte:"), m, 0, 0, 3600, kBarHeight);
  lbl_row = place(label("lbl_row", "Zeile:"), m, 120, 420, 840, kLineHeight);
  txt_row = place(field("txt_row"), m, 960, 390, 720, kFieldHeight);
  lbl_col = place(label("lbl_col", "Spalte:"), m, 1920, 420, 840, kLineHeight);
  txt_col = place(field("txt_col"), m, 2760, 390, 720, kFieldHeight);
  lbl_channels = place(bar("lbl_channels", "ausgewählte Kanäle:"), m, 3720, 0, 5640, kBarHeight, "|R-");
  txt_channels = place(field("txt_channels"), m, 3840, 390, 5400, kFieldHeight, "|R-");
  const char* const channelCaptions[] = {"Kanal 1-30", "Kanal 31-60", "Kanal 101-130", "Kanal 131-160"};
  const char* const channelNames[] = {"cmd_channels1", "cmd_channels2", "cmd_channels3", "cmd_channels4"};
  // For i = 3 the button goes to x 3840 + 2700 = 6540, y 780 + 390 = 1170. Buttons 2640 wide leave
  // 60 between the columns (6480 to 6540), and rows 390 apart clear the 345 height.
  for (int i = 0; i < 4; ++i) {
    // Two rows of two: each caption in full.
    cmd_channels[i] = place(named(new QPushButton(channelCaptions[i]), channelNames[i]), m, 3840 + 2700 * (i % 2),
                            780 + 390 * (i / 2), 2640, kButtonHeight, "|L-");
  }
  b8GradLine7 = place(bar("b8GradLine7", "Zeit Selektierung"), m, 0, 1680, kBarWidth, kBarHeight, "|R-");
  // The rules colour these captions button-text or grey: a light bar keeps both readable.
  for (controls::b8GradLine* light : {lbl_rowcolsample, lbl_channels, b8GradLine7}) {
    // Only these three bars get fixed colours; the other bars keep what captionBar gave them.
    light->setColor1(controls::OleColor(0xE0E0E0));
    light->setForeColor(controls::OleColor(0));
  }
  cbx_timeselect =
      place(check("cbx_timeselect", "Nur zwischen diesen Zeiten konvertieren"), m, 120, 2100, 4560, kLineHeight);
  lbl_timestart = place(label("lbl_timestart", "Startzeitpunkt:"), m, 120, 2490, 1440, kLineHeight);
  txt_timestart = place(field("txt_timestart"), m, 1560, 2460, 1200, kFieldHeight);
  lbl_timestop = place(label("lbl_timestop", "Stopzeitpunkt:"), m, 3000, 2490, 1440, kLineHeight);
  txt_timestop = place(field("txt_timestop"), m, 4440, 2460, 1200, kFieldHeight);

  // The starting values are extension csv, first cell at row 1 and column 1, and measurements
  // included.
  txt_fileextension->setText("csv");
  txt_row->setText("1");
  txt_col->setText("1");
  // Each validator is parented to its box, so Qt deletes it with the box.
  for (QLineEdit* box : {txt_row, txt_col}) box->setValidator(new RowColumnValidator(box));
  cbx_measurementsinclusive->setChecked(true);
}

void frm_mdic_settings::buildOption() {
  const services::ScreenResolution& screen = services_.context.screen;
  const auto check = [](const char* name, const char* caption) { return named(new SettingsCheckBox(caption), name); };

  fra_option = named(place(new QWidget, this, 0, 0, kFrameWidth, kFrameHeight), "fra_option");
  frapic_insertoption =
      named(place(new QWidget, fra_option, 120, 120, kBarWidth, 4800, "|R-"), "frapic_insertoption");
  QWidget* o = frapic_insertoption;
  b8GradLine8 = place(captionBar(screen, "b8GradLine8", "Weitere Informationen in die Exportdatei einfügen:"), o, 0, 0,
                      kBarWidth, kBarHeight, "|R-");
  // The loop pairs contents[i] with captions[i] by position alone. captions[i].first must name the
  // member at contents[i], and the loop's count of 7 must match both arrays.
  QCheckBox** contents[] = {&cbx_alarminclusive,     &cbx_messageinclusive,   &cbx_operatinloginclusive,
                            &cbx_signatureinclusive, &cbx_scaleinfoinclusive, &cbx_ctrleventinclusive,
                            &cbx_pveventinclusive};
  const std::pair<const char*, const char*> captions[] = {
      {"cbx_alarminclusive", "aufgetretene Alarme ausgeben"},
      {"cbx_messageinclusive", "aufgetretene Meldungen ausgeben"},
      {"cbx_operatinloginclusive", "insert Operation logs (Teal only)"},
      {"cbx_signatureinclusive", "insert signature (Teal only)"},
      {"cbx_scaleinfoinclusive", "Grafikformatdaten hinzufügen"},
      {"cbx_ctrleventinclusive", "control events (Lumo only)"},
      {"cbx_pveventinclusive", "PV  events (Lumo only)"},
  };
  // Box i sits at 450 + 360 i; the seventh, at 2610, ends at 2895, before the alarm template check
  // box at 3120.
  for (int i = 0; i < 7; ++i) {
    *contents[i] = place(check(captions[i].first, captions[i].second), o, 240, 450 + 360 * i, 6000, kLineHeight);
  }
  cbx_excelsourcefileAlarm =
      place(check("cbx_excelsourcefileAlarm", "separate Excelvorlage für Alarme und Meldungen verwenden"), o, 240,
            3120, 8000, kLineHeight);
  // The alarm template box and the suffix are indented to 600, under the check box at 240 that
  // they go with.
  txt_excelsourcefilealarm = place(named(new QLineEdit, "txt_excelsourcefilealarm"), o, 600, 3480, 7440,
                                   kFieldHeight, "|R-");
  cmd_excelsourcefilealarm =
      place(named(new QPushButton("..."), "cmd_excelsourcefilealarm"), o, 8100, 3465, 495, kButtonHeight, "|L-");
  lbl_suffix = place(named(new QLabel("Suffix zum Dateiname (Default=_AL_ML):"), "lbl_suffix"), o, 600, 3960, 3720,
                     kLineHeight);
  txt_almlsuffix = place(named(new QLineEdit, "txt_almlsuffix"), o, 4380, 3930, 3660, kFieldHeight, "|R-");
}

void frm_mdic_settings::buildMore() {
  const services::ScreenResolution& screen = services_.context.screen;
  const auto bar = [&](const char* name, const char* caption) { return captionBar(screen, name, caption); };
  const auto check = [](const char* name, const char* caption) { return named(new SettingsCheckBox(caption), name); };

  fra_more = named(place(new QWidget, this, 0, 0, kFrameWidth, kFrameHeight), "fra_more");
  frapic_userdef = named(place(new QWidget, fra_more, 120, 120, kBarWidth, 2160, "|R-"), "frapic_userdef");
  b8GradLine9 = place(bar("b8GradLine9", "Frei definierte Einträge:"), frapic_userdef, 0, 0, kBarWidth, kBarHeight,
                      "|R-");
  // texts and textNames pair by position, as do lbl_userdef's indexes. Label i at 480 + 420 i sits
  // 30 below box i at 450 + 420 i; for i = 3 that is 1740 and 1710, ending inside the 2160
  // container.
  QLineEdit** texts[] = {&txt_userdef1, &txt_userdef2, &txt_userdef3, &txt_userdef4};
  const char* const textNames[] = {"txt_userdef1", "txt_userdef2", "txt_userdef3", "txt_userdef4"};
  for (int i = 0; i < 4; ++i) {
    // %1 takes i + 1, so the captions count 1 to 4 while the indexes run 0 to 3.
    const QString caption = QString("frei definierter Eintrag %1:").arg(i + 1);
    lbl_userdef[i] = place(named(new QLabel(caption), "lbl_userdef", i), frapic_userdef, 240, 480 + 420 * i, 2400,
                           kLineHeight);
    *texts[i] = place(named(new QLineEdit, textNames[i]), frapic_userdef, 2700, 450 + 420 * i, 6540, kFieldHeight,
                      "|R-");
  }

  frapic_printer = named(place(new QWidget, fra_more, 120, 2400, kBarWidth, 3300, "|R-"), "frapic_printer");
  QWidget* p = frapic_printer;
  b8GradLine10 = place(bar("b8GradLine10", "Drucken"), p, 0, 0, kBarWidth, kBarHeight, "|R-");
  cbx_printfile = place(check("cbx_printfile", "Datei drucken"), p, 240, 450, 3600, kLineHeight);
  cbx_printfile2 = place(check("cbx_printfile2", "print on second printer"), p, 4800, 450, 4200, kLineHeight);
  for (int i = 0; i < 2; ++i) {
    lbl_selectprinter[i] = place(named(new QLabel("Drucker auswählen:"), "lbl_selectprinter", i), p, 240,
                                 900 + 420 * i, 2400, kLineHeight);
    // Printer boxes sit at 870 and 1290, their labels 30 lower at 900 and 1320.
    cmb_printer[i] = place(named(new QComboBox, "cmb_printer", i), p, 2700, 870 + 420 * i, 6540, kFieldHeight, "|R-");
    // The box is editable so a printer name not in the list can be shown and typed, since the
    // PrinterText form reads the box's text. NoInsert keeps Enter from adding the typed name to
    // the list.
    cmb_printer[i]->setEditable(true);
    cmb_printer[i]->setInsertPolicy(QComboBox::NoInsert);
  }
  lbl_printerorientation = place(named(new QLabel("Drucker Orientierung für CSV-Datei:"), "lbl_printerorientation"),
                                 p, 240, 1800, 3960, kLineHeight);
  const char* const orientations[] = {"Hochformat", "Querformat"};
  for (int i = 0; i < 2; ++i) {
    // The options sit at 4440 and 6360 and are the only radio buttons in frapic_printer, so they
    // exclude each other. Index 1, Querformat, is the last option, the one a non-zero stored
    // orientation selects.
    opt_printerorientation[i] = place(named(new QRadioButton(orientations[i]), "opt_printerorientation", i), p,
                                      4440 + 1920 * i, 1800, 1800, kLineHeight);
  }
  // Hochformat starts selected, as index 0.
  opt_printerorientation[0]->setChecked(true);
  cbx_delreportfile = place(check("cbx_delreportfile", "delete report file after printing"), p, 240, 2250, 4200,
                            kLineHeight);
  // An area of 480 by 480 twips showing a 24 by 24 pixel warning icon, set now and hidden until
  // shown.
  img_atention = place(named(new QLabel, "img_atention"), p, 4560, 2160, 480, 480);
  img_atention->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
  img_atention->hide();
  lbl_printpage = place(named(new QLabel("print only this pages:"), "lbl_printpage"), p, 240, 2760, 2400, kLineHeight);
  txt_printpage = place(named(new QLineEdit, "txt_printpage"), p, 2700, 2730, 5040, kFieldHeight, "|R-");
  cmd_printpageaddpipe =
      place(named(new QPushButton("add pipe |"), "cmd_printpageaddpipe"), p, 7800, 2715, 1440, kButtonHeight, "|L-");
}

// Builds a frame that starts hidden, holding the file preview and labels that are hidden as soon
// as they are made. These labels are created with the frame as parent rather than through place,
// so they get no position or anchoring tag.
void frm_mdic_settings::buildHolder() {
  fraIExploOption = named(place(new QWidget, this, 0, 0, kFrameWidth, kFrameHeight), "fraIExploOption");
  // QWidget declares no Caption property, so setProperty stores it as a dynamic property that can
  // be read back by name.
  fraIExploOption->setProperty("Caption", "Special Group");
  fraIExploOption->hide();
  // The preview is made from the shared context and readers and moved to the frame's top left
  // corner.
  pBack = new FileInfoPreview(services_.context, services_.readers, fraIExploOption);
  pBack->move(0, 0);
  const char* const kinds[] = {"Text          [.csv]", "Excel         [.xls]", "Excel-Vorlage [.xls]",
                               "firmenspezifisch"};
  for (int i = 0; i < 4; ++i) {
    lbl_cmd_targetformat[i] = named(new QLabel(kinds[i], fraIExploOption), "lbl_cmd_targetformat", i);
    lbl_cmd_targetformat[i]->hide();
  }
  const char* const names[] = {"Originalname", "Benutzerdefiniert"};
  for (int i = 0; i < 2; ++i) {
    lbl_cmb_targetname[i] = named(new QLabel(names[i], fraIExploOption), "lbl_cmb_targetname", i);
    lbl_cmb_targetname[i]->hide();
  }
  lbl_error1 = named(new QLabel("Ziel- und Quellverzeichniss dürfen nicht identisch sein!", fraIExploOption),
                     "lbl_error1");
  lbl_optionSave = named(new QLabel("Speichern", fraIExploOption), "lbl_optionSave");
  lbl_optioncancel = named(new QLabel("&Rückgängig", fraIExploOption), "lbl_optioncancel");
  for (QLabel* hidden : {lbl_error1, lbl_optionSave, lbl_optioncancel}) hidden->hide();
}

// Builds the element menu and four channel menus, each owned by the page. Every action calls a
// page method with the text it inserts. Its slot has the page as context object, so the connection
// ends when the page is destroyed.
void frm_mdic_settings::buildMenus() {
  mnu_elem = named(new QMenu(this), "mnu_elem");
  // Rows are added in table order; a row with null fields becomes a separator, which splits the
  // menu into three groups.
  const struct {
    const char* name;
    const char* caption;
    const char* token;
  } elements[] = {
      {"mnu_elem_org", "Original                  [$O]", "$O"},
      {"mnu_elem_batchname", "Batchname            [$B]", "$B"},
      {"mnu_elem_serialno", "Seriennummer       [$S]", "$S"},
      {"mnu_elem_losno", "Losnummer            [$L]", "$L"},
      {"mnu_elem_losno2", "Losnummer            [$LL]", "$LL"},
      {"mnu_elem_losno3", "Losnummer            [$LLL]", "$LLL"},
      {"mnu_elem_losno4", "Losnummer            [$LLLL]", "$LLLL"},
      {"mnu_elem_day", "Tag (01)               [$DD]", "$DD"},
      {"mnu_elem_month", "Monat (01)           [$MM]", "$MM"},
      {"mnu_elem_year2", "Jahr (04)              [$YY]", "$YY"},
      {"mnu_elem_year4", "Jahr (2004)          [$YYYY]", "$YYYY"},
      {"mnu_elem_hour", "Stunde                 [HH]", "$HH"},
      {"mnu_elem_minute", "Minute                  [$mm]", "$mm"},
      {"mnu_elem_sec", "Sekunde               [$SS]", "$SS"},
      {"mnu_elem_daycounter", "lfd. Zähler (bei mehr als einer Datei pro Minute)  [$C]", "$C"},
      {"mnu_elem_filemessage", "Dateimeldung       [$F]", "$F"},
      {nullptr, nullptr, nullptr},
      {"mnu_elem_1groupname", "1. Gruppenname [$1]", "$1"},
      {"mnu_elem_2groupname", "2. Gruppenamen [$2]", "$2"},
      {"mnu_elem_3groupname", "3. Gruppenamen [$3]", "$3"},
      {"mnu_elem_4groupname", "4. Gruppenamen [$4]", "$4"},
      {nullptr, nullptr, nullptr},
      {"mnu_elem_BC1", "BatchComment 1 [$C1]", "$C1"},
      {"mnu_elem_BC2", "BatchComment 2 [$C2]", "$C2"},
      {"mnu_elem_BC3", "BatchComment 3 [$C3]", "$C3"},
  };
  for (const auto& element : elements) {
    if (!element.name) {
      mnu_elem->addSeparator();
      continue;
    }
    // The token is copied into a QString and captured by value, so each action keeps its own copy;
    // the same token is also stored as the action's data.
    const QString token = element.token;
    QAction* item = mnu_elem->addAction(element.caption, this, [this, token] { set_editbox(token); });
    item->setObjectName(element.name);
    item->setData(token);
  }

  // Each menu offers All and 30 channels starting at first. For first = 31 that gives 31 to 60,
  // because the loop stops before 31 + 30 = 61; this matches the button captions Kanal 1-30 to
  // Kanal 131-160.
  const struct {
    const char* menu;
    const char* all;
    const char* item;
    int first;
  } channels[] = {{"mnu_channels1", "mnu_channel1All", "mnu_channel1", 1},
                  {"mnu_channels2", "mnu_channel30All", "mnu_channel30", 31},
                  {"mnu_channels3", "mnu_channel100All", "mnu_channel100", 101},
                  {"mnu_channels4", "mnu_channel130All", "mnu_channel130", 131}};
  constexpr int kChannelsPerMenu = 30;
  for (std::size_t m = 0; m < std::size(channels); ++m) {
    mnu_channels[m] = named(new QMenu(this), channels[m].menu);
    // All sends "ALL|"; a channel sends its number followed by "|", for example "42|".
    mnu_channels[m]->addAction("All", this, [this] { set_channelbox("ALL|"); })->setObjectName(channels[m].all);
    for (int channel = channels[m].first; channel < channels[m].first + kChannelsPerMenu; ++channel) {
      QAction* item = mnu_channels[m]->addAction(QString::number(channel), this,
                                                 [this, channel] { set_channelbox(QString::number(channel) + "|"); });
      // The channel actions of a menu share one object name and are told apart by the index
      // property, which holds the channel number rather than the position.
      item->setObjectName(channels[m].item);
      item->setProperty(services::kControlIndexProperty, channel);
    }
  }
}

}  // namespace qm::pages
