// The gallery's "visual" and "splash" groups.
#pragma once

#include <QWidget>
#include <memory>

#include "app/controls/common/controls_environment.h"

namespace qm::controls::gallery {

// The main window's toolbar, explorer-bar links in their four looks,
// gradients at four angles, caption bars, both separators and a busy bar.
std::unique_ptr<QWidget> visualGroup(const ControlsEnvironment& environment);

// The built-in splash picture after its wipe, over a patterned window.
std::unique_ptr<QWidget> splashGroup(const ControlsEnvironment& environment);

}  // namespace qm::controls::gallery
