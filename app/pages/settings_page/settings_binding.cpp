/*
 * Moves each conversion option between OptionFileSettings and its control on the settings page by
 * way of a table of bindings. storedText turns a settings member into text whatever its type.
 * showValue puts a text into the control according to the binding's form and reports whether the
 * control took it. savedValue reads the control back as the text to write. settingsBindings gives
 * the load order, while settingsSaveOrder gives the write order, which differs and also holds
 * language, a key with no binding.
 */
#include "app/pages/settings_page/settings_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <charconv>
#include <cmath>

#include "app/pages/settings_page/frm_mdic_settings.h"

namespace qm::pages {
namespace {

using S = services::OptionFileSettings;

// The whole text as a decimal integer, blanks around it allowed.
std::optional<int> integerOf(std::string_view text) {
  // Only spaces are trimmed, not tabs; an empty or all-space text is no number.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // This keeps the span from the first to the last non-space character, so " 12 " becomes "12".
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  // std::from_chars takes no leading plus, so one '+' is dropped first: "+3" gives 3, while "++3"
  // fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "3x" fails at the x, and a value beyond int's range fails
  // as well.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// 0 maps to unchecked and 1 to checked; every other value, including negatives, maps to partially
// checked. showValue passes only 0 to 2.
Qt::CheckState checkStateOf(int value) {
  switch (value) {
    case 0:
      return Qt::Unchecked;
    case 1:
      return Qt::Checked;
    default:
      return Qt::PartiallyChecked;
  }
}

}  // namespace

std::string storedText(const S& options, const OptionField& field) {
  // Each field is a pointer to a member of OptionFileSettings; the visit picks the text form by
  // that member's type.
  return std::visit(
      [&](auto member) -> std::string {
        const auto& value = options.*member;
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          return value;
        } else if constexpr (std::is_same_v<Value, bool>) {
          // A bool becomes "1" or "0", the same text a Check binding accepts.
          return value ? "1" : "0";
        } else {
          // A number that is not whole cannot be an index or a state; its
          // text shows so in the report.
          if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e9) {
            return std::to_string(static_cast<long long>(value));
          }
          char text[32];
          const auto [end, error] = std::to_chars(text, text + sizeof text, value);
          // If to_chars fails, the text is "?".
          return error == std::errc() ? std::string(text, end) : "?";
        }
      },
      field);
}

// Text, Pattern and PrinterText always count as shown; only Index, Check, TriState and OptionGroup
// can refuse a value.
bool showValue(const SettingsBinding& binding, const std::string& text) {
  switch (binding.form) {
    case BoundForm::Text:
    case BoundForm::Pattern:
      static_cast<QLineEdit*>(binding.control)->setText(QString::fromStdString(text));
      return true;
    case BoundForm::PrinterText:
      // On a non-editable box, a name that is in the list selects that item. A name that is not in
      // the list still counts as shown.
      static_cast<QComboBox*>(binding.control)->setCurrentText(QString::fromStdString(text));
      return true;
    case BoundForm::Index: {
      auto* list = static_cast<QComboBox*>(binding.control);
      const auto index = integerOf(text);
      // Valid indices run from 0 to count-1: on a four-item list, "4", "-1", "" and "1.5" all
      // fail.
      if (!index || *index < 0 || *index >= list->count()) return false;
      list->setCurrentIndex(*index);
      return true;
    }
    case BoundForm::Check:
    case BoundForm::TriState: {
      const auto value = integerOf(text);
      // Check accepts 0 and 1; TriState also accepts 2. So "2" on a Check binding fails and its
      // default is shown.
      if (!value || *value < 0 || *value > 2 || (binding.form == BoundForm::Check && *value == 2)) return false;
      static_cast<QCheckBox*>(binding.control)->setCheckState(checkStateOf(*value));
      return true;
    }
    case BoundForm::OptionGroup: {
      auto index = integerOf(text);
      // With nonZeroSelectsLast, any valid non-zero number picks the last button: on the
      // two-button orientation group, "5" or "-1" selects button 1. Only printerorientationland
      // sets this flag.
      if (index && binding.nonZeroSelectsLast && *index != 0) index = static_cast<int>(binding.options.size()) - 1;
      // Without the flag, the index must lie inside the group, so "3" fails on a three-button
      // group.
      if (!index || *index < 0 || *index >= static_cast<int>(binding.options.size())) return false;
      binding.options[static_cast<std::size_t>(*index)]->setChecked(true);
      return true;
    }
  }
  // This is reached only with a form the switch does not name.
  return false;
}

