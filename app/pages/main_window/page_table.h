// The pages the main window opens, by form name.
#pragma once

#include "app/pages/framework/page_forms.h"
#include "app/pages/framework/page_services.h"

namespace qm::pages {

// The start, information, program settings, conversion settings and run
// pages.
FormTable mainWindowForms(PageServices& services);

}  // namespace qm::pages
