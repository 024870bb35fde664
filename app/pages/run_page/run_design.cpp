// The run page's controls as designed: names, captions, places in twips and
// the state the load starts from. Nothing is anchored: the controls keep
// their places when the page grows.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/controls/visual/b8_grad_line.h"
#include "app/controls/visual/b8_line.h"
#include "app/pages/framework/artwork.h"
#include "app/pages/framework/caption_bar.h"
#include "app/pages/framework/named_control.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/run_page/run_manual_frame.h"

namespace qm::pages {
namespace {

// The three frames of the page (fra_auto, fraIExploOption, fra_manu) all sit at 0,0 with this size
// in twips; RunManualFrame repeats 9600 and 8400 in its own file, so a change has to be made in
// both places.
constexpr int kFrameWidth = 9600;
constexpr int kFrameHeight = 8400;
// The caption bar is placed at left 120, so this width leaves the same margin on the right: 120 +
// 9360 + 120 = 9600.
constexpr int kBarWidth = 9360;
constexpr int kBarHeight = 315;
// Fields are 30 twips taller than labels and start 30 twips higher, so both end on the same bottom
// edge: label 720 + 285 = 1005 and combo 690 + 315 = 1005.
constexpr int kFieldHeight = 315;
constexpr int kLineHeight = 285;
// Label column: fields start at kFieldLeft, 120 twips after a label ends (600 + 1800 + 120 =
// 2520).
constexpr int kLabelLeft = 600;
constexpr int kLabelWidth = 1800;
constexpr int kFieldLeft = 2520;
constexpr int kTwoDigitsWidth = 600;

// A list of fixed items: nothing can be typed into it.
QComboBox* listBox(const char* name) { return named(new QComboBox, name); }

// The two-character limit only caps the length of the text. It checks neither digits nor range,
// and the starting text gives the initial hour or minute.
QLineEdit* twoDigits(const char* name, const char* text) {
  auto* box = named(new QLineEdit(text), name);
  box->setAlignment(Qt::AlignCenter);
  box->setMaxLength(2);
  return box;
}

}  // namespace

// Builds the schedule view. Every control is parented to fra_auto and placed in twips relative to
// it.
void frm_mdic_run::buildAuto() {
  const auto label = [](const char* name, const char* caption) { return named(new QLabel(caption), name); };

  fra_auto = named(place(new QFrame, this, 0, 0, kFrameWidth, kFrameHeight), "fra_auto");
  QWidget* f = fra_auto;
  lbl_configauto = place(
      captionBar(services_.context.screen, "lbl_configauto", "Konfigurieren Sie hier die automatische Konvertierung"),
      f, 120, 120, kBarWidth, kBarHeight);
  lbl_interval = place(label("lbl_interval", "Scanintervall:"), f, kLabelLeft, 720, kLabelWidth, kLineHeight);
  cmb_optionautosheduler = place(listBox("cmb_optionautosheduler"), f, kFieldLeft, 690, 3000, kFieldHeight);
  // Separator line from 600 to 9000 twips across, between the interval row and the rows it
  // governs.
  b8Line3 = place(named(new controls::b8Line, "b8Line3"), f, kLabelLeft, 1200, 8400, 30);
  lbl_weekday = place(label("lbl_weekday", "Wochentag:"), f, kLabelLeft, 1440, kLabelWidth, kLineHeight);
  cmb_optionautoshedulerday = place(listBox("cmb_optionautoshedulerday"), f, kFieldLeft, 1410, 3000, kFieldHeight);
  lbl_hour = place(label("lbl_hour", "Stunde:"), f, kLabelLeft, 1920, kLabelWidth, kLineHeight);
  txt_optionautoshedulerhour =
      place(twoDigits("txt_optionautoshedulerhour", "1"), f, kFieldLeft, 1890, kTwoDigitsWidth, kFieldHeight);
  // Minute shares the hour row: the hour box ends at 2520 + 600 = 3120, this label starts 240
  // twips later, and the minute box starts 60 twips after the label ends at 4260.
  lbl_optionautoshedulerminute =
      place(label("lbl_optionautoshedulerminute", "Minute"), f, 3360, 1920, 900, kLineHeight);
  txt_optionautoshedulerminute =
      place(twoDigits("txt_optionautoshedulerminute", "0"), f, 4320, 1890, kTwoDigitsWidth, kFieldHeight);
  lbl_filetyp = place(label("lbl_filetyp", "Dateityp:"), f, kLabelLeft, 2520, kLabelWidth, kLineHeight);
  cmb_filetyp = place(listBox("cmb_filetyp"), f, kFieldLeft, 2490, 3600, kFieldHeight);
  lbl_filetypeuserdef =
      place(label("lbl_filetypeuserdef", "Dateityp Userdef:"), f, kLabelLeft, 3000, kLabelWidth, kLineHeight);
  // RunManualFrame::cmd_manuopen_Click also reads this pattern and appends it as an extra filter
  // of the open dialog.
  txt_filetypuserdef = place(named(new QLineEdit, "txt_filetypuserdef"), f, kFieldLeft, 2970, 3600, kFieldHeight);
  cbx_autostartwindows = place(named(new QCheckBox("mit Windows automatisch starten"), "cbx_autostartwindows"), f,
                               kLabelLeft, 3600, 5400, kLineHeight);
  cmd_startauto = place(named(new QPushButton("Starten"), "cmd_startauto"), f, kLabelLeft, 4200, 1800, 405);
  Image6 = place(named(new QLabel, "Image6"), f, 7200, 690, 480, 480);
  Image6->setPixmap(toolbarPicture(kImageConvert));
}

// Hidden frame holding the texts that code places into the lists and the toolbar. RunManualFrame's
// constructor parents the preview panel to it, so this has to run before buildManual.
void frm_mdic_run::buildHolder() {
  fraIExploOption = named(place(new QFrame, this, 0, 0, kFrameWidth, kFrameHeight), "fraIExploOption");
  // Stored as dynamic properties that can be read back with property(). Nothing in this file reads
  // them.
  fraIExploOption->setProperty("Caption", "Special Group");
  fraIExploOption->setProperty("Tag", "Special");
  fraIExploOption->hide();
  // Each text is a hidden child of the holder. An index gives several labels the same name as an
  // indexed group, and the default -1 is for single ones.
  const auto hidden = [this](const char* name, const char* caption, int index = -1) {
    auto* text = named(new QLabel(caption, fraIExploOption), name, index);
    text->hide();
    return text;
  };
  const char* const modes[] = {"wöchentlich",    "täglich",         "stündlich",  "alle 3 Stunden",
                               "alle 6 Stunden", "alle 12 Stunden", "sekündlich", "Intervall"};
  // The group's index matches the position in modes. The loop counts 8, 7 and 4 match the array
  // sizes declared in the header.
  for (int i = 0; i < 8; ++i) lbl_cmd_optionautosheduler[i] = hidden("lbl_cmd_optionautosheduler", modes[i], i);
  const char* const days[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  for (int i = 0; i < 7; ++i) lbl_cmd_optionautoshedulerday[i] = hidden("lbl_cmd_optionautoshedulerday", days[i], i);
  const char* const kinds[] = {"Display Data              [.vds]", "Event                         [.vev]",
                               "Display Data / Event [.vds/.vev]", "User def."};
  for (int i = 0; i < 4; ++i) lbl_cmb_filetyp[i] = hidden("lbl_cmb_filetyp", kinds[i], i);
  lbl_optionSave = hidden("lbl_optionSave", "Speichern");
  lbl_optioncancel = hidden("lbl_optioncancel", "&Rückgängig");
  lbl_optionstart = hidden("lbl_optionstart", "Start");
  // cmd_startauto_Click shows this text and writes it to the status list when the source folder is
  // missing.
  lbl_error2 = hidden("lbl_error2", "Das Quellverzeichnis exisitiert nicht! Der Vorgang wird abgebrochen.");
}

// The manual view is parented to the page and sized like the other two frames.
void frm_mdic_run::buildManual() {
  fra_manu = place(new RunManualFrame(services_, *this), this, 0, 0, kFrameWidth, kFrameHeight);
}

}  // namespace qm::pages
