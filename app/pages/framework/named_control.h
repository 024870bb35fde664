// Gives a page's control the name (and, for a member of a control array, the
// index) by which the language file and the page framework find it.
#pragma once

#include "app/services/forms/translate_form.h"

namespace qm::pages {

template <class Control>
Control* named(Control* control, const char* name, int index = -1) {
  control->setObjectName(name);
  if (index >= 0) control->setProperty(services::kControlIndexProperty, index);
  return control;
}

}  // namespace qm::pages
