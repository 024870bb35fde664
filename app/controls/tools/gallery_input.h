// The gallery's "input" group: a box of each mask type with text typed
// through its mask.
#pragma once

#include <QWidget>
#include <memory>

#include "app/controls/common/controls_environment.h"

namespace qm::controls::gallery {

std::unique_ptr<QWidget> inputGroup(const ControlsEnvironment& environment);

}  // namespace qm::controls::gallery
