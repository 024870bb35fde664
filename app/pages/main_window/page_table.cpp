/*
 * Builds the main window's table of page factories keyed by form name, where each entry creates a
 * new page only when the main window asks for that form.
 */
#include "app/pages/main_window/page_table.h"

#include "app/pages/info_page/frm_mdic_info.h"
#include "app/pages/program_settings/frm_mdic_prgsettings.h"
#include "app/pages/run_page/frm_mdic_run.h"
#include "app/pages/settings_page/frm_mdic_settings.h"
#include "app/pages/start_page/frm_mdic_home.h"

namespace qm::pages {

FormTable mainWindowForms(PageServices& services) {
  // Each lambda captures `services` by reference, so the PageServices passed in must outlive the
  // returned table and every page it builds.
  return {
      {"frm_mdic_home", [&services] { return std::make_unique<frm_mdic_home>(services); }},
      {"frm_mdic_info", [&services] { return std::make_unique<frm_mdic_info>(services); }},
      {"frm_mdic_prgsettings", [&services] { return std::make_unique<frm_mdic_prgsettings>(services); }},
      {"frm_mdic_settings", [&services] { return std::make_unique<frm_mdic_settings>(services); }},
      {"frm_mdic_run", [&services] { return std::make_unique<frm_mdic_run>(services); }},
  };
}

}  // namespace qm::pages
