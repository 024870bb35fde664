// The system cursors by the index of their id in the list the link label
// knows: 0 the arrow (32512), 12 the hand (32649), up to 26.
#pragma once

#include <QCursor>
#include <cstdint>

namespace qm::controls {

class clsCursor {
 public:
  // The cursor at `CursorType`; std::out_of_range outside 0 to 26.
  QCursor ShowCursor(std::int32_t CursorType) const;
  // The system id at `CursorType`; std::out_of_range outside 0 to 26.
  static std::int32_t cursorId(std::int32_t CursorType);
};

}  // namespace qm::controls
