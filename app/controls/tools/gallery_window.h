// The gallery's "window" group: an MDI child carrying the form extender.
#pragma once

#include <QWidget>
#include <memory>

#include "app/controls/common/controls_environment.h"

namespace qm::controls::gallery {

// A main-window area with two pages; the front one has a sunken edge, a
// background gradient, both caption buttons, and controls laid out for the
// larger size it reopened at.
std::unique_ptr<QWidget> windowGroup(const ControlsEnvironment& environment);

}  // namespace qm::controls::gallery
