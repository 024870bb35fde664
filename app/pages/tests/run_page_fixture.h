// The run page in German, loaded from an option file the test writes, whose
// folders exist unless the test says otherwise, with scripted message boxes
// and a recorded hand-over to the automatic operation.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/tests/page_test_services.h"
#include "app/services/ini_registry/cls_ini.h"
#include "app/services/options/option_file.h"
#include "platform/files/file_replace.h"

namespace qm::pages {

struct RunPageFixture {
  // `start`: lines of the [start] section; `before` runs before the option
  // file is loaded.
  explicit RunPageFixture(const std::string& start = {}, const std::function<void(RunPageFixture&)>& before = {}) {
    std::filesystem::copy_file(std::string(QM_PROGRAM_DIR) + "/deutsch.lng", folderOf("deutsch.lng"));
    for (const char* folder : {"in", "out", "backup"}) std::filesystem::create_directories(folderOf(folder));
    EXPECT_TRUE(platform::writeFileAtomically(
        file(), "[file]\nsourcepath=" + folderOf("in") + "\ntargetpath=" + folderOf("out") +
                    "\ntargetpathsourcefile=" + folderOf("backup") + "\n[start]\n" + start));
    test.services.startAutomaticOperation = [this] { ++handOvers; };
    if (before) before(*this);
    services::fkt_loadoptionfile(*test.context);
    page = std::make_unique<frm_mdic_run>(test.services);
    page->load();
  }

  std::string folderOf(const std::string& name) { return test.context.folder() + "/" + name; }
  std::string file() { return test.context->startup.optionfilepath; }
  std::string key(const std::string& section, const std::string& name) {
    return services::clsINI(test.context->program).GetKeyValue(section, name, file(), "<none>");
  }
  void setKey(const std::string& section, const std::string& name, const std::string& value) {
    services::clsINI ini(test.context->program);
    ini.setINIFile(file());
    EXPECT_TRUE(ini.CreateKeyValue(section, name, value));
  }
  bool loginEntry() { return std::filesystem::exists(folderOf("autostart/Quillmark.desktop")); }
  QListWidget& statusList() { return *page->findChild<QListWidget*>("lst_status"); }
  services::RuntimeFlags& runtime() { return test.context->runtime; }

  PageTestServices test;
  int handOvers = 0;
  std::unique_ptr<frm_mdic_run> page;
};

}  // namespace qm::pages
