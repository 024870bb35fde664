// The gallery's dialog groups: each dialog pictured while it is open, then
// cancelled. "open_dialog" hosts a preview panel below its controls;
// "folder_dialog" shows a caption and a status line and keeps OK disabled.
#pragma once

#include <QPixmap>

#include "app/controls/common/controls_environment.h"

namespace qm::controls::gallery {

QPixmap openDialogGroup(const ControlsEnvironment& environment);
QPixmap folderDialogGroup(const ControlsEnvironment& environment);

}  // namespace qm::controls::gallery
