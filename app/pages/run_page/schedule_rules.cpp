// What the schedule view's controls do while the user edits: every edit
// marks the page changed, the mode enables the fields it uses, the file kind
// the user pattern, and the hour and minute boxes take digits only.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/run_page/schedule_filters.h"
#include "app/pages/settings_page/settings_look.h"
#include "app/services/program/program_context.h"

namespace qm::pages {
namespace {

constexpr int kModeInterval = 7;
constexpr int kKindUserDefined = 3;
constexpr int kHourLimit = 23;
constexpr int kMinuteLimit = 59;

// The fields a schedule mode uses.
struct ModeFields {
  bool weekday;
  bool hour;
  bool minute;
};

constexpr ModeFields kModeFields[] = {
    /* weekly */ {true, true, true},
    /* daily */ {false, true, true},
    /* hourly */ {false, false, true},
    /* every 3 hours */ {false, true, true},
    /* every 6 hours */ {false, true, true},
    /* every 12 hours */ {false, true, true},
    /* continuous */ {false, false, false},
    /* interval */ {false, false, true},
};

void enable(QLabel& label, QWidget& field, bool on) {
  enableCaption(label, on);
  enableField(field, on);
}

}  // namespace

void frm_mdic_run::connectRules() {
  const auto mark = [this] { markChanged(); };
  connect(cmb_optionautosheduler, &QComboBox::currentIndexChanged, this, &frm_mdic_run::sheduler_Rule);
  connect(cmb_filetyp, &QComboBox::currentIndexChanged, this, &frm_mdic_run::filetyp_Rule);
  connect(cmb_optionautoshedulerday, &QComboBox::currentIndexChanged, this, mark);
  connect(cbx_autostartwindows, &QCheckBox::stateChanged, this, mark);
  for (QLineEdit* box : {txt_optionautoshedulerhour, txt_optionautoshedulerminute, txt_filetypuserdef}) {
    connect(box, &QLineEdit::textChanged, this, mark);
  }
  connect(txt_optionautoshedulerhour, &QLineEdit::textEdited, this, &frm_mdic_run::hour_Change);
  connect(txt_optionautoshedulerminute, &QLineEdit::textEdited, this, &frm_mdic_run::minute_Change);
}

void frm_mdic_run::markChanged() { services_.context.runtime.runpagedirty = true; }

void frm_mdic_run::sheduler_Rule(int mode) {
  markChanged();
  if (mode < 0 || mode >= static_cast<int>(std::size(kModeFields))) return;
  const ModeFields& fields = kModeFields[mode];
  enable(*lbl_weekday, *cmb_optionautoshedulerday, fields.weekday);
  enable(*lbl_hour, *txt_optionautoshedulerhour, fields.hour);
  enable(*lbl_optionautoshedulerminute, *txt_optionautoshedulerminute, fields.minute);
  if (mode == kModeInterval && leadingNumber(txt_optionautoshedulerminute->text()) <= 0) {
    txt_optionautoshedulerminute->setText("1");
  }
}

void frm_mdic_run::filetyp_Rule(int kind) {
  markChanged();
  enable(*lbl_filetypeuserdef, *txt_filetypuserdef, kind == kKindUserDefined);
}

void frm_mdic_run::hour_Change() { filterTimeDigits(*txt_optionautoshedulerhour, kHourLimit, false); }

void frm_mdic_run::minute_Change() {
  filterTimeDigits(*txt_optionautoshedulerminute, kMinuteLimit,
                   cmb_optionautosheduler->currentIndex() == kModeInterval);
}

}  // namespace qm::pages