std::string savedValue(const SettingsBinding& binding) {
  switch (binding.form) {
    case BoundForm::Text:
      return static_cast<const QLineEdit*>(binding.control)->text().toStdString();
    case BoundForm::Pattern:
      // Pattern values are saved with a leading ">" before the text.
      return ">" + static_cast<const QLineEdit*>(binding.control)->text().toStdString();
    case BoundForm::PrinterText:
      return static_cast<const QComboBox*>(binding.control)->currentText().toStdString();
    case BoundForm::Index:
      // The index is -1 when the list has no current item.
      return std::to_string(static_cast<const QComboBox*>(binding.control)->currentIndex());
    case BoundForm::Check:
    case BoundForm::TriState:
      switch (static_cast<const QCheckBox*>(binding.control)->checkState()) {
        case Qt::Unchecked:
          return "0";
        case Qt::Checked:
          return "1";
        case Qt::PartiallyChecked:
          return "2";
      }
      // This is reached only with a check state outside the three named states.
      return "0";
    case BoundForm::OptionGroup:
      // The result is the index of the first checked button, or "-1" when none is checked.
      for (std::size_t i = 0; i < binding.options.size(); ++i) {
        if (binding.options[i]->isChecked()) return std::to_string(i);
      }
      return "-1";
  }
  // This is reached only with a form the switch does not name.
  return {};
}

// Each entry gives the control, the radio group, section, key, form, settings member, default text
// and, for the orientation group, nonZeroSelectsLast. The pointers are copied at the time of the
// call. The entry order is the load order.
std::vector<SettingsBinding> settingsBindings(frm_mdic_settings& p) {
  using F = BoundForm;
  // Copies a button array into the vector that OptionGroup bindings index.
  const auto group = [](auto& buttons) { return std::vector<QRadioButton*>(buttons.begin(), buttons.end()); };
  return {
      {p.txt_sourcepath, {}, "file", "sourcepath", F::Text, &S::sourcepath, ""},
      {p.txt_targetpath, {}, "file", "targetpath", F::Text, &S::targetpathtemplate, ""},
      {p.txt_targetpathsourcefile, {}, "file", "targetpathsourcefile", F::Text, &S::targetpathsourcefiletemplate, ""},
      {p.cmb_targetformat, {}, "file", "targetformat", F::Index, &S::targetformat, "0"},
      {p.txt_excelsourcefile, {}, "file", "excelsourcefile", F::Text, &S::excelsourcefile, ""},
      {p.cbx_runexcelmakro, {}, "file", "runexcelmakro", F::TriState, &S::runexcelmakro, "0"},
      {p.cmb_targetname, {}, "file", "targetname", F::Index, &S::targetname, "0"},
      {p.txt_targetname, {}, "file", "targetnameformat", F::Pattern, &S::targetnameformat, "$O"},
      {p.cbx_sourcenamesametarget, {}, "file", "sourcenamesametarget", F::TriState, &S::sourcenamesametarget, "0"},
      {p.txt_fileextension, {}, "file", "fileextension", F::Text, &S::fileextension, "csv"},
      {p.txt_row, {}, "file", "row", F::Text, &S::row, "1"},
      {p.txt_col, {}, "file", "col", F::Text, &S::col, "1"},
      {p.txt_userdef1, {}, "file", "userdef1", F::Text, &S::userdef1, ""},
      {p.txt_userdef2, {}, "file", "userdef2", F::Text, &S::userdef2, ""},
      {p.txt_userdef3, {}, "file", "userdef3", F::Text, &S::userdef3, ""},
      {p.txt_userdef4, {}, "file", "userdef4", F::Text, &S::userdef4, ""},
      {nullptr, group(p.opt_binfilemodus), "file", "binfilemodus", F::OptionGroup, &S::binfilemodus, "0"},
      {nullptr, group(p.opt_noconversion), "file", "noconversion", F::OptionGroup, &S::noconversion, "0"},
      {p.cbx_measurementsinclusive, {}, "file", "measurementsinclusive", F::Check, &S::measurementsinclusive, "1"},
      {p.cbx_alarminclusive, {}, "file", "alarminclusive", F::Check, &S::alarminclusive, "0"},
      {p.cbx_messageinclusive, {}, "file", "messageinclusive", F::Check, &S::messageinclusive, "0"},
      {p.cbx_operatinloginclusive, {}, "file", "operatinloginclusive", F::Check, &S::operatinloginclusive, "0"},
      {p.cbx_signatureinclusive, {}, "file", "signatureinclusive", F::Check, &S::signatureinclusive, "0"},
      {p.cbx_scaleinfoinclusive, {}, "file", "scaleinfoinclusive", F::Check, &S::scaleinfoinclusive, "0"},
      {p.cbx_ctrleventinclusive, {}, "file", "ctrleventinclusive", F::Check, &S::ctrleventinclusive, "0"},
      {p.cbx_pveventinclusive, {}, "file", "pveventinclusive", F::Check, &S::pveventinclusive, "0"},
      {p.txt_almlsuffix, {}, "file", "almlsuffix", F::Text, &S::almlsuffix, ""},
      {p.cbx_excelsourcefileAlarm, {}, "file", "excelsourcefilealarmseparate", F::TriState,
       &S::excelsourcefilealarmseparate, "0"},
      {p.txt_excelsourcefilealarm, {}, "file", "excelsourcefilealarm", F::Text, &S::excelsourcefilealarm, ""},
      {p.cbx_printfile, {}, "file", "printfile", F::Check, &S::printfile, "0"},
      {p.cbx_printfile2, {}, "file", "printfile2", F::Check, &S::printfile2, "0"},
      {p.cmb_printer[0], {}, "file", "printer", F::PrinterText, &S::printer, ""},
      {p.cmb_printer[1], {}, "file", "printer2", F::PrinterText, &S::printer2, ""},
      {nullptr, group(p.opt_printerorientation), "file", "printerorientationland", F::OptionGroup,
       &S::printerorientationland, "0", true},
      {p.cbx_delreportfile, {}, "file", "delreportfile", F::Check, &S::delreportfile, "0"},
      {p.txt_printpage, {}, "file", "printpage", F::Text, &S::printpage, ""},
      {p.txt_channels, {}, "userdefined", "Channels", F::Text, &S::Channels, ""},
      {p.cbx_timeselect, {}, "userdefined", "TimeSelect", F::TriState, &S::TimeSelect, "0"},
      {p.txt_timestart, {}, "userdefined", "TimeStart", F::Text, &S::TimeStart, ""},
      {p.txt_timestop, {}, "userdefined", "TimeStop", F::Text, &S::TimeStop, ""},
  };
}

