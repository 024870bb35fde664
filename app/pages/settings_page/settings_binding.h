// The binding of the settings page's controls to option-file keys: one row
// per key, read in the table's order by the load and written in the save
// order by the save.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/services/options/option_file_settings.h"

class QRadioButton;

namespace qm::pages {

class frm_mdic_settings;

enum class BoundForm {
  Text,         // the text as stored
  Pattern,      // shown as loaded (without its first character), saved behind ">"
  Index,        // a list's item index
  Check,        // a flag: checked or not
  TriState,     // 0 unchecked, 1 checked, 2 grey
  OptionGroup,  // the index of the selected option
  PrinterText,  // the text of an editable printer box
};

using OptionField = std::variant<std::string services::OptionFileSettings::*, double services::OptionFileSettings::*,
                                 bool services::OptionFileSettings::*>;

struct SettingsBinding {
  QWidget* control = nullptr;          // none for an option group
  std::vector<QRadioButton*> options;  // an option group's buttons by index
  const char* section;
  const char* key;
  BoundForm form;
  OptionField field;  // where the loaded value is
  const char* defaultText;
  // Any value but 0 selects the last option (the print orientation).
  bool nonZeroSelectsLast = false;
};

// The loaded value as a text: numbers in decimal digits when whole, flags
// "1" or "0".
std::string storedText(const services::OptionFileSettings& options, const OptionField& field);

// Shows `text` in the bound control; false, and nothing changed, when the
// control cannot take it.
bool showValue(const SettingsBinding& binding, const std::string& text);

// What the control shows, in the form the option file keeps.
std::string savedValue(const SettingsBinding& binding);

// The page's table, in the order of the load.
std::vector<SettingsBinding> settingsBindings(frm_mdic_settings& page);

// The keys of the save, in its order: [file] ..., then [userdefined] ...;
// [file] language comes from the loaded options, not from a control.
const std::vector<std::pair<const char*, const char*>>& settingsSaveOrder();

}  // namespace qm::pages
