// The pictures of the program's icon in the notification area: the idle
// icon, and the frames of the animation shown while automatic operation
// converts files.
#pragma once

#include <QIcon>

namespace qm::startup {

inline constexpr int kRunningFrameCount = 4;

// A "Q" on the maker's blue.
QIcon programIcon();
// The idle icon with a white dot that goes round its corners, one corner a
// frame (0 to kRunningFrameCount - 1), clockwise from the top left.
QIcon runningIcon(int frame);

}  // namespace qm::startup
