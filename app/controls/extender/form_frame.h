// The window of a form as the form extender sees it: its frame is the MDI
// sub-window that carries it, else the form itself; a plain child widget (a
// page in a stack) counts as maximised, since its container sizes it.
#pragma once

#include <QRect>

class QMdiSubWindow;
class QWidget;

namespace qm::controls {

enum class FrameState { Normal, Minimised, Maximised };

QWidget* formFrame(QWidget& form);
// The frame when it is an MDI sub-window.
QMdiSubWindow* subWindowFrame(QWidget& form);

FrameState frameState(const QWidget& frame);

// True when the user can size the frame (its least and largest sizes differ).
bool isSizable(const QWidget& frame);

// The frame's rectangle in its container, a window's decoration included.
QRect windowRect(const QWidget& frame);
void setWindowRect(QWidget& frame, const QRect& rect);

}  // namespace qm::controls
