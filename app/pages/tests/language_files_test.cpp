// The shipped language files against the forms they translate: every key
// names a control of its form, and every control with a design caption has a
// caption key, in both files.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <functional>
#include <memory>
#include <set>

#include "app/controls/visual/b8_grad_line.h"
#include "app/controls/visual/link_label.h"
#include "app/pages/info_page/frm_mdic_info.h"
#include "app/pages/main_window/frm_mdi_main.h"
#include "app/pages/password/frm_login.h"
#include "app/pages/program_settings/frm_mdic_prgsettings.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/settings_page/frm_mdic_settings.h"
#include "app/pages/start_page/frm_mdic_home.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/forms/translate_form.h"
#include "app/services/ini_registry/ini_document.h"
#include "platform/files/file_replace.h"

namespace qm::pages {
namespace {

// A control's design caption, if it has a kind of caption at all.
std::optional<QString> captionOf(const QObject& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
  if (const auto* menu = qobject_cast<const QMenu*>(&control)) return menu->title();
  if (const auto* action = qobject_cast<const QAction*>(&control)) return action->text();
  if (control.metaObject()->indexOfProperty("Caption") >= 0) return control.property("Caption").toString();
  return std::nullopt;
}

std::string keyBase(const QObject& control) {
  std::string base = control.objectName().toStdString();
  const QVariant index = control.property(services::kControlIndexProperty);
  if (index.isValid()) base += "(" + std::to_string(index.toInt()) + ")";
  return base;
}

struct FormControls {
  std::set<std::string> named;     // every key base of the form
  std::set<std::string> captioned;  // those with a design caption
};

FormControls controlsOf(const QWidget& form) {
  FormControls controls;
  for (const QObject* control : form.findChildren<QObject*>()) {
    const auto caption = captionOf(*control);
    if (control->objectName().isEmpty()) {
      // Only the text inside a link label or a caption bar, and a menu's
      // own action, are nameless; the control around them carries the text.
      if (caption && !caption->isEmpty()) {
        const QObject* parent = control->parent();
        const auto* menu = qobject_cast<const QMenu*>(parent);
        EXPECT_TRUE(qobject_cast<const controls::LinkLabel*>(parent) ||
                    qobject_cast<const controls::b8GradLine*>(parent) || (menu && menu->menuAction() == control))
            << "nameless caption " << caption->toStdString();
      }
      continue;
    }
    controls.named.insert(keyBase(*control));
    // The language menu's choices show file names, never a translation.
    if (control->objectName() == "MNtranslateChoice") continue;
    if (caption && !caption->isEmpty()) controls.captioned.insert(keyBase(*control));
  }
  return controls;
}

TEST(LanguageFiles, EveryKeyNamesAControlAndEveryCaptionedControlHasAKey) {
  PageTestServices test;
  const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> forms[] = {
      {"frm_mdi_main", [&] { return std::make_unique<frm_mdi_main>(test.services, FormTable{}); }},
      {"frm_mdic_home", [&] { return std::make_unique<frm_mdic_home>(test.services); }},
      {"frm_mdic_info", [&] { return std::make_unique<frm_mdic_info>(test.services); }},
      {"frm_login", [&] { return std::make_unique<frm_login>(*test.context); }},
      {"frm_mdic_prgsettings", [&] { return std::make_unique<frm_mdic_prgsettings>(test.services); }},
      {"frm_mdic_settings", [&] { return std::make_unique<frm_mdic_settings>(test.services); }},
      {"frm_mdic_run", [&] { return std::make_unique<frm_mdic_run>(test.services); }},
  };
  // The run page's manual view is built apart; its keys are in the files
  // already.
  const std::set<std::string> manualView{"lbl_configmanu",   "lbl_file",          "cmd_manuopen",
                                         "cmd_manuconvertstart", "lbl_status",    "lbl_manuopeninfo",
                                         "mnu_statuslistbox(0)", "mnu_statuslistbox(1)", "mnu_lisbox(0)"};
  for (const char* file : {"deutsch.lng", "english.lng"}) {
    const auto text = platform::readWholeFile(std::string(QM_PROGRAM_DIR) + "/" + file);
    ASSERT_TRUE(text) << file;
    const services::IniDocument document(*text);
    for (const auto& [section, make] : forms) {
      SCOPED_TRACE(std::string(file) + " [" + section + "]");
      const std::unique_ptr<QWidget> form = make();
      const FormControls controls = controlsOf(*form);
      const auto keys = document.keys(section);
      ASSERT_TRUE(keys) << "no section";
      std::set<std::string> captionKeys;
      for (const std::string& key : *keys) {
        if (!form->windowTitle().isEmpty() && key == form->windowTitle().toStdString()) continue;
        const auto dot = key.rfind('.');
        const std::string property = dot == std::string::npos ? "" : key.substr(dot);
        EXPECT_TRUE(property == ".Caption" || property == ".ToolTipText") << key;
        const bool laterView = std::string(section) == "frm_mdic_run" && manualView.count(key.substr(0, dot));
        EXPECT_TRUE(laterView || controls.named.count(key.substr(0, dot))) << key << " names no control";
        if (property == ".Caption") captionKeys.insert(key.substr(0, dot));
      }
      for (const std::string& control : controls.captioned) {
        EXPECT_TRUE(captionKeys.count(control)) << control << " has no caption key";
      }
      if (!form->windowTitle().isEmpty()) {
        EXPECT_TRUE(document.value(section, form->windowTitle().toStdString())) << "no key for the form's caption";
      }
    }
  }
}

}  // namespace
}  // namespace qm::pages