// The list is built once, on the first call. Each key must match a binding key or "language"
// exactly, or optionEntries writes nothing for it.
const std::vector<std::pair<const char*, const char*>>& settingsSaveOrder() {
  static const std::vector<std::pair<const char*, const char*>> order = {
      {"file", "sourcepath"},
      {"file", "targetpath"},
      {"file", "targetpathsourcefile"},
      {"file", "targetformat"},
      {"file", "excelsourcefile"},
      {"file", "runexcelmakro"},
      {"file", "targetname"},
      {"file", "targetnameformat"},
      {"file", "sourcenamesametarget"},
      {"file", "fileextension"},
      {"file", "row"},
      {"file", "col"},
      {"file", "userdef1"},
      {"file", "userdef2"},
      {"file", "userdef3"},
      {"file", "userdef4"},
      {"file", "measurementsinclusive"},
      {"file", "alarminclusive"},
      {"file", "messageinclusive"},
      {"file", "operatinloginclusive"},
      {"file", "signatureinclusive"},
      {"file", "scaleinfoinclusive"},
      {"file", "ctrleventinclusive"},
      {"file", "pveventinclusive"},
      {"file", "almlsuffix"},
      {"file", "excelsourcefilealarmseparate"},
      {"file", "excelsourcefilealarm"},
      {"file", "language"},
      {"file", "printfile"},
      {"file", "printfile2"},
      {"file", "printer"},
      {"file", "printer2"},
      {"file", "printerorientationland"},
      {"file", "printpage"},
      {"file", "binfilemodus"},
      {"file", "noconversion"},
      {"file", "delreportfile"},
      {"userdefined", "Channels"},
      {"userdefined", "TimeSelect"},
      {"userdefined", "TimeStart"},
      {"userdefined", "TimeStop"},
  };
  // The reference points at a function-local static, so it stays valid for the rest of the
  // program.
  return order;
}

}  // namespace qm::pages
