/*
 * Looks up a system cursor by its index in kCursors, a fixed table pairing each system id with the
 * Qt shape used for it. Both public methods go through cursorAt, so an index outside 0 to 26
 * throws std::out_of_range from either one.
 */
#include "app/controls/visual/cls_cursor.h"

#include <array>
#include <stdexcept>

namespace qm::controls {
namespace {

// Several ids share one shape, so a shape does not identify its id.
struct SystemCursor {
  std::int32_t id;
  Qt::CursorShape shape;
};

// The ids of the list, each with the Qt shape nearest to it.
constexpr std::array<SystemCursor, 27> kCursors{{
    {32512, Qt::ArrowCursor},      {32513, Qt::IBeamCursor},         {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},      {32516, Qt::UpArrowCursor},       {32631, Qt::CrossCursor},  // pen
    {32642, Qt::SizeFDiagCursor},  {32643, Qt::SizeBDiagCursor},     {32644, Qt::SizeHorCursor},
    {32645, Qt::SizeVerCursor},    {32646, Qt::SizeAllCursor},       {32648, Qt::ForbiddenCursor},
    {32649, Qt::PointingHandCursor}, {32650, Qt::BusyCursor},        {32651, Qt::WhatsThisCursor},
    // 32652 to 32663: the scroll and pan cursors of the wheel button
    {32652, Qt::SizeVerCursor},    {32653, Qt::SizeHorCursor},       {32654, Qt::SizeAllCursor},
    {32655, Qt::SizeVerCursor},    {32656, Qt::SizeVerCursor},       {32657, Qt::SizeHorCursor},
    {32658, Qt::SizeHorCursor},    {32659, Qt::SizeFDiagCursor},     {32660, Qt::SizeBDiagCursor},
    {32661, Qt::SizeBDiagCursor},  {32662, Qt::SizeFDiagCursor},     {32663, Qt::ArrowCursor},
}};

// The signed check also rejects negative indices before the cast to std::size_t.
const SystemCursor& cursorAt(std::int32_t type) {
  if (type < 0 || type >= static_cast<std::int32_t>(kCursors.size())) {
    throw std::out_of_range("clsCursor: cursor type outside 0 to 26");
  }
  return kCursors[static_cast<std::size_t>(type)];
}

}  // namespace

// Only the shape is used here; the id is read by cursorId.
QCursor clsCursor::ShowCursor(std::int32_t CursorType) const { return QCursor(cursorAt(CursorType).shape); }

std::int32_t clsCursor::cursorId(std::int32_t CursorType) { return cursorAt(CursorType).id; }

}  // namespace qm::controls
