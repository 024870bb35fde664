// The schedule view against the option file's [start] section: the load
// shows the loaded values in the key order, the save writes them back with
// the login entry made or removed right after autostart.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <functional>
#include <string>

#include "app/controls/common/round_half_even.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/services/options/option_file.h"
#include "app/services/program/autostart_entry.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/error_report.h"

namespace qm::pages {
namespace {

// A combo box falls back to this index when its stored value names no item of its list.
constexpr int kDefaultIndex = 0;

// The combo box is saved as its current index in decimal, which is -1 when the box has no current
// item.
std::string indexText(const QComboBox& box) { return std::to_string(box.currentIndex()); }

std::string text(const QLineEdit& box) { return box.text().toStdString(); }

}  // namespace

void frm_mdic_run::fkt_loadoptionfileInForm() {
  services::ProgramContext& context = services_.context;
  const services::OptionFileSettings& options = context.options;
  services::Trap trap(context, "fkt_loadoptionfileInForm of Modul mod_fkt");
  // A stored index outside its list: the list's first item, one error line,
  // and the load goes on.
  const auto showIndex = [&](QComboBox& box, const char* key, double stored, const std::function<void(int)>& rule) {
    // The stored option is a double and goes through controls::roundHalfEven first, so the range
    // check applies to the rounded index.
    int index = controls::roundHalfEven(stored);
    // On an empty list every index fails this check, so each load of such a box writes an error
    // line.
    if (index < 0 || index >= box.count()) {
      sub_errorlog(context, trap.procedure(), {},
                   {services::kInvalidValueError, services::kProgramErrorSource,
                    std::string("[start] ") + key + " \"" + std::to_string(index) + "\" is no item of its list; \"" +
                        std::to_string(kDefaultIndex) + "\" is used",
                    trap.lastStep()});
      index = kDefaultIndex;
    }
    {
      // The blocker keeps currentIndexChanged from firing during the set, so the connected rule
      // does not run here; the rule runs once below with the checked index instead.
      const QSignalBlocker quiet(box);
      box.setCurrentIndex(index);
    }
    // The rules call markChanged, which sets runpagedirty; the flag is cleared again at the end of
    // the load.
    if (rule) rule(index);
  };
  try {
    trap.step(10);
    showIndex(*cmb_optionautosheduler, "sheduler", options.sheduler, [this](int mode) { sheduler_Rule(mode); });
    trap.step(20);
    showIndex(*cmb_optionautoshedulerday, "day", options.day, {});
    trap.step(30);
    // setText fires textChanged, which marks the page changed, but not textEdited, so the digit
    // filters leave these loaded texts unchanged.
    txt_optionautoshedulerhour->setText(QString::fromStdString(options.hour));
    txt_optionautoshedulerminute->setText(QString::fromStdString(options.minute));
    trap.step(40);
    // Only a stored 1 checks the box; any other value leaves it unchecked.
    cbx_autostartwindows->setChecked(options.autostart == 1);
    trap.step(50);
    showIndex(*cmb_filetyp, "filetyp", options.filetyp, [this](int kind) { filetyp_Rule(kind); });
    txt_filetypuserdef->setText(QString::fromStdString(options.filetypuserdef));
  } catch (...) {
    trap.report();
  }
  // This runs after the catch as well, so a load that threw still ends with the run page marked
  // unchanged, although the setters above had set the flag.
  context.runtime.runpagedirty = false;
}

void frm_mdic_run::fkt_saveoption() {
  services::ProgramContext& context = services_.context;
  // Autostart is read once, so the saved value and the value passed to fkt_reg_autostart are the
  // same.
  const bool autostart = cbx_autostartwindows->isChecked();
  const std::vector<services::OptionEntry> schedule = {
      {"start", "sheduler", indexText(*cmb_optionautosheduler)},
      {"start", "day", indexText(*cmb_optionautoshedulerday)},
      {"start", "hour", text(*txt_optionautoshedulerhour)},
      {"start", "minute", text(*txt_optionautoshedulerminute)},
      {"start", "autostart", autostart ? "1" : "0"},
  };
  // If the schedule write fails, nothing else happens: no autostart call, no file-kind entries,
  // and the page stays marked changed.
  if (!services::fkt_saveoption(context, schedule)) return;
  services::fkt_reg_autostart(context, autostart);
  const std::vector<services::OptionEntry> files = {
      {"start", "filetyp", indexText(*cmb_filetyp)},
      {"start", "filetypuserdef", text(*txt_filetypuserdef)},
  };
  // The flag clears only when both writes succeed; a failed second write leaves the schedule saved
  // and the page still marked changed.
  if (services::fkt_saveoption(context, files)) context.runtime.runpagedirty = false;
}

}  // namespace qm::pages
