// The conversion settings page loaded from an option file the test writes,
// with two installed printers and scripted message boxes and dialogs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/pages/settings_page/frm_mdic_settings.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/ini_registry/cls_ini.h"
#include "platform/files/file_replace.h"

namespace qm::pages {

struct SettingsPageFixture {
  // `ini`: the option file's text, none: no file.
  explicit SettingsPageFixture(const std::string& ini = {}, bool fda = false) {
    test.printSystem.installed = {"Office", "Labor"};
    if (!ini.empty()) {
      EXPECT_TRUE(platform::writeFileAtomically(file(), ini));
    }
    test.context->startup.FDA = fda;
    services::fkt_loadoptionfile(*test.context);
    page = std::make_unique<frm_mdic_settings>(test.services);
    page->load();
  }

  std::string file() { return test.context->startup.optionfilepath; }
  std::string key(const std::string& section, const std::string& name) {
    return services::clsINI(test.context->program).GetKeyValue(section, name, file(), "<none>");
  }
  void setKey(const std::string& section, const std::string& name, const std::string& value) {
    services::clsINI ini(test.context->program);
    ini.setINIFile(file());
    EXPECT_TRUE(ini.CreateKeyValue(section, name, value));
  }
  bool& dirty() { return test.context->runtime.settingsdirty; }

  PageTestServices test;
  std::unique_ptr<frm_mdic_settings> page;
};

}  // namespace qm::pages
